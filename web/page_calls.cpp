// The page's side of page_calls.h: each call is a line of JavaScript on the page
// object that web/page/program.js hands every program (Module.page).
#include "page_calls.h"

#include <emscripten.h>

// The bodies below are JavaScript, which the C++ formatter would mangle.
// clang-format off
EM_JS(void, page_terminal_write, (const uint8_t* bytes, int length), {
    Module.page.terminalWrite(HEAPU8.slice(bytes, bytes + length));
});

// The waiting calls are imported under Asyncify's own names: other files
// reach them through plain functions.
EM_ASYNC_JS(int, wait_input, (int timeout_ms), {
    return (await Module.page.waitInput(timeout_ms)) ? 1 : 0;
});

int page_wait_input(int timeout_ms) {
    return wait_input(timeout_ms);
}

EM_JS(int, page_take_input, (uint8_t* out, int capacity), {
    const bytes = Module.page.takeInput(capacity);
    HEAPU8.set(bytes, out);
    return bytes.length;
});

EM_JS(int, page_show_picture, (int on), {
    return Module.page.showPicture(on !== 0) ? 1 : 0;
});

EM_JS(void, page_draw_rows, (const uint32_t* pixels, int first_row, int rows), {
    Module.page.drawRows(new Uint8ClampedArray(HEAPU8.buffer, pixels, rows * 320 * 4),
                         first_row, rows);
});

EM_JS(int, page_next_event, (int* fields, char* code, int code_capacity), {
    const e = Module.page.nextEvent();
    if (!e) return 0;
    HEAP32[fields >> 2] = e.a | 0;
    HEAP32[(fields >> 2) + 1] = e.b | 0;
    stringToUTF8(e.code || "", code, code_capacity);
    return e.type;
});

EM_JS(void, page_want_mouse, (int wanted), {
    Module.page.wantMouse(wanted !== 0);
});

EM_JS(void, page_walk_device, (int mouse), {
    Module.page.walkDevice(mouse !== 0);
});

EM_JS(void, page_scene, (int scene, int scenes), {
    Module.page.scene(scene, scenes);
});

EM_JS(int, page_file_arriving, (const char* path), {
    return Module.page.fileArriving(UTF8ToString(path)) ? 1 : 0;
});

EM_ASYNC_JS(void, wait_file, (const char* path), {
    await Module.page.waitFile(UTF8ToString(path));
});

void page_wait_file(const char* path) {
    wait_file(path);
}

EM_ASYNC_JS(void, sleep_ms, (int ms), {
    await Module.page.sleep(ms);
});

void page_sleep(int ms) {
    sleep_ms(ms);
}

EM_JS(void, page_program_ended, (int status), {
    Module.page.programEnded(status);
});
// clang-format on

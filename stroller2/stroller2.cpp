#include "stroller2/stroller2.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>

#include "console/colours.h"
#include "console/conio.h"
#include "stroller2/evntmngr.h"
#include "stroller2/pc/host.h"
#include "stroller2/pc/machine.h"
#include "stroller2/picture_search.h"

namespace stroller2 {

int32_t DELAY = 0;
pcx_struct pcx, bg, bg1, bg2, bg3;
uint8_t* screenbuf = nullptr;

namespace {

// The fourth position is stored even where a sequence plays three: a change
// of sequence at cur_frame 3 draws it once.
constexpr animation_structure WALKANIM_AT_START[NUM_SEQUENCES] = {
    {3, {0, 0, 1, 0}},  // WALK_LEFT
    {3, {3, 3, 3, 3}},  // STAND_STILL
    {4, {6, 5, 6, 5}},  // WALK_RIGHT
    {3, {3, 3, 3, 3}},  // WALK_UP
    {3, {3, 3, 3, 3}},  // WALK_DOWN
};
constexpr int16_t XPOS_AT_START = 0;
constexpr int16_t YPOS_AT_START = 10;

}  // namespace

animation_structure walkanim[NUM_SEQUENCES] = {
    WALKANIM_AT_START[WALK_LEFT], WALKANIM_AT_START[STAND_STILL], WALKANIM_AT_START[WALK_RIGHT],
    WALKANIM_AT_START[WALK_UP],   WALKANIM_AT_START[WALK_DOWN],
};
int16_t cur_sequence = STAND_STILL;
int16_t cur_frame = 0;
int16_t xpos = XPOS_AT_START;
int16_t ypos = YPOS_AT_START;
Pcx stroller;
Pcx walkbg;
Sprite walksprite(NUM_SPRITES, SPRITE_WIDTH, SPRITE_HEIGHT);

void reset_demo_state() {
    DELAY = 0;
    for (pcx_struct* picture : {&pcx, &bg, &bg1, &bg2, &bg3}) *picture = pcx_struct{};
    delete[] screenbuf;
    screenbuf = nullptr;
    std::copy(std::begin(WALKANIM_AT_START), std::end(WALKANIM_AT_START), walkanim);
    cur_sequence = STAND_STILL;
    cur_frame = 0;
    xpos = XPOS_AT_START;
    ypos = YPOS_AT_START;
    stroller.infile.close();
    walkbg.infile.close();
    walksprite = Sprite(NUM_SPRITES, SPRITE_WIDTH, SPRITE_HEIGHT);
}

namespace {

using namespace console::colour;

// The text screen cleared as the command interpreter's "cls" clears it:
// blanks in light grey on black, cursor home, the program's colour kept.
void clear_text_screen() {
    console::Screen& s = console::screen();
    const uint8_t colour = s.attr();
    s.set_attr(console::Screen::START_ATTR);
    s.clrscr();
    s.set_attr(colour);
}

struct TextLine {
    int x, y, colour;
    const char* text;
};

// Each line one cprintf at its place; the colour is set where a run of it
// starts.
template <std::size_t N>
void write_lines(const TextLine (&lines)[N]) {
    for (const TextLine& l : lines) {
        if (l.colour != console::screen().foreground()) console::textcolor(l.colour);
        console::gotoxy(l.x, l.y);
        console::cprintf("%s", l.text);
    }
}

// Reads keys until one of '1' to `last`; any other is dropped.
int choose(char last) {
    int key = 0;
    while (key < '1' || key > last) key = console::getch();
    return key;
}

constexpr TextLine DEVICE_SCREEN[] = {
    {20, 10, LIGHT_BLUE, "Type number for input device:"},
    {20, 12, LIGHT_MAGENTA, "  (1) Keyboard"},
    {20, 13, LIGHT_MAGENTA, "  (2) Mouse"},
};
constexpr TextLine SPEED_SCREEN[] = {
    {20, 10, LIGHT_BLUE, "Type in the speed you wish to use:"},
    {20, 12, LIGHT_MAGENTA, "   (1) Super Speed"},
    {20, 13, LIGHT_MAGENTA, "   (2) Normal Speed"},
    {20, 14, LIGHT_MAGENTA, "   (3) Turtle Speed"},
};
constexpr TextLine KEYBOARD_SCREEN[] = {
    {20, 10, LIGHT_BLUE, "Here are the movement keys :"},
    {20, 12, LIGHT_MAGENTA, "   Up arrow - To go up"},
    {20, 13, LIGHT_MAGENTA, "   Down arrow - To go down"},
    {20, 14, LIGHT_MAGENTA, "   Left arrow - To go left"},
    {20, 15, LIGHT_MAGENTA, "   Right arrow - To go right"},
    {20, 16, LIGHT_MAGENTA, "   Center key - To stop"},
    {20, 17, LIGHT_MAGENTA, "   Enter - To exit program"},
    {20, 19, LIGHT_RED, "Now put your NUM LOCK KEY on and press any other key"},
};
constexpr TextLine MOUSE_SCREEN[] = {
    {20, 10, LIGHT_BLUE, "The left button will exit the program!"},
    {20, 11, LIGHT_BLUE, "The right button to stop!"},
    {20, 14, LIGHT_RED, "Now press a key!"},
};

// DELAY for the speed keys '1' to '3'.
constexpr int32_t SPEED_DELAYS[] = {10000, 50000, 100000};

constexpr std::size_t PICTURE_BYTES = static_cast<std::size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT;

// The scene changes at the edges, tested in this order, each on what the
// tests before it left. Scene 1 is left on the left below column 5, scenes 2
// and 3 below column 0; scene 0 has no left exit, scene 3 no right one.
struct SceneChange {
    int16_t from;
    bool leftward;  // leaving on the left: xpos < edge; on the right: xpos > edge
    int16_t edge;
    pcx_struct* background;
    int16_t enter_at;  // xpos in the new scene
    int16_t to;
};

const SceneChange SCENE_CHANGES[] = {
    {0, false, RIGHT_EDGE, &bg1, 5, 1}, {1, true, 5, &bg, RIGHT_EDGE, 0},
    {1, false, RIGHT_EDGE, &bg2, 5, 2}, {2, true, 0, &bg1, RIGHT_EDGE, 1},
    {2, false, RIGHT_EDGE, &bg3, 5, 3}, {3, true, 0, &bg2, RIGHT_EDGE, 2},
};

struct Background {
    const char* file;
    pcx_struct* picture;
};

const Background BACKGROUNDS[] = {
    {"b0.res", &bg}, {"b1.res", &bg1}, {"b2.res", &bg2}, {"b3.res", &bg3}};

// A whole background into screenbuf and onto the screen; one that could not
// be read has no image and shows colour 0.
void show_background(const pcx_struct& picture) {
    if (picture.image) {
        std::memcpy(screenbuf, picture.image.get(), PICTURE_BYTES);
    } else {
        std::memset(screenbuf, 0, PICTURE_BYTES);
    }
    putbuffer(screenbuf, 0, SCREEN_HEIGHT);
}

// The pause of a pass: the counter d would run from 0 while d < DELAY; at the
// host's real time per count (a microsecond unless the user changed it in
// the window), that time is slept to a deadline while the host keeps its
// window alive; a signal ends the walk there as it ends the dialogue.
void walk_pause() {
    const int32_t d = std::max<int32_t>(DELAY, 0);
    pc::Host& host = pc::host();
    const std::chrono::duration<double, std::micro> length(d * host.microseconds_per_count());
    host.sleep_until(host.now() + std::chrono::round<pc::Clock::duration>(length));
}

constexpr const char* THANK_YOU = "THANK YOU FOR TRYING OUT A MOONGRAIN SOFTWARE PRODUCTION!";
constexpr const char* CREDIT = "\nWritten by Tobin Erlacher, 1995\n\n\n\n\n";

}  // namespace

int16_t setup_dialogue() {
    init_events();  // whichever device is then chosen

    clear_text_screen();
    write_lines(DEVICE_SCREEN);
    const int16_t event_mask = choose('2') == '1' ? KEYBOARD_EVENTS : MOUSE_EVENTS;

    clear_text_screen();
    write_lines(SPEED_SCREEN);
    DELAY = SPEED_DELAYS[choose('3') - '1'];

    clear_text_screen();
    console::textcolor(LIGHT_BLUE);
    if (event_mask & KEYBOARD_EVENTS) {
        write_lines(KEYBOARD_SCREEN);
        console::getch();
    }
    if (event_mask & MOUSE_EVENTS) {
        console::textcolor(LIGHT_BLUE);
        clear_text_screen();
        write_lines(MOUSE_SCREEN);
        console::getch();
    }
    return event_mask;
}

bool start_graphics(uint16_t& oldmode, std::vector<std::string>& unreadable, std::ostream& errors) {
    const std::string sheet = find_picture("ship.res");
    if (sheet.empty()) errors << not_found_message("ship.res");
    if (sheet.empty() || stroller.load(sheet.c_str(), &pcx) != 0) {
        // As puts prints it, with its own line break after the message's.
        console::cputs("Cannot load PCX file.\r\n\r\n");
        console::present();
        return false;
    }
    pc::Machine& m = pc::machine();
    cls(m.vram.data());
    oldmode = m.bios_video_mode;
    setmode(0x13);
    if (!setmode_error().empty()) {
        const std::string why = setmode_error();
        setmode(static_cast<int16_t>(oldmode));
        // The message goes on a line of its own below the dialogue's text.
        console::cputs("\r\n");
        console::present();
        errors << "stroller2: cannot show the graphics: " << why << "\n";
        return false;
    }
    setpalette(pcx.palette.data(), 0, 256);  // the sheet's palette serves every scene
    for (const Background& b : BACKGROUNDS) {
        const std::string path = find_picture(b.file);
        if (path.empty()) {
            errors << not_found_message(b.file);
        } else if (walkbg.load(path.c_str(), b.picture) != 0) {
            unreadable.push_back(path);
        }
    }
    if (!screenbuf) screenbuf = new (std::nothrow) uint8_t[PICTURE_BYTES];
    if (!screenbuf) {
        setmode(static_cast<int16_t>(oldmode));
        console::cputs("\r\n");
        console::present();
        errors << "stroller2: no memory for the screen buffer\n";
        return false;
    }
    show_background(bg);
    for (int16_t i = 0; i < FRAMES_CUT; ++i)
        walksprite.grab(pcx.image.get(), i, static_cast<int16_t>(SPRITE_WIDTH * i), 0);
    return true;
}

bool walk_pass(int16_t event_mask, int16_t& flag) {
    for (const SceneChange& c : SCENE_CHANGES) {
        const bool out = c.leftward ? xpos < c.edge : xpos > c.edge;
        if (out && flag == c.from) {
            show_background(*c.background);
            xpos = c.enter_at;
            flag = c.to;
        }
    }

    const animation_structure* anim = &walkanim[cur_sequence];
    walksprite.put(anim->sequence[cur_frame], xpos, ypos, screenbuf);
    if (++cur_frame >= anim->seq_length) cur_frame = 0;

    switch (cur_sequence) {
        case WALK_LEFT:
            if (!(flag == 0 && xpos == 0)) xpos -= XJUMP;
            break;
        case WALK_RIGHT:
            if (!(flag == 3 && xpos == RIGHT_EDGE)) xpos += XJUMP;
            break;
        case WALK_UP:
            if (ypos != 0) ypos -= YJUMP;
            break;
        case WALK_DOWN:
            if (ypos != LOWEST_ROW) ypos += YJUMP;
            break;
        default:
            break;
    }

    // The band from the new ypos: moving down, the frame's top row is not
    // shown this pass; moving up, its bottom row.
    putbuffer(screenbuf, ypos, SPRITE_HEIGHT);
    walk_pause();
    walksprite.erase(screenbuf);

    const int16_t event = getevent(event_mask);
    // The window's close button ends the demo as the exit event does.
    if ((event & LBUTTON) || pc::host().quit_requested()) return false;
    // A later bit overrides an earlier one.
    if (event & RBUTTON) cur_sequence = STAND_STILL;
    if (event & RIGHT) cur_sequence = WALK_RIGHT;
    if (event & LEFT) cur_sequence = WALK_LEFT;
    if (event & UP) cur_sequence = WALK_UP;
    if (event & DOWN) cur_sequence = WALK_DOWN;
    return true;
}

void finish(uint16_t oldmode) {
    setmode(static_cast<int16_t>(oldmode));
    clear_text_screen();
    console::gotoxy(10, 10);
    console::textcolor(LIGHT_RED);
    console::cprintf("%s", THANK_YOU);
    console::gotoxy(10, 11);
    console::cprintf("%s", CREDIT);
    console::present();
}

int main(std::ostream& errors) {
    int16_t flag = 0;  // the scene
    const int16_t event_mask = setup_dialogue();
    uint16_t oldmode = 0;
    std::vector<std::string> unreadable;
    if (!start_graphics(oldmode, unreadable, errors)) return 1;
    while (walk_pass(event_mask, flag)) {
    }
    finish(oldmode);
    for (const std::string& file : unreadable) errors << "stroller2: cannot read " << file << "\n";
    return 0;
}

void putbuffer(const uint8_t* screenbuf, int16_t y1, int16_t height) {
    pc::Machine& m = pc::machine();
    // y1 * 320 is at most 64000: it fits 16 unsigned bits, as on the PC.
    const std::size_t offset = static_cast<uint16_t>(y1 * pc::VGA_WIDTH);
    const std::size_t length = static_cast<std::size_t>(height) * pc::VGA_WIDTH;
    std::memcpy(m.vram.data() + offset, screenbuf + offset, length);
    pc::host().frame_copied(y1, height);
}

}  // namespace stroller2

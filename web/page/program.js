// Runs one of the two programs in the page: ?run=flintapp or ?run=stroller2.
//
// The programs are the Linux programs' own code built to WebAssembly; this
// file is only their outside world. It keeps the text screen (xterm.js),
// the VGA picture (a canvas) and the typed keys, mouse motion and buttons
// until the program asks for them. It decides nothing a program does: the
// bytes it draws come from the program's renderer, the bytes typed go to the
// program's key decoder, and the picture arrives as finished RGBA rows.
import { Terminal } from "./xterm/xterm.js";

const PROGRAMS = {
  flintapp: {
    title: "FLiNTAPP",
    module: "./flintapp.js",
    pictures: [],
    offersFiles: true,
  },
  stroller2: {
    title: "STROLLER2",
    module: "./stroller2.js",
    // Read by the demo from its directory, as on a PC; one that cannot be
    // fetched is simply not there.
    pictures: ["ship.res", "b0.res", "b1.res", "b2.res", "b3.res"],
    offersFiles: false,
  },
};

// The directory a program runs in: its files are read and written there.
const HOME = "/home/web_user";

const $ = (id) => document.getElementById(id);

function say(text) {
  const m = $("message");
  m.textContent = text;
  m.hidden = !text;
}

// --- the text screen ---------------------------------------------------

function openTextScreen() {
  const term = new Terminal({
    cols: 80,
    rows: 25,
    scrollback: 0,
    fontFamily: '"Px IBM VGA9", monospace',
    fontSize: 16,
    lineHeight: 1,
    letterSpacing: 0,
    cursorStyle: "underline",
    // A blinking cursor would keep the page working while the program waits.
    cursorBlink: false,
    cursorInactiveStyle: "underline",
    // The program sends explicit colours; these only show before it does.
    theme: { background: "#000000", foreground: "#aaaaaa", cursor: "#aaaaaa" },
    allowTransparency: false,
    drawBoldTextInBrightColors: false,
    minimumContrastRatio: 1,
  });
  term.open($("text-screen"));
  return term;
}

// Bytes typed into the terminal wait here, in order, until the program
// reads them; a program waiting for them is woken by the next one.
class TypedBytes {
  constructor() {
    this.chunks = [];
    this.wake = null;
    this.encoder = new TextEncoder();
  }
  push(text) {
    this.chunks.push(this.encoder.encode(text));
    if (this.wake) this.wake(true);
  }
  waiting() {
    return this.chunks.length > 0;
  }
  // Resolves true once something waits, false after timeoutMs (never, when
  // negative). No polling: the promise sleeps until a key or the timer.
  wait(timeoutMs) {
    if (this.waiting()) return Promise.resolve(true);
    return new Promise((resolve) => {
      let timer = null;
      this.wake = (value) => {
        this.wake = null;
        if (timer !== null) clearTimeout(timer);
        resolve(value);
      };
      if (timeoutMs >= 0) timer = setTimeout(() => this.wake(false), timeoutMs);
    });
  }
  take(capacity) {
    const out = new Uint8Array(capacity);
    let n = 0;
    while (this.chunks.length && n < capacity) {
      const chunk = this.chunks[0];
      const k = Math.min(chunk.length, capacity - n);
      out.set(chunk.subarray(0, k), n);
      n += k;
      if (k === chunk.length) this.chunks.shift();
      else this.chunks[0] = chunk.subarray(k);
    }
    return out.subarray(0, n);
  }
}

// --- the picture -------------------------------------------------------

const MOUSE_BUTTON_BITS = { 0: 1, 2: 2, 1: 4 };  // left, right, middle

class Picture {
  constructor() {
    this.frame = $("picture");
    this.canvas = $("vga");
    this.context = this.canvas.getContext("2d", { alpha: false });
    this.events = [];
    this.mouseWanted = false;
    this.buttonsHeld = 0;
    this.shown = false;
    new ResizeObserver(() => this.fit()).observe(this.frame);
    this.listen();
  }

  // The largest 4:3 rectangle in the frame, each pixel 1.2 times as tall as
  // wide as on a CRT; the frame's black shows around it.
  fit() {
    const w = this.frame.clientWidth;
    const h = this.frame.clientHeight;
    const [pw, ph] = w * 3 > h * 4 ? [Math.floor((h * 4) / 3), h] : [w, Math.floor((w * 3) / 4)];
    this.canvas.style.width = `${pw}px`;
    this.canvas.style.height = `${ph}px`;
  }

  show(on) {
    if (on && !this.context) return false;
    this.shown = on;
    this.frame.hidden = !on;
    $("picture-help").hidden = !on;
    if (on) {
      this.fit();
      this.canvas.focus({ preventScroll: true });
    } else {
      if (document.pointerLockElement === this.canvas) document.exitPointerLock();
      if (document.fullscreenElement === this.frame) document.exitFullscreen();
      this.onHide();
    }
    return true;
  }

  draw(pixels, firstRow, rows) {
    this.context.putImageData(new ImageData(pixels, 320, rows), 0, firstRow);
  }

  wantMouse(wanted) {
    this.mouseWanted = wanted;
    this.updateHint();
  }

  locked() {
    return document.pointerLockElement === this.canvas;
  }

  updateHint() {
    $("mouse-hint").hidden = !(this.shown && this.mouseWanted && !this.locked());
  }

  listen() {
    // While the picture shows, every key is the PC's, by its physical place;
    // the text screen hears none of them. Keys the browser keeps for itself
    // (with Ctrl or the command key, and the function keys) still reach it.
    window.addEventListener(
      "keydown",
      (e) => {
        if (!this.shown) return;
        e.stopPropagation();
        const browsers = e.ctrlKey || e.metaKey || /^F\d+$/.test(e.code);
        if (!browsers) e.preventDefault();
        const state = (name) => (e.getModifierState && e.getModifierState(name)) || false;
        const bits = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
                     (state("CapsLock") ? 8 : 0) | (state("NumLock") ? 16 : 0);
        this.events.push({ type: 1, a: bits, b: 0, code: e.code });
      },
      true,
    );
    window.addEventListener("keyup", (e) => { if (this.shown) e.stopPropagation(); }, true);

    // The mouse is the program's only while the page holds the pointer; the
    // click that asks for it is no button press of the program's.
    this.canvas.addEventListener("click", () => {
      if (this.shown && this.mouseWanted && !this.locked()) this.canvas.requestPointerLock();
    });
    this.canvas.addEventListener("dblclick", () => {
      if (this.shown && !this.mouseWanted && this.frame.requestFullscreen) {
        this.frame.requestFullscreen().catch(() => {});
      }
    });
    document.addEventListener("pointerlockchange", () => {
      if (!this.locked()) this.releaseButtons();
      this.updateHint();
    });
    document.addEventListener("mousemove", (e) => {
      if (this.locked() && (e.movementX || e.movementY)) {
        this.events.push({ type: 2, a: e.movementX, b: e.movementY });
      }
    });
    document.addEventListener("mousedown", (e) => {
      const bit = MOUSE_BUTTON_BITS[e.button];
      if (!this.locked() || !bit) return;
      this.buttonsHeld |= bit;
      this.events.push({ type: 3, a: bit, b: 0 });
    });
    document.addEventListener("mouseup", (e) => {
      const bit = MOUSE_BUTTON_BITS[e.button];
      if (!bit || !(this.buttonsHeld & bit)) return;
      this.buttonsHeld &= ~bit;
      this.events.push({ type: 4, a: bit, b: 0 });
    });
    this.canvas.addEventListener("contextmenu", (e) => e.preventDefault());
    new ResizeObserver(() => this.fit()).observe(document.documentElement);
  }

  // No button stays held once the pointer is let go.
  releaseButtons() {
    for (const bit of [1, 2, 4]) {
      if (this.buttonsHeld & bit) this.events.push({ type: 4, a: bit, b: 0 });
    }
    this.buttonsHeld = 0;
  }

  onHide() {
    this.releaseButtons();
    this.mouseWanted = false;
    this.updateHint();
  }

  nextEvent() {
    return this.events.shift() || null;
  }
}

// --- files the program wrote -------------------------------------------

// Every file the program finishes in its directory is offered as a
// download under its own name. The directory is looked at whenever the
// program waits; files whose names start with a dot are the program's
// unfinished ones and are left alone.
class WrittenFiles {
  constructor(module) {
    this.module = module;
    this.seen = new Map();
  }
  look() {
    const FS = this.module.FS;
    for (const name of FS.readdir(HOME)) {
      if (name.startsWith(".")) continue;
      const path = `${HOME}/${name}`;
      const node = FS.lookupPath(path).node;
      if (!FS.isFile(node.mode)) continue;
      const stamp = FS.stat(path).mtime.getTime();
      const before = this.seen.get(name);
      if (before && before.node === node && before.stamp === stamp) continue;
      this.seen.set(name, { node, stamp });
      this.offer(name, FS.readFile(path));
    }
  }
  offer(name, bytes) {
    const url = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    const link = document.createElement("a");
    link.href = url;
    link.download = name;
    link.textContent = name;
    const item = document.createElement("li");
    item.append(link, ` (${bytes.length} bytes)`);
    $("files").querySelector("ul").append(item);
    $("files").hidden = false;
    link.click();
  }
}

// --- starting a program ------------------------------------------------

async function fetchPictures(names) {
  return Promise.all(
    names.map(async (name) => {
      try {
        const response = await fetch(`res/${name}`);
        return response.ok ? [name, new Uint8Array(await response.arrayBuffer())] : null;
      } catch {
        return null;
      }
    }),
  );
}

async function run(name) {
  const program = PROGRAMS[name];
  document.title = program.title;
  $(`run-${name}`).setAttribute("aria-current", "page");
  $("machine").hidden = false;
  const start = import(program.module);
  const pictures = fetchPictures(program.pictures);
  // The terminal measures its cells from the font: the font comes first.
  await document.fonts.load('16px "Px IBM VGA9"');
  const term = openTextScreen();
  const typed = new TypedBytes();
  term.onData((text) => typed.push(text));
  term.focus();
  const picture = new Picture();
  let files = null;

  const page = {
    terminalWrite: (bytes) => term.write(bytes),
    waitInput: (timeoutMs) => {
      if (files) files.look();
      return typed.wait(timeoutMs);
    },
    takeInput: (capacity) => typed.take(capacity),
    showPicture: (on) => {
      const shown = picture.show(on);
      if (!on) term.focus();
      return shown;
    },
    drawRows: (pixels, firstRow, rows) => picture.draw(pixels, firstRow, rows),
    nextEvent: () => picture.nextEvent(),
    wantMouse: (wanted) => picture.wantMouse(wanted),
    programEnded: (status) => {
      if (files) files.look();
      term.options.disableStdin = true;
      say(`${program.title} has ended${status ? ` with status ${status}` : ""}. ` +
          "Choose a program above to run one again.");
      document.documentElement.dataset.ended = String(status);
    },
  };

  const module = {
    page,
    noExitRuntime: true,
    print: (line) => console.log(line),
    printErr: (line) => console.warn(line),
    onAbort: (what) => say(`${program.title} stopped: ${what}`),
    preRun: [
      (m) => {
        m.FS.chdir(HOME);
        if (program.offersFiles) files = new WrittenFiles(m);
        m.addRunDependency("pictures");
        pictures.then((found) => {
          for (const entry of found) if (entry) m.FS.writeFile(`${HOME}/${entry[0]}`, entry[1]);
          m.removeRunDependency("pictures");
        });
      },
    ],
  };
  const factory = (await start).default;
  await factory(module);
  document.documentElement.dataset.running = name;
}

const chosen = new URLSearchParams(location.search).get("run");
if (typeof WebAssembly === "object" && Object.hasOwn(PROGRAMS, chosen || "")) {
  run(chosen).catch((error) => say(`The program could not be started: ${error}`));
} else if (typeof WebAssembly === "object") {
  say("Choose a program above.");
}

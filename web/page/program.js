// Runs one of the two programs in the page: ?run=flintapp or ?run=stroller2.
//
// The programs are the Linux programs' own code built to WebAssembly; this
// file is only their outside world. It keeps the text screen (xterm.js),
// the VGA picture (a canvas) and the typed keys, mouse motion and buttons
// until the program asks for them. It decides nothing a program does: the
// bytes it draws come from the program's renderer, the bytes typed go to the
// program's key decoder, and the picture arrives as finished RGBA rows.
import { Terminal } from "./xterm/xterm.js";
import { SpokenScreen, describePicture } from "./spoken_screen.js";
import { loading } from "./loading.js";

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

// The text screen's cells: 80 x 25 of the font's 9 x 16 pixels.
const COLUMNS = 80;
const ROWS = 25;
const CELL_WIDTH = 9;
const CELL_HEIGHT = 16;

const $ = (id) => document.getElementById(id);

function say(text) {
  const m = $("message");
  m.textContent = text;
  m.hidden = !text;
}

// --- the text screen ---------------------------------------------------

function openTextScreen() {
  const term = new Terminal({
    cols: COLUMNS,
    rows: ROWS,
    scrollback: 0,
    fontFamily: '"Px IBM VGA9", monospace',
    fontSize: CELL_HEIGHT,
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

const HINTS = {
  click: "Click the picture to steer with the mouse. Esc lets go of it.",
  refused: "The browser refused the mouse just after it was let go: wait a moment, then click the picture.",
};

// The canvas is 320 x 200, the picture's own pixels, scaled by the page's
// style with crisp edges. Only rows the program changed reach it.
//
// Where the browser lets a worker own a canvas, one does: its frames go to
// the screen without the page's own frame work (style, paint, commit), which
// at the walk's twenty frames a second costs the browser more than the
// pixels do. Elsewhere, and where the site forbids the worker, the page puts
// the rows on the canvas itself, at most once a frame.
class Painter {
  constructor() {
    // What the program drew, kept here until it is on the canvas.
    this.image = new ImageData(320, 200);
    this.dirtyFirst = 200;
    this.dirtyLast = -1;
    // How rows reach the canvas, once that is settled; and whether at once
    // or at the next frame.
    this.put = null;
    this.atOnce = false;
    this.frameAsked = false;
  }
  use(put, atOnce) {
    this.put = put;
    this.atOnce = atOnce;
    this.ask();
  }
  draw(pixels, firstRow, rows) {
    this.image.data.set(pixels, firstRow * 320 * 4);
    this.dirtyFirst = Math.min(this.dirtyFirst, firstRow);
    this.dirtyLast = Math.max(this.dirtyLast, firstRow + rows - 1);
    this.ask();
  }
  ask() {
    if (!this.put || this.dirtyLast < this.dirtyFirst) return;
    if (this.atOnce) {
      this.flush();
    } else if (!this.frameAsked) {
      this.frameAsked = true;
      requestAnimationFrame(() => {
        this.frameAsked = false;
        this.flush();
      });
    }
  }
  flush() {
    this.put(this.dirtyFirst, this.dirtyLast - this.dirtyFirst + 1);
    this.dirtyFirst = 200;
    this.dirtyLast = -1;
  }
}

// The worker's whole code: it says it runs, then takes the canvas and puts
// each band of rows as it comes (the browser shows the canvas as it stands
// at its next frame).
function paintRowsInWorker() {
  let context = null;
  self.onmessage = ({ data }) => {
    if (data.canvas) {
      context = data.canvas.getContext("2d", { alpha: false });
    } else if (context) {
      context.putImageData(new ImageData(data.pixels, 320, data.rows), 0, data.firstRow);
    }
  };
  self.postMessage("running");
}

function painterFor(canvas) {
  const painter = new Painter();
  const onPage = () => {
    const context = canvas.getContext("2d", { alpha: false });
    if (!context) return false;
    painter.use((first, rows) => context.putImageData(painter.image, 0, 0, 0, first, 320, rows), false);
    return true;
  };
  const worker = paintingWorker(canvas);
  if (!worker) return onPage() ? painter : null;
  // The canvas is handed over only once the worker runs: one that never
  // starts leaves it to the page.
  let handedOver = false;
  worker.onmessage = () => {
    worker.onmessage = null;
    const offscreen = canvas.transferControlToOffscreen();
    worker.postMessage({ canvas: offscreen }, [offscreen]);
    handedOver = true;
    painter.use((first, rows) => {
      const band = painter.image.data.slice(first * 320 * 4, (first + rows) * 320 * 4);
      worker.postMessage({ pixels: band, firstRow: first, rows }, [band.buffer]);
    }, true);
  };
  worker.onerror = (e) => {
    if (handedOver) return;
    e.preventDefault();
    worker.terminate();
    onPage();
  };
  return painter;
}

function paintingWorker(canvas) {
  if (typeof canvas.transferControlToOffscreen !== "function" || typeof Worker !== "function") return null;
  try {
    if (!new OffscreenCanvas(1, 1).getContext("2d")) return null;
    const code = new Blob([`(${paintRowsInWorker})();`], { type: "text/javascript" });
    const url = URL.createObjectURL(code);
    try {
      return new Worker(url);
    } finally {
      URL.revokeObjectURL(url);
    }
  } catch {
    return null;  // no 2D drawing off the page, or no worker allowed here
  }
}

class Picture {
  // `onShown(on)` is told when the picture shows or goes; `hasKeys()` says
  // whether the program has the keys (else the page's own keys work).
  constructor(onShown, hasKeys) {
    this.frame = $("picture");
    this.canvas = $("vga");
    // Made when the picture first shows: FLiNTAPP never draws one.
    this.painter = null;
    this.events = [];
    this.mouseWanted = false;
    this.buttonsHeld = 0;
    this.shown = false;
    this.onShown = onShown;
    this.hasKeys = hasKeys;
    this.listen();
  }

  show(on) {
    if (on && !this.painter) this.painter = painterFor(this.canvas);
    if (on && !this.painter) return false;
    this.shown = on;
    this.frame.hidden = !on;
    $("text-screen").hidden = on;
    $("picture-help").hidden = true;
    if (on) {
      this.canvas.focus({ preventScroll: true });
    } else {
      if (document.pointerLockElement === this.canvas) document.exitPointerLock();
      if (document.fullscreenElement === this.frame) document.exitFullscreen();
      this.onHide();
    }
    this.onShown(on);
    return true;
  }

  // The help under the picture, for the device the walk is steered with.
  device(mouse) {
    $("help-keys").hidden = mouse;
    $("help-mouse").hidden = !mouse;
    $("picture-help").hidden = !this.shown;
  }

  draw(pixels, firstRow, rows) {
    this.painter.draw(pixels, firstRow, rows);
  }

  wantMouse(wanted) {
    this.mouseWanted = wanted;
    this.setHint(HINTS.click);
  }

  locked() {
    return document.pointerLockElement === this.canvas;
  }

  setHint(text) {
    const hint = $("mouse-hint");
    if (text) hint.textContent = text;
    hint.hidden = !(this.shown && this.mouseWanted && !this.locked());
  }

  // A browser refuses the pointer for a moment after the user let go of it
  // (Esc); the next click after that takes it.
  takePointer() {
    let asked;
    try {
      asked = this.canvas.requestPointerLock();
    } catch {
      this.setHint(HINTS.refused);
      return;
    }
    if (asked && typeof asked.catch === "function") asked.catch(() => this.setHint(HINTS.refused));
  }

  // A key, as the program reads it: by its physical place.
  key(code, bits) {
    this.events.push({ type: 1, a: bits, b: 0, code });
  }

  listen() {
    // While the picture shows and has the keys, every key is the PC's, by
    // its physical place; the text screen hears none of them. Keys the
    // browser keeps for itself (with Ctrl or the command key, and the
    // function keys) still reach it.
    window.addEventListener(
      "keydown",
      (e) => {
        if (!this.shown || !this.hasKeys()) return;
        e.stopPropagation();
        const browsers = e.ctrlKey || e.metaKey || /^F\d+$/.test(e.code);
        if (!browsers) e.preventDefault();
        const state = (name) => (e.getModifierState && e.getModifierState(name)) || false;
        const bits = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
                     (state("CapsLock") ? 8 : 0) | (state("NumLock") ? 16 : 0);
        this.key(e.code, bits);
      },
      true,
    );
    window.addEventListener("keyup", (e) => { if (this.shown && this.hasKeys()) e.stopPropagation(); }, true);

    // The mouse is the program's only while the page holds the pointer; the
    // click that asks for it is no button press of the program's.
    this.canvas.addEventListener("click", () => {
      if (this.shown && this.mouseWanted && !this.locked()) this.takePointer();
    });
    document.addEventListener("pointerlockerror", () => this.setHint(HINTS.refused));
    this.canvas.addEventListener("dblclick", () => {
      if (this.shown && !this.mouseWanted && this.frame.requestFullscreen) {
        this.frame.requestFullscreen().catch(() => {});
      }
    });
    document.addEventListener("pointerlockchange", () => {
      if (!this.locked()) this.releaseButtons();
      this.setHint(HINTS.click);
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
    this.setHint(HINTS.click);
  }

  nextEvent() {
    return this.events.shift() || null;
  }
}

// --- fitting the screen to the window ----------------------------------

// Device pixels per CSS pixel above which the screen fills its room.
const FINE_PIXELS = 2;

// The text screen takes the largest whole number of device pixels per font
// pixel that fits the room below the heading: each of the font's pixels is
// then a square of device pixels, and block characters meet without seams
// at any zoom. The terminal is laid out in device pixels (its font that
// many CSS pixels tall) and scaled down by the device pixel ratio, so that
// no cell edge falls between device pixels, which a layout in CSS pixels
// cannot promise at 125% or 150%. Where even one device pixel per font
// pixel does not fit (a phone held upright) the screen shrinks to fit,
// small but whole. On a screen of more than two device pixels per CSS
// pixel (a modern phone's) the screen fills the room instead: uneven font
// pixels are too small to see there, and a third of the width left empty
// is not. The picture takes the text screen's place at the same width, 4:3
// as on the PC's monitor, or smaller where the room is not tall enough.
function fitScreens(term) {
  const dpr = window.devicePixelRatio || 1;
  const screen = $("screen");
  screen.style.left = screen.style.top = "0";
  const room = screen.getBoundingClientRect();
  const style = getComputedStyle(document.body);
  const width = document.documentElement.clientWidth - room.left - parseFloat(style.paddingRight);
  const height = window.innerHeight - room.top - 4;
  const textWidth = COLUMNS * CELL_WIDTH;
  const textHeight = ROWS * CELL_HEIGHT;
  const fits = Math.min((width * dpr) / textWidth, (height * dpr) / textHeight);
  const whole = Math.floor(fits);
  // Device pixels per font pixel the terminal is laid out in, and CSS
  // pixels per one of them.
  const [pixel, shrink] = dpr > FINE_PIXELS ? [Math.max(1, whole), fits / Math.max(1, whole) / dpr]
                        : whole >= 1 ? [whole, 1 / dpr]
                        : [1, Math.min(width / textWidth, height / textHeight)];
  const text = $("text-screen");
  // A hidden terminal cannot measure its font: it is fitted when it shows.
  if (!text.hidden && term.options.fontSize !== CELL_HEIGHT * pixel) {
    term.options.fontSize = CELL_HEIGHT * pixel;
  }
  term.element.style.transform = `scale(${shrink})`;
  const screenWidth = textWidth * pixel * shrink;
  text.style.width = `${screenWidth}px`;
  text.style.height = `${textHeight * pixel * shrink}px`;
  const pictureWidth = Math.min(screenWidth, width, (height * 4) / 3);
  // Whole device pixels, so that the canvas's edges are sharp too.
  const device = (css) => Math.floor(css * dpr) / dpr;
  $("vga").style.width = `${device(pictureWidth)}px`;
  $("vga").style.height = `${device((pictureWidth * 3) / 4)}px`;
  // The screen's corner on a device pixel too: the heading above it is
  // seldom a whole number of them tall. The browser places boxes in 64ths
  // of a CSS pixel, so the corner goes to the next place that is both.
  const step = alignedStep(dpr);
  const nudge = (css) => Math.ceil(css / step - 1e-6) * step - css;
  screen.style.left = `${nudge(room.left + window.scrollX)}px`;
  screen.style.top = `${nudge(room.top + window.scrollY)}px`;
}

// The smallest distance in CSS pixels that is a whole number of device
// pixels and of the 64ths a browser lays boxes out in (4 at 125%).
function alignedStep(dpr) {
  for (let devicePixels = 1; devicePixels <= 64; devicePixels++) {
    const css = devicePixels / dpr;
    if (Math.abs(css * 64 - Math.round(css * 64)) < 1e-6) return css;
  }
  return 1;
}

// Calls `fit` whenever the window's size or its device pixels change (a
// zoom changes both).
function followWindow(fit) {
  let asked = false;
  const again = () => {
    if (asked) return;
    asked = true;
    requestAnimationFrame(() => {
      asked = false;
      fit();
    });
  };
  window.addEventListener("resize", again);
  const watchRatio = () => {
    const query = matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`);
    query.addEventListener("change", () => {
      again();
      watchRatio();
    }, { once: true });
  };
  watchRatio();
}

// --- the keys ------------------------------------------------------------

// The key that hands the keys back to the page: F6, with which a browser
// moves between its own panes. Neither program reads it.
const HAND_BACK_KEY = "F6";

// F6 alone, while the program has the keys, moves the focus to the line
// under the screen that says so; Tab goes on from there to the page's
// links, and a click on the screen gives the keys back. It is heard before
// the program's own listeners, which never see it.
function handBackKey(hasKeys) {
  window.addEventListener(
    "keydown",
    (e) => {
      if (e.code !== HAND_BACK_KEY || e.shiftKey || e.ctrlKey || e.altKey || e.metaKey || !hasKeys()) return;
      e.preventDefault();
      e.stopImmediatePropagation();
      $("keys-help").focus();
    },
    true,
  );
}

// A key the program has is the program's alone: the browser's own use of
// it (Space and the page keys scroll the page) is cancelled once the
// program's listeners have had it. The terminal cancels the keys it takes
// itself; this also covers the keypress that comes after the screen has
// changed under it (the Space that starts the walk).
function stillPage(hasKeys) {
  window.addEventListener("keypress", (e) => {
    if (hasKeys() && !(e.ctrlKey || e.metaKey)) e.preventDefault();
  });
}

// --- keys on a touch screen --------------------------------------------

// The keys the programs need that a phone's own keyboard lacks: what each
// sends to the text screen, and which key it is for the walk.
const TOUCH_KEYS = [
  { label: "\u2190", name: "Left", text: "\x1b[D", code: "ArrowLeft", repeats: true },
  { label: "\u2191", name: "Up", text: "\x1b[A", code: "ArrowUp", repeats: true },
  { label: "\u2193", name: "Down", text: "\x1b[B", code: "ArrowDown", repeats: true },
  { label: "\u2192", name: "Right", text: "\x1b[C", code: "ArrowRight", repeats: true },
  { label: "Enter", name: "Enter", text: "\r", code: "Enter" },
  { label: "Esc", name: "Esc", text: "\x1b", code: "Escape" },
  { label: "\u232b", name: "Backspace", text: "\x7f", code: "Backspace", repeats: true },
  { label: "Space", name: "Space", text: " ", code: "Space" },
  { label: "1", name: "1", text: "1", code: "Digit1" },
  { label: "2", name: "2", text: "2", code: "Digit2" },
  { label: "3", name: "3", text: "3", code: "Digit3" },
];

function touchStrip(send, letters) {
  const strip = $("touch-keys");
  for (const k of TOUCH_KEYS) {
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = k.label;
    button.setAttribute("aria-label", k.name);
    // A held arrow or Backspace repeats, as a held key does.
    let repeat = null;
    const stop = () => {
      clearTimeout(repeat);
      repeat = null;
    };
    button.addEventListener("pointerdown", (e) => {
      e.preventDefault();
      send(k);
      const again = (delay) => {
        repeat = setTimeout(() => {
          send(k);
          again(100);
        }, delay);
      };
      if (k.repeats) again(400);
    });
    for (const end of ["pointerup", "pointercancel", "pointerleave"]) button.addEventListener(end, stop);
    strip.append(button);
  }
  const abc = document.createElement("button");
  abc.type = "button";
  abc.textContent = "abc";
  abc.setAttribute("aria-label", "the keyboard for letters");
  abc.addEventListener("click", letters);
  strip.append(abc);
  strip.hidden = false;
}

// --- files the program wrote -------------------------------------------

// Every file the program finishes in its directory is offered as a
// download under its own name. The directory is looked at whenever the
// program waits; files whose names start with a dot are the program's
// unfinished ones and are left alone.
class WrittenFiles {
  constructor(module, onWritten) {
    this.module = module;
    this.seen = new Map();
    this.onWritten = onWritten;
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
      this.onWritten();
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

// --- the pictures, fetched while the program starts --------------------

// Each file is fetched at once and written into the program's directory
// when it is in; the program, opening one still on its way, waits for it.
class ArrivingFiles {
  constructor(names) {
    this.module = null;
    this.arrived = new Map();
    this.pending = new Map(
      names.map((name) => [name, this.fetch(name).then((bytes) => this.land(name, bytes))]),
    );
  }
  async fetch(name) {
    try {
      const response = await fetch(`res/${name}`);
      return response.ok ? new Uint8Array(await response.arrayBuffer()) : null;
    } catch {
      return null;
    }
  }
  land(name, bytes) {
    this.arrived.set(name, bytes);
    if (this.module) this.write(name);
    this.pending.delete(name);
  }
  write(name) {
    const bytes = this.arrived.get(name);
    if (bytes) this.module.FS.writeFile(`${HOME}/${name}`, bytes);
  }
  // Once the program's file system exists, what is in goes into it.
  attach(module) {
    this.module = module;
    for (const name of this.arrived.keys()) this.write(name);
  }
  nameOf(path) {
    const name = path.startsWith(`${HOME}/`) ? path.slice(HOME.length + 1) : path;
    return this.pending.has(name) ? name : null;
  }
  arriving(path) {
    return this.nameOf(path) !== null;
  }
  wait(path) {
    const name = this.nameOf(path);
    return name === null ? Promise.resolve() : this.pending.get(name);
  }
}

// --- starting a program ------------------------------------------------

// Puts in the terminal's style sheet, which the page's head fetched without
// letting the first paint wait for it; resolves once it applies. It goes
// before the page's own style, which is written to win over it.
function terminalStyle() {
  return new Promise((resolve, reject) => {
    const link = document.createElement("link");
    link.rel = "stylesheet";
    link.href = "xterm/xterm.css";
    link.onload = resolve;
    link.onerror = () => reject(new Error("xterm/xterm.css could not be fetched"));
    document.head.insertBefore(link, document.head.querySelector("style, link[rel=stylesheet]"));
  });
}

// The machine a program runs on, as the page shows it: the text screen and
// what it says aloud, the keys typed, the picture, and whether the program
// still runs and has the keys.
class Machine {
  constructor() {
    this.term = openTextScreen();
    this.spoken = new SpokenScreen(this.term, $("spoken-screen"), $("spoken-news"));
    loading.watch(this.term);
    this.typed = new TypedBytes();
    this.running = true;
    // Typed work not yet in a file: leaving the page asks first.
    this.unsaved = false;
    this.term.onData((text) => {
      this.keyTyped();
      this.typed.push(text);
    });
    this.frame = $("machine");
    const hasKeys = () => this.hasKeys();
    handBackKey(hasKeys);
    stillPage(hasKeys);
    this.picture = new Picture((on) => this.pictureShown(on), hasKeys);
    this.frame.dataset.mode = "text";
    this.fit();
    followWindow(() => this.fit());
    this.term.focus();
  }

  keyTyped() {
    this.unsaved = true;
  }

  fit() {
    fitScreens(this.term);
  }

  pictureShown(on) {
    this.frame.dataset.mode = on ? "picture" : "text";
    this.spoken.pictureShown(on);
    this.fit();
    if (!on) this.term.focus();
    this.showKeys();
  }

  // Whether the program has the keys: the terminal's input has the focus,
  // or, while the picture shows, the picture or nothing on the page.
  hasKeys() {
    const picture = this.picture;
    return this.running && document.hasFocus() &&
           (picture.shown ? [picture.canvas, document.body, null].includes(document.activeElement)
                          : $("text-screen").contains(document.activeElement));
  }

  // The program's screen has the keys again.
  giveKeys() {
    if (this.picture.shown) this.picture.canvas.focus({ preventScroll: true });
    else this.term.focus();
  }

  // Whether the keys go to the program: the page says so when they do not.
  showKeys() {
    this.frame.dataset.keys = this.running && !this.hasKeys() ? "away" : "program";
  }

  // A message above the screen takes room from it: the screen is fitted
  // again below it.
  tell(text) {
    say(text);
    this.fit();
  }

  // The program has ended: the screen keeps what it showed, takes no more
  // keys, and the page says how it ended.
  ended(title, status) {
    this.running = false;
    $("keys-help").hidden = true;
    this.showKeys();
    this.term.options.disableStdin = true;
    this.tell(`${title} has ended${status ? ` with status ${status}` : ""}. ` +
              "Choose a program above to run one again.");
    document.documentElement.dataset.ended = String(status);
  }
}

// The page tells whether the keys go to the program as the focus moves, and
// a click anywhere but on a link or a button gives the keys back.
function followKeys(machine) {
  const showKeys = () => machine.showKeys();
  for (const what of ["focusin", "focusout"]) document.addEventListener(what, () => setTimeout(showKeys));
  window.addEventListener("blur", showKeys);
  window.addEventListener("focus", showKeys);
  showKeys();
  document.addEventListener("click", (e) => {
    if (!machine.running || e.target.closest("a, button, input, textarea") || getSelection().toString()) return;
    machine.giveKeys();
  });
  $("keys-away").addEventListener("click", () => machine.giveKeys());
}

// Leaving the page while typed work is not yet in a file asks first.
function guardUnsaved(machine) {
  window.addEventListener("beforeunload", (e) => {
    if (!machine.running || !machine.unsaved) return;
    e.preventDefault();
    e.returnValue = "";
  });
}

// A touch screen has no F6 to name; a keyboard does.
function offerTouchKeys(machine) {
  const touch = matchMedia("(pointer: coarse)").matches || navigator.maxTouchPoints > 0;
  $("keys-help").hidden = touch;
  if (!touch) return;
  touchStrip(
    (k) => {
      machine.keyTyped();
      if (machine.picture.shown) machine.picture.key(k.code, 0);
      else machine.typed.push(k.text);
    },
    () => machine.term.focus(),
  );
}

// What the program asks of the page. Whenever it waits, the files it
// finished are looked at (`lookAtFiles`).
function pageCalls(program, machine, pictures, lookAtFiles) {
  const { term, typed, picture, spoken } = machine;
  return {
    terminalWrite: (bytes) => term.write(bytes),
    waitInput: (timeoutMs) => {
      lookAtFiles();
      return typed.wait(timeoutMs);
    },
    takeInput: (capacity) => typed.take(capacity),
    // A pause is a wait too: a file finished just before it (the
    // application file, before the menu fades in again) is offered at once.
    sleep: (ms) => {
      lookAtFiles();
      return new Promise((resolve) => setTimeout(resolve, ms));
    },
    showPicture: (on) => picture.show(on),
    drawRows: (pixels, firstRow, rows) => picture.draw(pixels, firstRow, rows),
    nextEvent: () => picture.nextEvent(),
    wantMouse: (wanted) => picture.wantMouse(wanted),
    walkDevice: (mouse) => picture.device(mouse),
    scene: (scene, scenes) => {
      const name = describePicture(picture.canvas, scene, scenes);
      if (scene >= 0) spoken.say(name);
    },
    fileArriving: (path) => pictures.arriving(path),
    waitFile: (path) => pictures.wait(path),
    programEnded: (status) => {
      lookAtFiles();
      machine.ended(program.title, status);
    },
  };
}

// The object the program's code starts from: the page's calls, where its
// output goes, and its directory, made ready before it runs.
function programModule(program, machine, pictures) {
  let files = null;
  const lookAtFiles = () => {
    if (files) files.look();
  };
  return {
    page: pageCalls(program, machine, pictures, lookAtFiles),
    noExitRuntime: true,
    print: (line) => console.log(line),
    printErr: (line) => console.warn(line),
    onAbort: (what) => machine.tell(`${program.title} stopped: ${what}`),
    preRun: [
      (m) => {
        m.FS.chdir(HOME);
        if (program.offersFiles) files = new WrittenFiles(m, () => { machine.unsaved = false; });
        pictures.attach(m);
      },
    ],
  };
}

async function run(name) {
  const program = PROGRAMS[name];
  document.title = program.title;
  $(`run-${name}`).setAttribute("aria-current", "page");
  $("machine").hidden = false;
  const pictures = new ArrivingFiles(program.pictures);
  const start = import(program.module);
  // The terminal measures its cells from the font: the font and the
  // terminal's style sheet come first.
  await Promise.all([document.fonts.load('16px "Px IBM VGA9"'), terminalStyle()]);
  const machine = new Machine();
  followKeys(machine);
  guardUnsaved(machine);
  offerTouchKeys(machine);
  const module = programModule(program, machine, pictures);
  const factory = (await start).default;
  await factory(await loading.program(module));
  document.documentElement.dataset.running = name;
}

const chosen = new URLSearchParams(location.search).get("run");
if (typeof WebAssembly === "object" && Object.hasOwn(PROGRAMS, chosen || "")) {
  run(chosen).catch((error) => {
    loading.failed();
    say(`The program could not be started: ${error}`);
  });
} else if (typeof WebAssembly === "object") {
  say("Choose a program above.");
}

// The page in a real browser: Debian's chromium, headless, driven through
// the DevTools protocol (puppeteer-core; no browser is downloaded). Serves a
// built site from this machine's loopback on a port of its own, with the
// project's own server.
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { after, before } from "node:test";
import { fileURLToPath } from "node:url";

// The exit status that tells ctest a test was skipped.
export const SKIP = 77;

// The browser: $CHROMIUM, else chromium on PATH, else /usr/bin/chromium.
export function findChromium() {
  if (process.env.CHROMIUM) return existsSync(process.env.CHROMIUM) ? process.env.CHROMIUM : null;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      const found = execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
      if (found) return found;
    } catch {
      // not on PATH
    }
  }
  return existsSync("/usr/bin/chromium") ? "/usr/bin/chromium" : null;
}

// puppeteer-core from the page's npm packages (web/node_modules).
export function loadPuppeteer(repo) {
  const require = createRequire(join(repo, "web", "package.json"));
  try {
    return require("puppeteer-core");
  } catch {
    return null;
  }
}

// The site served as `make web` serves it (web/serve.py: the precompressed
// copies to a browser that takes them) on 127.0.0.1, on a free port.
export async function serve(root, repo = resolve(dirname(fileURLToPath(import.meta.url)), "..", "..")) {
  const server = spawn("python3", [join(repo, "web", "serve.py"), root, "0"], {
    stdio: ["ignore", "pipe", "pipe"],
  });
  let said = "";
  server.stderr.on("data", (d) => (said += d));
  const url = await new Promise((ok, fail) => {
    let out = "";
    server.stdout.on("data", (d) => {
      out += d;
      const found = out.match(/on (http:\/\/127\.0\.0\.1:\d+\/)/);
      if (found) ok(found[1]);
    });
    server.on("exit", (status) => fail(new Error(`web/serve.py ended (${status}): ${said}`)));
  });
  return { url, process: server, close: () => server.kill() };
}

// Headless chromium with a fresh profile, kept off this machine's closed
// network so that its log is not filled with refused connections.
// `gpu: true` lets it use what GPU (or software GL) the machine offers.
export async function launch(puppeteer, executablePath, { gpu = false } = {}) {
  const profile = mkdtempSync(join(tmpdir(), "flint-chromium-"));
  const args = [
    "--headless",
    ...(gpu ? [] : ["--disable-gpu"]),
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    `--user-data-dir=${profile}`,
    "--window-size=1600,1000",
  ];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath,
    headless: true,
    args,
    ignoreDefaultArgs: true,
    defaultViewport: { width: 1600, height: 1000 },
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// The text screen as a person sees it: the 25 rows xterm.js draws.
export async function screenRows(page) {
  return page.$$eval("#text-screen .xterm-rows > div", (rows) =>
    rows.map((r) => r.textContent.replace(/\u00a0/g, " ").padEnd(80, " ")),
  );
}

// Waits until `test(rows)` holds for the text screen; a bound that only
// catches a hang.
export function waitForScreen(page, test, what, timeoutMs = 20000) {
  return pollUntil(() => screenRows(page), test,
                   (rows) => `the text screen never showed ${what}; it shows:\n${rows.join("\n")}`, timeoutMs);
}

// Looks every 25 ms (`look()`) until `wanted` takes what it sees, and gives
// that; when `timeoutMs` has passed, fails with `failure(the last seen)`.
export async function pollUntil(look, wanted, failure, timeoutMs = 20000) {
  const until = Date.now() + timeoutMs;
  let seen;
  do {
    seen = await look();
    if (wanted(seen)) return seen;
    await new Promise((ok) => setTimeout(ok, 25));
  } while (Date.now() < until);
  throw new Error(failure(seen));
}

// Text at (column, row), 1-based, as the PC counts.
export function textAt(rows, x, y, length) {
  return (rows[y - 1] || "").substr(x - 1, length);
}

// What a file of browser tests shares: the site under test (the first
// argument; an empty one means this build tree tests no site, as a
// sanitizer tree), served on a port of its own, and one chromium, both set
// up before the file's tests and closed after them. Exits 77 (skipped)
// when there is no chromium, no built site or no puppeteer-core. After the
// set-up, `suite.browser` and `suite.server` are there, and
// `suite.open(program, prepare)` opens a tab running a program.
export function browserSuite() {
  const repo = resolve(dirname(fileURLToPath(import.meta.url)), "..", "..");
  const site = process.argv[2] === "" ? "" : resolve(process.argv[2] || join(repo, "build-web"));
  const chromium = findChromium();
  const puppeteer = loadPuppeteer(repo);
  const missing = [
    !chromium && "chromium",
    !site && "web site for this build tree to test",
    site && !existsSync(join(site, "index.html")) && `web build (${site}; make web-build)`,
    !puppeteer && "puppeteer-core (npm ci in web/, as make web-build does)",
  ].filter(Boolean);
  if (missing.length) {
    console.log(`skipped: no ${missing.join(", no ")}`);
    process.exit(SKIP);
  }
  const suite = {
    repo,
    site,
    puppeteer,
    chromium,
    server: null,
    browser: null,
    // A new tab running `program`; `prepare(page)` runs before it loads.
    // `problems` collects the page's uncaught errors. Each is a first visit,
    // from the server: the offline worker an earlier tab left answers none
    // of its requests (offline_test.mjs tests the worker).
    async open(program, prepare) {
      const page = await suite.browser.newPage();
      await page.setBypassServiceWorker(true);
      const problems = [];
      page.on("pageerror", (e) => problems.push(String(e)));
      if (prepare) await prepare(page);
      await page.bringToFront();
      await page.goto(`${suite.server.url}?run=${program}`);
      return { page, problems };
    },
  };
  before(async () => {
    suite.server = await serve(site, repo);
    suite.browser = await launch(puppeteer, chromium);
  });
  after(async () => {
    await suite.browser?.close();
    suite.server?.close();
  });
  return suite;
}

// Waits until `test()` (run in the page) holds; fails naming `what`.
export async function waitInPage(page, test, what, arg, timeoutMs = 20000) {
  try {
    await page.waitForFunction(test, { timeout: timeoutMs, polling: 50 }, arg);
  } catch {
    throw new Error(`the page never showed ${what} in ${timeoutMs / 1000} s; it says: ${
      await page.$eval("body", (b) => b.innerText)}`);
  }
}

// Waits for an event the test listens for (a promise), as long as `timeoutMs`.
export async function waitForEvent(promise, what, timeoutMs = 20000) {
  let timer;
  const bound = new Promise((_, fail) => {
    timer = setTimeout(() => fail(new Error(`never ${what} in ${timeoutMs / 1000} s`)), timeoutMs);
  });
  try {
    return await Promise.race([promise, bound]);
  } finally {
    clearTimeout(timer);
  }
}

// Waits for the program's end with `status`, shown on the page.
export const waitForEnd = (page, status) =>
  waitInPage(page, (s) => document.documentElement.dataset.ended === s, `the program ended with status ${status}`,
             String(status));

// STROLLER2's dialogue up to its help screen: `device` ("1" the keys, "2"
// the mouse), then normal speed.
export async function toDialogueEnd(page, device, speed = "2") {
  await waitForScreen(page, (r) => textAt(r, 20, 10, 29) === "Type number for input device:",
                      "the device question");
  await page.keyboard.press(device);
  await waitForScreen(page, (r) => textAt(r, 20, 10, 34) === "Type in the speed you wish to use:",
                      "the speed question");
  await page.keyboard.press(speed);
  await waitForScreen(page, (r) => textAt(r, 20, 10, 28) === "Here are the movement keys :" ||
                                   textAt(r, 20, 10, 38) === "The left button will exit the program!",
                      "the help screen");
}

// Types an answer as a person would: its characters, and Enter for "\r".
export async function typeAnswer(page, answer) {
  const text = answer.endsWith("\r") ? answer.slice(0, -1) : answer;
  if (text) await page.keyboard.type(text);
  if (answer.endsWith("\r")) await page.keyboard.press("Enter");
}

// FLiNTAPP's menu is on the screen: its last entry is there.
export const showsMenu = (rows) => rows.some((l) => l.includes("Exit to DOS"));

// FLiNTAPP from its menu into the artist's form: Enter on the highlighted
// first entry, and a key past the introduction.
export async function toArtistForm(page) {
  await page.keyboard.press("Enter");
  await waitForScreen(page, (r) => r.some((l) => l.includes("Thank you for showing an interest")),
                      "the artist introduction");
  await page.keyboard.press("Space");
  await waitForScreen(page, (r) => textAt(r, 29, 1, 24) === "FLiNT Artist Application", "the artist form");
}

// Closes a tab whose questionnaire is open, agreeing to leave it.
export async function closeLeavingWork(page) {
  page.removeAllListeners("dialog");
  page.on("dialog", (d) => d.accept());
  await page.close({ runBeforeUnload: true });
}

// An element's box in CSS pixels, and whether a box lies whole in the window.
export const rectOf = (page, selector) =>
  page.$eval(selector, (e) => {
    const r = e.getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height };
  });
export const inside = (r, view) =>
  r.x >= 0 && r.y >= 0 && r.x + r.width <= view.width + 0.01 && r.y + r.height <= view.height + 0.01;

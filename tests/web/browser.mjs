// The page in a real browser: Debian's chromium, headless, driven through
// the DevTools protocol (puppeteer-core; no browser is downloaded). Serves a
// built site from this machine's loopback on a port of its own, with the
// project's own server.
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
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

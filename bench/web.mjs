// The web page's figures, in Debian's headless chromium: the bytes a browser
// downloads for each program (on the wire, from the project's server), the
// time from navigation to each program's first screen (on the loopback, and
// throttled to 10 Mbit/s with 40 ms of latency), and the CPU the page takes while FLiNTAPP waits in its menu
// and while STROLLER2's figure walks, beside the native programs' figures.
//
//   node bench/web.mjs --site=DIR --native=BUILD_DIR [--rows=FILE]
//
// The native stroller2's walking figure (the demo and its X server) is read
// from the rows bench_cpu wrote before in the same run; the native flintapp
// is measured here. Beside the walk, the least this browser spends on
// twenty frames a second, measured on a page that does nothing else.
import { spawn } from "node:child_process";
import { appendFileSync, existsSync, readFileSync, readdirSync, statSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

import { findChromium, launch, loadPuppeteer, serve, showsMenu, waitForScreen } from "../tests/web/browser.mjs";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const arg = (name, fallback) =>
  (process.argv.find((a) => a.startsWith(`--${name}=`)) || `=${fallback}`).split("=").slice(1).join("=");
const site = resolve(arg("site", join(repo, "build-web")));
const native = resolve(arg("native", join(repo, "build")));
const rowsFile = arg("rows", "");

const rows = [];
const row = (...cells) => rows.push(cells.map(String));
function publish() {
  const text = rows.map((r) => r.join("\t") + "\n").join("");
  process.stdout.write(text);
  if (rowsFile) appendFileSync(rowsFile, text);
}

const chromium = findChromium();
const puppeteer = loadPuppeteer(repo);
if (!chromium || !puppeteer || !existsSync(join(site, "index.html"))) {
  row("web page", "not measured", "-", "-", "no chromium, puppeteer-core or web build (make web-build)", "-", "-");
  publish();
  process.exit(0);
}

const pause = (ms) => new Promise((ok) => setTimeout(ok, ms));
const kb = (n) => `${(n / 1024).toFixed(1)} KB`;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// User + system seconds of a process, and of it with all its descendants.
function cpuSeconds(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    const f = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    return (Number(f[11]) + Number(f[12])) / 100;  // utime, stime in clock ticks
  } catch {
    return 0;
  }
}
// The processes under `root` (itself included) whose command line has `part`.
function treePids(root, part = "") {
  const parent = new Map();
  for (const p of readdirSync("/proc").filter((d) => /^\d+$/.test(d))) {
    try {
      const stat = readFileSync(`/proc/${p}/stat`, "utf8");
      parent.set(Number(p), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
    } catch {
      // gone meanwhile
    }
  }
  const pids = [];
  for (const [pid] of parent) {
    for (let p = pid; p; p = parent.get(p)) {
      if (p !== root) continue;
      let cmdline = "";
      try {
        cmdline = readFileSync(`/proc/${pid}/cmdline`, "utf8");
      } catch {
        // gone meanwhile
      }
      if (cmdline.includes(part)) pids.push(pid);
      break;
    }
  }
  return pids;
}
// Each process's seconds so far, by pid.
function treeCpuTimes(root, part = "") {
  return new Map(treePids(root, part).map((pid) => [pid, cpuSeconds(pid)]));
}
// The seconds the processes under `root` spent since `before`: one that
// ended meanwhile (a closed page's renderer) takes its earlier time with it
// and counts for nothing, rather than less than nothing.
function cpuSecondsSince(before, root, part = "") {
  let sum = 0;
  for (const [pid, seconds] of treeCpuTimes(root, part)) sum += seconds - (before.get(pid) ?? 0);
  return sum;
}

const TITLE = { program: "flintapp", row: 11, text: "FLiNT" };
const DIALOGUE = { program: "stroller2", row: 10, text: "Type number for input device:" };

// Records, in the page, the moment a text first shows on a row of the text
// screen, in ms since navigation started.
function watchFor(row, text) {
  const look = () => {
    const r = document.querySelectorAll("#text-screen .xterm-rows > div")[row - 1];
    if (r && r.textContent.replace(/\u00a0/g, " ").includes(text) && !window.__reached) {
      window.__reached = performance.now();
    }
  };
  new MutationObserver(look).observe(document, { subtree: true, childList: true, characterData: true });
}

const server = await serve(site);
const browser = await launch(puppeteer, chromium);
try {
  // --- what a browser downloads -------------------------------------------
  // Bytes on the wire as the project's server sends them (compressed where
  // the site has a copy), counted by the browser itself.
  const downloaded = {};
  for (const { program } of [TITLE, DIALOGUE]) {
    const page = await browser.newPage();
    await page.setCacheEnabled(false);
    const cdp = await page.createCDPSession();
    await cdp.send("Network.enable");
    // Each as a first visit: not from the offline worker an earlier one left.
    await page.setBypassServiceWorker(true);
    const urls = new Map();
    const files = new Map();
    cdp.on("Network.responseReceived", (e) => urls.set(e.requestId, e.response.url));
    cdp.on("Network.loadingFinished", (e) => {
      const url = urls.get(e.requestId);
      if (!url || !url.startsWith(server.url)) return;
      const path = new URL(url).pathname.replace(/^\//, "") || "index.html";
      if (existsSync(join(site, path))) files.set(path, e.encodedDataLength);
    });
    await page.goto(`${server.url}?run=${program}`);
    await waitForScreen(page, (r) => r.some((l) => l.trim()), "a first screen");
    await page.waitForNetworkIdle({ idleTime: 500 });
    await page.close();
    downloaded[program] = files;
  }
  const raw = (paths) => paths.reduce((n, f) => n + statSync(join(site, f)).size, 0);
  const wire = (files, test = () => true) =>
    [...files].filter(([f]) => test(f)).reduce((n, [, bytes]) => n + bytes, 0);
  const kinds = (files) => {
    const of = (test) => kb(wire(files, test));
    return `wasm ${of((f) => f.endsWith(".wasm"))}, JS ${of((f) => f.endsWith(".js"))}, ` +
           `font ${of((f) => f.endsWith(".ttf"))}, pictures ${of((f) => f.endsWith(".res"))}, ` +
           `page ${of((f) => /\.(html|css)$/.test(f))} (on the wire)`;
  };
  for (const [program, files] of Object.entries(downloaded)) {
    row(`web download, ${program}: ${files.size} files`, `${kb(wire(files))} on the wire`,
        `${kb(raw([...files.keys()]))} uncompressed`, "-", kinds(files), "-", "-");
  }
  const both = new Map([...downloaded.flintapp, ...downloaded.stroller2]);
  const all = wire(both);
  row("web download, both programs together (shared files once), on the wire", kb(all),
      `${kb(raw([...both.keys()]))} uncompressed`, "-",
      existsSync(join(site, "index.html.br")) ? "brotli copies" : "gzip copies (no brotli installed)",
      "< 400 KB", all < 400 * 1024 ? "yes" : "NO");

  // --- navigation to the first screen -------------------------------------
  const NETWORKS = [
    { name: "no cache, loopback", conditions: null, goals: { title: 300, dialogue: 300 } },
    {
      name: "10 Mbit/s, 40 ms",
      conditions: { download: 10e6 / 8, upload: 10e6 / 8, latency: 40 },
      goals: { title: 400, dialogue: 500 },
    },
  ];
  for (const net of NETWORKS) {
    for (const [target, what, goal] of [[TITLE, "FLiNTAPP's title", net.goals.title],
                                        [DIALOGUE, "STROLLER2's dialogue", net.goals.dialogue]]) {
      const times = [];
      for (let i = 0; i < 5; i++) {
        const page = await browser.newPage();
        await page.setCacheEnabled(false);
        await page.setBypassServiceWorker(true);
        if (net.conditions) await page.emulateNetworkConditions(net.conditions);
        await page.evaluateOnNewDocument(watchFor, target.row, target.text);
        await page.goto(`${server.url}?run=${target.program}`);
        await page.waitForFunction(() => window.__reached, { timeout: 20000 });
        times.push(await page.evaluate(() => window.__reached));
        await page.close();
      }
      const m = median(times);
      row(`web start: navigation to ${what} (median of 5, ${net.name})`, `${m.toFixed(0)} ms`, "-", "-",
          `runs ${times.map((t) => t.toFixed(0)).join(", ")} ms`, `< ${goal} ms`, m < goal ? "yes" : "NO");
    }
  }

  // --- the loading sign ----------------------------------------------------
  // From navigation, and from the page's arrival, to its first paint, which
  // is the sign, on Slow 3G (400 ms, 400 kbit/s each way). Chromium's Slow
  // 3G holds each response's body back by its latency (the headers' time,
  // responseStart, comes at once): the page is in at responseEnd.
  {
    const runs = [];
    for (let i = 0; i < 5; i++) {
      const page = await browser.newPage();
      await page.setCacheEnabled(false);
      await page.setBypassServiceWorker(true);
      await page.emulateNetworkConditions({ download: 400e3 / 8, upload: 400e3 / 8, latency: 400 });
      // A tab in the background paints nothing.
      await page.bringToFront();
      // The first paint, and whether the sign was up in it.
      await page.evaluateOnNewDocument(() => {
        new PerformanceObserver((list) => {
          const paint = list.getEntriesByName("first-contentful-paint")[0];
          if (!paint) return;
          window.__sign = {
            ms: paint.startTime,
            afterPage: paint.startTime - performance.getEntriesByType("navigation")[0].responseEnd,
            shown: getComputedStyle(document.getElementById("loading")).display !== "none",
          };
        }).observe({ type: "paint", buffered: true });
      });
      await page.goto(`${server.url}?run=flintapp`, { waitUntil: "domcontentloaded", timeout: 60000 });
      await page.waitForFunction(() => window.__sign, { timeout: 60000 });
      const sign = await page.evaluate(() => window.__sign);
      if (sign.shown) runs.push(sign);
      await page.close();
    }
    const missed = runs.length < 5 ? `; ${5 - runs.length} without the sign` : "";
    for (const [what, key, goal] of [["navigation", "ms", null], ["the page's arrival", "afterPage", 300]]) {
      const times = runs.map((r) => r[key]);
      const m = times.length ? median(times) : null;
      row(`web start: ${what} to the loading sign (median of 5, Slow 3G: 400 ms, 400 kbit/s)`,
          m === null ? "no sign" : `${m.toFixed(0)} ms`, "-", "-",
          `runs ${times.map((t) => t.toFixed(0)).join(", ")} ms${missed}`,
          goal ? `< ${goal} ms` : "-", goal ? (m !== null && m < goal ? "yes" : "NO") : "-");
    }
  }

  // --- CPU ------------------------------------------------------------------
  const browserPid = browser.process().pid;
  const SECONDS = 10;
  // The /proc clock counts in hundredths of a second.
  const resolution = 100 * (0.01 / SECONDS);
  // The whole browser's share of a core, and its renderers' (the page's own
  // process) alone.
  async function browserShare(pid = browserPid) {
    const before = [treeCpuTimes(pid), treeCpuTimes(pid, "--type=renderer")];
    const start = Date.now();
    await pause(SECONDS * 1000);
    const wall = (Date.now() - start) / 1000;
    return {
      all: (100 * cpuSecondsSince(before[0], pid)) / wall,
      renderer: (100 * cpuSecondsSince(before[1], pid, "--type=renderer")) / wall,
    };
  }

  // FLiNTAPP waiting in its menu, natively in a pseudo-terminal (script(1)).
  async function nativeFlintappIdle() {
    const bin = join(native, "bin", "flintapp");
    if (!existsSync(bin)) return null;
    const child = spawn("script", ["-qfec", bin, "/dev/null"], { stdio: ["pipe", "ignore", "ignore"] });
    try {
      await pause(16000);  // title, logo and menu drawn
      const kids = readdirSync("/proc").filter((d) => /^\d+$/.test(d)).filter((p) => {
        try {
          const stat = readFileSync(`/proc/${p}/stat`, "utf8");
          return Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]) === child.pid;
        } catch {
          return false;
        }
      });
      const pid = Number(kids[0]);
      if (!pid) return null;
      const before = cpuSeconds(pid);
      const start = Date.now();
      await pause(SECONDS * 1000);
      return (100 * (cpuSeconds(pid) - before)) / ((Date.now() - start) / 1000);
    } finally {
      child.kill();
    }
  }

  const flintapp = await browser.newPage();
  await flintapp.goto(`${server.url}?run=flintapp`);
  await waitForScreen(flintapp, showsMenu, "the menu");
  await pause(1500);
  const webIdle = await browserShare();
  const taskBefore = (await flintapp.metrics()).TaskDuration;
  await pause(2000);
  const mainThread = (100 * ((await flintapp.metrics()).TaskDuration - taskBefore)) / 2;
  await flintapp.close();
  const nativeIdle = await nativeFlintappIdle();
  const within = (web, nat) => web <= Math.max(2 * nat, resolution);
  row(`web CPU: FLiNTAPP waiting in its menu, ${SECONDS} s (the whole browser)`,
      `${webIdle.all.toFixed(2)}% of a core`,
      nativeIdle === null ? "-" : `${nativeIdle.toFixed(2)}% (native)`, `${resolution.toFixed(2)}% (clock)`,
      `page's process ${webIdle.renderer.toFixed(2)}%, its main thread's tasks ${mainThread.toFixed(2)}%` +
        (nativeIdle ? `; ${(webIdle.all / nativeIdle).toFixed(1)}x` : ""),
      "within 2x of native", nativeIdle === null ? "-" : within(webIdle.all, nativeIdle) ? "yes" : "NO");

  // Walking, in this browser and in one allowed what GPU (or software GL)
  // the machine has.
  async function walkShare(walker) {
    const stroller = await walker.newPage();
    await stroller.goto(`${server.url}?run=stroller2`);
    await waitForScreen(stroller, (r) => r[9].includes("Type number for input device:"), "the dialogue");
    await stroller.keyboard.press("1");
    await waitForScreen(stroller, (r) => r[9].includes("speed"), "the speed question");
    await stroller.keyboard.press("2");
    await waitForScreen(stroller, (r) => r[9].includes("movement keys"), "the keys");
    await stroller.keyboard.press("Space");
    await stroller.waitForSelector("#picture:not([hidden])");
    await stroller.keyboard.press("ArrowRight");
    await pause(500);
    const share = await browserShare(walker.process().pid);
    await stroller.close();
    return share;
  }
  // What any page costs this browser at the walk's pace: one that does
  // nothing, and one whose 320 x 200 canvas, owned by a worker as the
  // walk's is and scaled as the walk's is, changes a single row twenty
  // times a second. The second is the least a browser spends on twenty
  // frames a second; the walk can only come near it.
  async function floorShare(walker, frames) {
    const page = await walker.newPage();
    await page.setContent(`<!doctype html><body style="margin:0;background:#000">
      <canvas width="320" height="200" style="width:1064px;height:798px;image-rendering:pixelated"></canvas>
      <script>
        if (${frames}) {
          const canvas = document.querySelector("canvas").transferControlToOffscreen();
          const code = "let c; onmessage = (e) => { if (e.data.canvas) c = e.data.canvas.getContext('2d'); " +
                       "else c.putImageData(new ImageData(e.data.row, 320, 1), 0, e.data.y); };";
          const worker = new Worker(URL.createObjectURL(new Blob([code])));
          worker.postMessage({ canvas }, [canvas]);
          let y = 0;
          setInterval(() => {
            const row = new Uint8ClampedArray(320 * 4).fill(y * 37);
            worker.postMessage({ row, y: (y = (y + 1) % 200) }, [row.buffer]);
          }, 50);
        }
      </script>`);
    await pause(1500);
    const share = await browserShare(walker.process().pid);
    await page.close();
    return share;
  }
  // The native demo's figure and its X server's over the same stretch, read
  // from bench_cpu's row: the browser's figure holds its own compositor.
  let nativeWalk = null;
  if (rowsFile && existsSync(rowsFile)) {
    const line = readFileSync(rowsFile, "utf8").split("\n")
      .find((l) => l.startsWith("CPU while walking, Normal speed"));
    const cells = line ? line.split("\t") : [];
    const demo = Number.parseFloat(cells[1]);
    const xserver = Number.parseFloat((/Xvfb ([\d.]+)/.exec(cells[4] || "") || [])[1]);
    if (Number.isFinite(demo) && Number.isFinite(xserver)) nativeWalk = { demo, xserver, all: demo + xserver };
  }
  const withGpu = await launch(puppeteer, chromium, { gpu: true });
  const measured = [];
  try {
    for (const [how, walker] of [["--disable-gpu", browser], ["GPU allowed", withGpu]]) {
      measured.push({
        how,
        walk: await walkShare(walker),
        idle: await floorShare(walker, false),
        frames: await floorShare(walker, true),
      });
    }
  } finally {
    await withGpu.close();
  }
  for (const { how, walk, idle, frames } of measured) {
    const versus = nativeWalk
      ? `${(walk.all / nativeWalk.all).toFixed(1)}x native with its X server ` +
        `(${(walk.all / nativeWalk.demo).toFixed(1)}x the demo alone)`
      : "no native figure in this run";
    row(`web CPU: STROLLER2 walking at Normal speed, ${SECONDS} s (the whole browser, ${how})`,
        `${walk.all.toFixed(2)}% of a core`,
        nativeWalk === null ? "-"
                            : `${nativeWalk.all.toFixed(2)}% (native: demo ${nativeWalk.demo.toFixed(2)}% + ` +
                              `Xvfb ${nativeWalk.xserver.toFixed(2)}%)`,
        `${frames.all.toFixed(2)}% (one row a frame)`,
        `${versus}; page's process ${walk.renderer.toFixed(2)}%; an empty page ${idle.all.toFixed(2)}%`,
        "within 2x of native", nativeWalk === null ? "-" : within(walk.all, nativeWalk.all) ? "yes" : "NO");
  }
} finally {
  await browser.close();
  server.close();
  publish();
}

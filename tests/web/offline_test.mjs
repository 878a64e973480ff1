// The page without the network and on a slow one: after one visit the
// offline worker serves the whole site, a new build's files replace the
// old ones, and while a program loads the screen shows that it does, with
// the bytes that have come.
//
//   node tests/web/offline_test.mjs [SITE_DIR]      (default: build-web)
//
// Each test has a server of its own (an origin of its own, so a worker of
// its own) and a fresh browser context, and stops the server to cut the
// network as a pulled cable does, besides the browser's offline mode.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { appendFileSync, cpSync, existsSync, mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { extname, join } from "node:path";
import { describe, test } from "node:test";

import { browserSuite, pollUntil, serve, showsMenu, toDialogueEnd, waitForScreen, waitInPage } from "./browser.mjs";
import { composeFrame, decodePcx, findFigure } from "./pcx.mjs";

const suite = browserSuite();
const { repo, site } = suite;

// A page in a browser context of its own, on a server of its own; `body`
// runs with both and a way to cut the network; everything is closed after.
async function withOwnOrigin(root, body, own = null) {
  const server = own ? await own(root) : await serve(root, repo);
  const context = await suite.browser.createBrowserContext();
  let serving = true;
  const cut = async (page) => {
    if (serving) {
      const ended = new Promise((ok) => server.process.once("exit", ok));
      server.close();
      await ended;
      serving = false;
    }
    await page.setOfflineMode(true);
  };
  try {
    const page = await context.newPage();
    await page.bringToFront();
    const problems = [];
    page.on("pageerror", (e) => problems.push(String(e)));
    await body({ page, url: server.url, cut, problems });
  } finally {
    await context.close();
    if (serving) server.close();
  }
}

// A server of the test's own that sends the site's files as they are, but
// `path` (`body`) only as the test lets it: `asked` resolves when the
// browser asks for it, `send(n)` sends it up to byte n, and the answer ends
// once all of it is sent.
function heldBack(path, body) {
  let asked;
  const request = new Promise((ok) => (asked = ok));
  let sent = 0;
  const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".json": "application/json",
                  ".wasm": "application/wasm", ".ttf": "font/ttf", ".webmanifest": "application/manifest+json",
                  ".png": "image/png" };
  const server = async (root) => {
    const http = createServer((req, res) => {
      const name = new URL(req.url, "http://x").pathname;
      if (name === path) {
        res.writeHead(200, { "Content-Type": "application/wasm", "Content-Length": body.length });
        res.flushHeaders();
        asked(res);
        return;
      }
      const file = join(root, name.endsWith("/") ? `${name}index.html` : name);
      if (!existsSync(file) || !statSync(file).isFile()) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, { "Content-Type": types[extname(file)] || "application/octet-stream" });
      res.end(readFileSync(file));
    });
    await new Promise((ok) => http.listen(0, "127.0.0.1", ok));
    return { url: `http://127.0.0.1:${http.address().port}/`, process: null,
             close: () => { http.closeAllConnections(); http.close(); } };
  };
  return {
    server,
    asked: request,
    send: async (upTo) => {
      const res = await request;
      res.write(body.subarray(sent, upTo));
      sent = upTo;
      if (sent === body.length) res.end();
    },
  };
}

// Resolves once the page's worker is active, with the names of the site's
// caches: the worker is active only once its cache holds every file.
const workerReady = (page) =>
  page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    return (await caches.keys()).filter((k) => k.startsWith(`flint ${location.origin}`));
  });

describe("without the network", () => {
  test("after one visit a reload runs FLiNTAPP to its menu, and STROLLER2 walks on its pictures", async () => {
    const sheet = decodePcx(readFileSync(join(site, "res", "ship.res")));
    const b0 = composeFrame(decodePcx(readFileSync(join(site, "res", "b0.res"))), sheet);
    await withOwnOrigin(site, async ({ page, url, cut, problems }) => {
      await page.goto(`${url}?run=flintapp`);
      await waitForScreen(page, showsMenu, "FLiNTAPP's menu, online");
      assert.equal((await workerReady(page)).length, 1, "one cache for the site");
      await cut(page);

      const again = await page.reload();
      assert.ok(again.fromServiceWorker(), "the page came from the worker");
      await waitForScreen(page, showsMenu, "FLiNTAPP's menu, offline");

      await page.goto(`${url}?run=stroller2`);
      await toDialogueEnd(page, "1");
      await page.keyboard.press("Space");
      await waitInPage(page, () => !document.getElementById("picture").hidden, "the picture");
      const canvas = () =>
        page.$eval("#vga", (c) => {
          const copy = document.createElement("canvas");
          copy.width = 320;
          copy.height = 200;
          copy.getContext("2d").drawImage(c, 0, 0);
          return Array.from(copy.getContext("2d").getImageData(0, 0, 320, 200).data);
        });
      // The first scene with the walker on it: both pictures came offline.
      await pollUntil(async () => findFigure(await canvas(), b0, sheet), (seen) => seen.figure !== null,
                      (seen) => `the canvas never showed the walker on the first scene: ${seen.differs} pixels ` +
                                "differ from it");
      assert.deepEqual(problems, []);
    });
  });

  test("a new build's files replace the old ones in the kept site", async () => {
    const copy = mkdtempSync(join(tmpdir(), "flint-site-"));
    try {
      cpSync(site, copy, { recursive: true });
      await withOwnOrigin(copy, async ({ page, url, cut }) => {
        await page.goto(`${url}?run=flintapp`);
        await waitForScreen(page, showsMenu, "FLiNTAPP's menu, first build");
        const [first] = await workerReady(page);

        // The next build changes the page's script, and lists the site as
        // the build does; the compressed copies of what changed go (they are
        // of the old files, and the server would send them).
        appendFileSync(join(copy, "program.js"), "\n// the second build\n");
        execFileSync("cmake", [`-DSITE=${copy}`, `-DWORKER=${join(repo, "web", "page", "sw.js")}`, "-P",
                               join(repo, "web", "site_list.cmake")]);
        for (const name of ["program.js", "sw.js", "files.json"]) {
          for (const packed of [".gz", ".br"]) rmSync(join(copy, name + packed), { force: true });
        }
        const version = JSON.parse(readFileSync(join(copy, "files.json"), "utf8")).version;
        assert.ok(!first.endsWith(version), "a changed file is a new version");

        // The next visit finds the new worker, which takes over with its
        // own cache; the old cache goes.
        await page.reload();
        await waitForScreen(page, showsMenu, "FLiNTAPP's menu, second build");
        await pollUntil(() => workerReady(page), (names) => names.length === 1 && names[0].endsWith(version),
                        (names) => `the kept site never became version ${version}; the caches: ${names.join(", ")}`);

        await cut(page);
        await page.reload();
        await waitForScreen(page, showsMenu, "FLiNTAPP's menu, offline");
        const script = await page.evaluate(() => fetch("program.js").then((r) => r.text()));
        assert.match(script, /the second build/, "the new script, from the kept site");
      });
    } finally {
      rmSync(copy, { recursive: true, force: true });
    }
  });
});

describe("loading", () => {
  // Slow 3G as browsers' tools name it: 400 ms, 400 kbit/s each way.
  const slow = { download: 400_000 / 8, upload: 400_000 / 8, latency: 400 };

  const kb = (n) => `${Math.round(n / 1024)} KB`;

  // The sign before any of the code is in, `total` bytes to come: what it
  // says, its bar, and its place, over a screen not seen. Gives its box.
  async function checkEmptySign(page, total) {
    const sign = await page.evaluate(() => {
      const box = document.getElementById("loading").getBoundingClientRect();
      const bar = document.getElementById("loading-bar");
      return {
        text: document.getElementById("loading").innerText.replace(/\s+/g, " ").trim(),
        box: { left: box.left, top: box.top, width: box.width, height: box.height },
        bar: { shown: !bar.hidden, max: bar.max, value: bar.value },
        screen: getComputedStyle(document.getElementById("text-screen")).opacity,
      };
    });
    assert.equal(sign.text, `Loading FLiNTAPP 0 KB of ${kb(total)}`);
    assert.deepEqual(sign.bar, { shown: true, max: total, value: 0 });
    assert.equal(sign.screen, "0", "the text screen is not seen under the sign");
    assert.ok(Math.abs(sign.box.width / sign.box.height - 9 / 5) < 0.01,
              `the sign is 9:5: ${sign.box.width} x ${sign.box.height}`);
    return sign.box;
  }

  // The figure, for the record (a benchmark's, not a test's): Slow 3G
  // holds the page's body back by its latency, so it is counted from the
  // page's arrival and from the navigation.
  async function logFirstPaint(page) {
    const painted = await page.evaluate(() => {
      const navigation = performance.getEntriesByType("navigation")[0];
      const paint = performance.getEntriesByName("first-contentful-paint")[0];
      return paint && [paint.startTime - navigation.responseEnd, paint.startTime].map(Math.round);
    });
    console.log(`the loading sign was painted ${painted?.[0]} ms after the page was in, ` +
                `${painted?.[1]} ms after the navigation (Slow 3G)`);
  }

  // The program's first screen takes the place of the sign, which stood at
  // `signBox`: only its size differs.
  async function checkScreenReplacesSign(page, signBox) {
    await waitForScreen(page, (rows) => rows.some((l) => l.trim() !== ""), "the program's first screen", 60000);
    await waitInPage(page, () => !document.documentElement.dataset.loading, "the sign gone", undefined, 60000);
    const after = await page.evaluate(() => {
      const box = document.getElementById("text-screen").getBoundingClientRect();
      return {
        sign: getComputedStyle(document.getElementById("loading")).display,
        screen: getComputedStyle(document.getElementById("text-screen")).opacity,
        box: { left: box.left, top: box.top },
      };
    });
    assert.deepEqual([after.sign, after.screen], ["none", "1"]);
    assert.ok(Math.abs(after.box.left - signBox.left) < 1 && Math.abs(after.box.top - signBox.top) < 1,
              `the screen at (${after.box.left}, ${after.box.top}), the sign was at (${signBox.left}, ${
                signBox.top})`);
  }

  test("on a slow network the sign shows, counts the code's bytes, and gives way to the title screen", async () => {
    const wasm = readFileSync(join(site, "flintapp.wasm"));
    const code = heldBack("/flintapp.wasm", wasm);
    await withOwnOrigin(site, async ({ page, url, problems }) => {
      await page.emulateNetworkConditions(slow);
      await page.goto(`${url}?run=flintapp`, { waitUntil: "domcontentloaded" });
      const total = JSON.parse(readFileSync(join(site, "files.json"), "utf8")).files["flintapp.wasm"];
      assert.equal(total, wasm.length, "the list gives the code's size");
      const bytesShown = (text) =>
        waitInPage(page, (want) => document.getElementById("loading-bytes").textContent === want,
                   `the sign's count at ${text}`, text, 60000);

      // Asked for, and nothing of it in yet.
      await code.asked;
      await bytesShown(`0 KB of ${kb(total)}`);
      const signBox = await checkEmptySign(page, total);
      await logFirstPaint(page);

      // Half of it in: the count and the bar say so.
      code.send(wasm.length >> 1);
      await bytesShown(`${kb(wasm.length >> 1)} of ${kb(total)}`);
      assert.equal(await page.$eval("#loading-bar", (b) => b.value), wasm.length >> 1);

      // The rest: the program's first screen takes the sign's place.
      code.send(wasm.length);
      await checkScreenReplacesSign(page, signBox);
      await waitForScreen(page, showsMenu, "FLiNTAPP's menu", 60000);
      assert.deepEqual(problems, []);
    }, code.server);
  });

  test("code that cannot be fetched is said so where the sign was, and the sign goes", async () => {
    await withOwnOrigin(site, async ({ page, url }) => {
      await page.setRequestInterception(true);
      page.on("request", (r) =>
        r.url().endsWith(".wasm") ? r.respond({ status: 404, contentType: "text/plain", body: "gone" }) : r.continue());
      await page.goto(`${url}?run=stroller2`);
      await waitInPage(page, () => !document.getElementById("message").hidden, "a message");
      const seen = await page.evaluate(() => ({
        message: document.getElementById("message").textContent,
        loading: document.documentElement.dataset.loading ?? null,
        machine: getComputedStyle(document.getElementById("machine")).display,
      }));
      assert.match(seen.message, /STROLLER2|stroller2\.wasm/);
      assert.match(seen.message, /could not be fetched: 404/);
      assert.deepEqual([seen.loading, seen.machine], [null, "none"]);
    });
  });
});

// Both programs in the web page, in Debian's headless chromium: what a
// person sees on the text screen and the canvas, what a download gives,
// and that a program waiting for a key leaves the browser idle.
//
//   node tests/web/page_test.mjs [SITE_DIR]     (default: build-web)
//
// Exits 77 (skipped) when there is no chromium, no built site or no
// puppeteer-core (scripts/web-build installs it).
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { get } from "node:http";
import { tmpdir } from "node:os";
import { join, relative } from "node:path";
import { gunzipSync } from "node:zlib";
import { describe, test } from "node:test";

import {
  browserSuite,
  closeLeavingWork,
  inside,
  pollUntil,
  rectOf,
  showsMenu,
  toArtistForm,
  screenRows,
  textAt,
  toDialogueEnd,
  typeAnswer,
  waitForEnd,
  waitForEvent,
  waitForScreen,
  waitInPage,
} from "./browser.mjs";
import { composeFrame, decodePcx, findFigure } from "./pcx.mjs";

const suite = browserSuite();
const { repo, site } = suite;
const open = (program, prepare) => suite.open(program, prepare);

const pause = (ms) => new Promise((ok) => setTimeout(ok, ms));

// The colour each cell's character is drawn in on row y (1-based).
async function rowColours(page, y) {
  return page.$$eval(
    "#text-screen .xterm-rows > div",
    (rows, y) =>
      [...rows[y - 1].querySelectorAll("span")].flatMap((s) =>
        [...s.textContent].map(() => getComputedStyle(s).color),
      ),
    y,
  );
}

describe("FLiNTAPP", () => {
  // The answers that give tests/flintapp/fixtures/artist_full.APP (the same
  // keys the terminal tests type).
  const ARTIST_FULL = [
    "Zed Crane\r", "Ann Oak\r", "zc", "17\r", "804.555.1212\r", "804.555.3434\r", "Y",
    "The Cave 804.555.9999\r", "120\r", "open\r", "14.4 USR\r", "386DX/40\r", "Trident 512K\r",
    "Moe\r", "Larry\r", "Curly\r",
    "Dark Side\r", "Gate 2\r", "Rim\r", "3\r", "120\r", "1\r", "12\r", "2\r", "5\r", "10\r",
    "I draw fonts.\r", "I like blue.\r", "I shade well.\r", "I work fast.\r", "I stay late.\r",
    "New logos.\r", "Big packs.\r", "Good ideas.\r", "Free time.\r", "Loyalty.\r",
  ];
  const FIRST_PAGE = 19;  // answers on the artist's first page
  const YELLOW = "rgb(255, 255, 85)";
  // The colour the first character of `text` on row y is drawn in.
  const colourOf = async (page, y, text) => {
    const column = (await screenRows(page))[y - 1].indexOf(text);
    return column < 0 ? `no "${text}" on row ${y}` : (await rowColours(page, y))[column];
  };
  // Waits until the menu entry `text` on row y is highlighted, or not.
  const waitForHighlight = (page, y, text, on = true) =>
    pollUntil(() => colourOf(page, y, text), (c) => (c === YELLOW) === on,
              (c) => `never ${on ? "highlighted" : "not highlighted"}: "${text}" on row ${y} in 20 s; ` +
                `the last seen: drawn in ${c}`);

  // Keeps, in the page, what the text screen showed whenever the page
  // offered a file.
  const recordScreenWhenOffered = (p) => p.evaluateOnNewDocument(() => {
    window.screenWhenOffered = [];
    addEventListener("DOMContentLoaded", () => new MutationObserver(() => {
      const rows = document.querySelectorAll("#text-screen .xterm-rows > div");
      window.screenWhenOffered.push([...rows].map((r) => r.textContent).join("\n"));
    }).observe(document.querySelector("#files ul"), { childList: true }));
  });

  // Downloads go into `downloads`; `finished` resolves when one has.
  async function allowDownloads(downloads) {
    const cdp = await suite.browser.target().createCDPSession();
    await cdp.send("Browser.setDownloadBehavior", {
      behavior: "allow",
      downloadPath: downloads,
      eventsEnabled: true,
    });
    const finished = new Promise((ok) =>
      cdp.on("Browser.downloadProgress", (e) => e.state === "completed" && ok()),
    );
    return { finished };
  }

  // The title's first line, centred on row 11, in the VGA's font.
  async function checkTitle(page) {
    await waitForScreen(page, (r) => textAt(r, 38, 11, 5) === "FLiNT", "FLiNT on row 11");
    const font = await page.evaluate(() =>
      [...document.fonts].filter((f) => f.family.replace(/"/g, "") === "Px IBM VGA9").map((f) => f.status));
    assert.deepEqual(font, ["loaded"], "the text screen's font was loaded");
  }

  // The menu, its first entry highlighted.
  async function checkMenuHighlight(page) {
    const rows = await waitForScreen(page, showsMenu, "the menu");
    const entryRow = (rows, text) => rows.findIndex((l) => l.includes(text)) + 1;
    const artist = entryRow(rows, "Apply as a FLiNT Artist");
    const site = entryRow(rows, "Apply as a FLiNT SiTE");
    // The first entry is highlighted; Down moves the highlight to the SiTE
    // entry and off the artist entry; Up moves it back.
    await waitForHighlight(page, artist, "Apply");
    await page.keyboard.press("ArrowDown");
    await waitForHighlight(page, site, "Apply");
    assert.notEqual(await colourOf(page, artist, "Apply"), YELLOW, "the artist entry is no longer highlighted");
    await page.keyboard.press("ArrowUp");
    await waitForHighlight(page, artist, "Apply");
    await waitForHighlight(page, site, "Apply", false);
  }

  async function fillArtistForm(page) {
    await toArtistForm(page);
    for (const a of ARTIST_FULL.slice(0, FIRST_PAGE)) await typeAnswer(page, a);
    await waitForScreen(page, (r) => textAt(r, 26, 1, 30) === "FLiNT Artist Application pg. 2",
                        "the second page");
    for (const a of ARTIST_FULL.slice(FIRST_PAGE)) await typeAnswer(page, a);
    const rows = await waitForScreen(page, (r) => textAt(r, 35, 25, 11) === "Press a Key",
                                     "the closing screen");
    assert.equal(textAt(rows, 19, 14, 44), "upload ZC-FLiNT.APP along with at least 2 of");
  }

  // The application file, downloaded once, as the Linux program writes it.
  async function checkDownload(page, finished, downloads) {
    await waitForEvent(finished, "a finished download");
    assert.deepEqual(readdirSync(downloads), ["zc-FLiNT.APP"]);
    const expected = readFileSync(join(repo, "tests", "flintapp", "fixtures", "artist_full.APP"));
    assert.ok(readFileSync(join(downloads, "zc-FLiNT.APP")).equals(expected),
              "the download holds the same bytes as the Linux program's file");
    const offered = await page.$$eval("#files a", (links) => links.map((a) => a.download));
    assert.deepEqual(offered, ["zc-FLiNT.APP"]);
    // Offered as soon as it was written: before the menu has faded in again.
    const shown = await page.evaluate(() => window.screenWhenOffered);
    assert.equal(shown.length, 1, "one file offered once");
    assert.ok(!shown[0].includes("Exit to DOS"), `offered before the menu is back; the screen then:\n${shown[0]}`);
  }

  async function toFarewell(page) {
    await waitForScreen(page, showsMenu, "the menu again");
    await page.keyboard.press("Escape");
    await waitForScreen(page, (r) => r.some((l) => l.includes("Greets N' Stuff: (Had to do it!)")),
                        "the farewell");
    await waitForEnd(page, 0);
  }

  test("title, menu, a whole artist questionnaire, its file as a download, farewell", async () => {
    const { page, problems } = await open("flintapp", recordScreenWhenOffered);
    const downloads = mkdtempSync(join(tmpdir(), "flint-downloads-"));
    try {
      const { finished } = await allowDownloads(downloads);
      await checkTitle(page);
      await checkMenuHighlight(page);
      await fillArtistForm(page);
      await page.keyboard.press("Space");
      await checkDownload(page, finished, downloads);
      await toFarewell(page);
      assert.deepEqual(problems, []);
    } finally {
      await page.close();
      rmSync(downloads, { recursive: true, force: true });
    }
  });

  test("waiting in the menu leaves the page's main thread idle", async () => {
    const { page } = await open("flintapp");
    try {
      const rows = await waitForScreen(page, showsMenu, "the menu");
      // The last entry fades in, then the first is highlighted and the menu
      // waits for a key.
      await waitForHighlight(page, rows.findIndex((l) => l.includes("Apply as a FLiNT Artist")) + 1, "Apply");
      const before = await page.metrics();
      const start = Date.now();
      await pause(5000);
      const after = await page.metrics();
      const wall = (Date.now() - start) / 1000;
      const share = (after.TaskDuration - before.TaskDuration) / wall;
      console.log(`main thread busy ${(share * 100).toFixed(3)}% of ${wall.toFixed(1)} s`);
      assert.ok(share < 0.01, `the page worked ${(share * 100).toFixed(2)}% of the time`);
    } finally {
      await page.close();
    }
  });
});

describe("STROLLER2", () => {
  const pictures = Object.fromEntries(
    ["ship", "b0"].map((n) => [n, decodePcx(readFileSync(join(site, "res", `${n}.res`)))]),
  );
  // The 320 x 200 canvas as RGBA, as the page shows it: copied onto a canvas
  // of the test's own (the page's may be drawn by a worker, and then has no
  // context of its own to read).
  const readCanvas = (page) =>
    page.$eval("#vga", (c) => {
      const copy = document.createElement("canvas");
      copy.width = 320;
      copy.height = 200;
      const context = copy.getContext("2d");
      context.drawImage(c, 0, 0);
      return Array.from(context.getImageData(0, 0, 320, 200).data);
    });
  const differences = (got, want) => {
    let n = 0;
    for (let i = 0; i < want.length; i++) if (got[i] !== want[i]) n++;
    return n;
  };
  const waitForFrame = (page, want, what, timeoutMs = 10000) =>
    pollUntil(async () => differences(await readCanvas(page), want), (diff) => diff === 0,
              (diff) => `the canvas never showed ${what}: ${diff} bytes differ`, timeoutMs);

  // Waits until the canvas shows b0 with a frame of the sheet for which
  // `wanted({ x, y, slot })` holds, and gives that figure; fails naming
  // `what` and where the figure last stood (or what the canvas showed).
  const b0Alone = composeFrame(pictures.b0, pictures.ship);
  async function waitForFigure(page, wanted, what, timeoutMs = 10000) {
    const look = async () => ({
      ...findFigure(await readCanvas(page), b0Alone, pictures.ship),
      shown: !(await page.$eval("#picture", (p) => p.hidden)),
    });
    const failure = (seen) => {
      const box = seen.box && `x ${seen.box.left}..${seen.box.right}, y ${seen.box.top}..${seen.box.bottom}`;
      const last = !seen.shown ? "the picture is no longer shown"
        : seen.figure ? `the figure at (${seen.figure.x}, ${seen.figure.y}), slot ${seen.figure.slot}`
        : !seen.differs ? "b0 without the figure"
        : `no figure on b0: ${seen.differs} pixels differ from it, in ${box}`;
      return `the canvas never showed ${what} in ${timeoutMs / 1000} s; the last frame: ${last}`;
    };
    return (await pollUntil(look, (seen) => seen.figure && wanted(seen.figure), failure, timeoutMs)).figure;
  }
  // Walking right: frames 6 and 5 of the sheet on row 10, one pixel a pass.
  const walkingRight = (f) => (f.slot === 5 || f.slot === 6) && f.y === 10 && f.x > 0;
  async function dialogue(page) {
    await waitForScreen(page, (r) => textAt(r, 20, 10, 29) === "Type number for input device:",
                        "the device question");
    await page.keyboard.press("1");
    await waitForScreen(page, (r) => textAt(r, 20, 10, 34) === "Type in the speed you wish to use:",
                        "the speed question");
    await page.keyboard.press("2");
    await waitForScreen(page, (r) => textAt(r, 20, 10, 28) === "Here are the movement keys :",
                        "the keys");
    assert.ok(await page.$eval("#picture", (p) => p.hidden), "no picture in text mode");
    await page.keyboard.press("Space");
  }

  // The canvas is drawn by a worker where the browser lets one own it, by
  // the page itself elsewhere: both draw the same frames.
  const PAINTERS = [
    { name: "a worker draws the canvas", prepare: null, handedOver: true },
    {
      name: "the page draws the canvas (a browser without OffscreenCanvas)",
      handedOver: false,
      prepare: (page) => page.evaluateOnNewDocument(() => {
        delete HTMLCanvasElement.prototype.transferControlToOffscreen;
      }),
    },
    {
      name: "the page draws the canvas (a site whose policy forbids workers)",
      handedOver: false,
      prepare: async (page) => {
        await page.setRequestInterception(true);
        page.on("request", async (request) => {
          if (request.resourceType() !== "document") return request.continue();
          const response = await fetch(request.url());
          return request.respond({
            status: response.status,
            contentType: "text/html",
            headers: { "Content-Security-Policy": "worker-src 'none'" },
            body: await response.text(),
          });
        });
      },
    },
  ];
  for (const painter of PAINTERS) {
    test(`dialogue, first frame, walking right, closing message; ${painter.name}`, async () => {
      const { page, problems } = await open("stroller2", painter.prepare);
      try {
        await dialogue(page);
        await waitInPage(page, () => !document.getElementById("picture").hidden, "the picture");
        // The first pass: b0 with the standing frame (slot 3) at (0, 10). No
        // frame is drawn before it is settled who draws them.
        const standing = composeFrame(pictures.b0, pictures.ship, 3, 0, 10);
        await waitForFrame(page, standing, "b0 with the standing figure at (0, 10)");
        // A canvas handed to a worker refuses the page a context of its own.
        const handedOver = await page.$eval("#vga", (c) => {
          try {
            c.getContext("2d");
            return false;
          } catch {
            return true;
          }
        });
        assert.equal(handedOver, painter.handedOver, "who draws the canvas");

        await page.keyboard.press("ArrowRight");
        // At normal speed the figure takes longer than the wait to cross the
        // scene, so any frame read back shows it somewhere in it.
        await waitForFigure(page, walkingRight, "the figure walking right from (0, 10)");

        await page.keyboard.press("Enter");
        const rows = await waitForScreen(
          page,
          (r) => textAt(r, 10, 10, 57) === "THANK YOU FOR TRYING OUT A MOONGRAIN SOFTWARE PRODUCTION!",
          "the closing message",
        );
        assert.match(textAt(rows, 10, 12, 60), /^\S.*\d{4}\s*$/, "a credit line with a year");
        assert.equal(await page.$eval("#picture", (p) => getComputedStyle(p).display), "none",
                     "the picture is gone in text mode");
        await waitForEnd(page, 0);
        assert.deepEqual(problems, []);
      } finally {
        await page.close();
      }
    });
  }

  test("with the mouse: a click takes the pointer, motion walks, the left button ends", async () => {
    // Where the window scrolled to while the picture showed.
    const { page, problems } = await open("stroller2", (p) => p.evaluateOnNewDocument(() => {
      window.scrolledUnderPicture = [];
      addEventListener("scroll", () => {
        if (document.getElementById("picture")?.hidden === false) window.scrolledUnderPicture.push(scrollY);
      });
    }));
    try {
      await waitForScreen(page, (r) => textAt(r, 20, 10, 29) === "Type number for input device:",
                          "the device question");
      await page.keyboard.press("2");
      await waitForScreen(page, (r) => textAt(r, 20, 10, 34) === "Type in the speed you wish to use:",
                          "the speed question");
      await page.keyboard.press("2");
      await waitForScreen(page, (r) => textAt(r, 20, 10, 38) === "The left button will exit the program!",
                          "the mouse help");
      await page.keyboard.press("Space");
      await waitInPage(page, () => !document.getElementById("mouse-hint").hidden, "the hint to click");
      await waitForFrame(page, composeFrame(pictures.b0, pictures.ship, 3, 0, 10), "the first frame");

      // Held, the pointer moves by what the test's mouse moves from the
      // click: the click and every move are at points the test chose, and
      // none depends on where the picture lies in the window meanwhile.
      const box = await (await page.$("#vga")).boundingBox();
      const [cx, cy] = [box.x + box.width / 2, box.y + box.height / 2];
      await page.mouse.click(cx, cy);
      await waitInPage(page, () => document.pointerLockElement?.id === "vga", "the pointer held");
      await waitInPage(page, () => document.getElementById("mouse-hint").hidden,
                       "no hint while the page holds the pointer");

      // One step straight right: no motion up or down, which would win over
      // right. The walk also shows that the click which took the pointer did
      // not end the demo. At normal speed the figure takes longer than the
      // wait to cross the scene, so any frame read back while it walks shows
      // it somewhere in it.
      await page.mouse.move(cx + 4, cy);
      await waitForFigure(page, walkingRight, "the figure walking right from (0, 10) after one move right");

      // The left button ends the walk: held until the closing message shows.
      await page.mouse.down();
      await waitForScreen(
        page,
        (r) => textAt(r, 10, 10, 57) === "THANK YOU FOR TRYING OUT A MOONGRAIN SOFTWARE PRODUCTION!",
        "the closing message",
      );
      await page.mouse.up();
      assert.equal(await page.evaluate(() => document.pointerLockElement), null, "the pointer is let go");
      // The Space that started the walk did not page the window down under it.
      assert.deepEqual(await page.evaluate(() => window.scrolledUnderPicture), [],
                       "the window did not scroll while the picture showed");
      assert.deepEqual(problems, []);
    } finally {
      await page.close();
    }
  });

  // A picture the server does not have is a file the demo cannot open.
  const MISSING = [
    {
      name: "without the sprite sheet the demo stops in text mode",
      file: "ship.res",
      check: async (page) => {
        // Where the last screen left the cursor, as the DOS program puts it.
        await waitForScreen(page, (r) => r.join("").includes("press any other keyCannot load PCX file."),
                            "the message");
        await waitForEnd(page, 1);
        assert.ok(await page.$eval("#picture", (p) => p.hidden), "no picture");
      },
    },
    {
      name: "a missing scene shows colour 0 and is named after the closing message",
      file: "b0.res",
      check: async (page) => {
        await waitInPage(page, () => !document.getElementById("picture").hidden, "the picture");
        const blank = { width: 320, height: 200, pixels: new Uint8Array(64000),
                        palette: pictures.b0.palette };
        await waitForFrame(page, composeFrame(blank, pictures.ship, 3, 0, 10),
                           "colour 0 with the standing figure");
        await page.keyboard.press("Enter");
        // No folder of the page's file system holds it: the one it looked in is named.
        const message = "stroller2: no folder has b0.res; looked in /home/web_user";
        const rows = await waitForScreen(page, (r) => r.some((l) => l.includes(message)),
                                         "the missing file named");
        const thanks = rows.findIndex((l) => l.includes("THANK YOU"));
        const named = rows.findIndex((l) => l.includes(message));
        assert.ok(thanks >= 0 && named > thanks, "named below the closing message");
        await waitForEnd(page, 0);
      },
    },
  ];
  for (const c of MISSING) {
    test(c.name, async () => {
      const { page } = await open("stroller2", async (p) => {
        await p.setRequestInterception(true);
        p.on("request", (r) =>
          r.url().endsWith(`/res/${c.file}`) ? r.respond({ status: 404, body: "" }) : r.continue(),
        );
      });
      try {
        await dialogue(page);
        await c.check(page);
      } finally {
        await page.close();
      }
    });
  }
});

test("a browser without WebAssembly gets a plain message", async () => {
  const { page } = await open("flintapp", (p) =>
    p.evaluateOnNewDocument(() => {
      delete globalThis.WebAssembly;
    }),
  );
  try {
    const message = await page.$eval("#message", (m) => (m.hidden ? "" : m.textContent));
    assert.match(message, /cannot run WebAssembly/);
    assert.equal(await page.$eval("#machine", (m) => getComputedStyle(m).display), "none",
                 "no empty screen");
  } finally {
    await page.close();
  }
});

test("a page opened from a file says it must be served, and how", async () => {
  const page = await suite.browser.newPage();
  try {
    await page.goto(`file://${join(site, "index.html")}?run=flintapp`);
    const message = await page.$eval("#message", (m) => (m.hidden ? "" : m.textContent));
    assert.match(message, /must come from a web server/);
    assert.match(message, /make web/);
    assert.equal(await page.$eval("#machine", (m) => getComputedStyle(m).display), "none");
  } finally {
    await page.close();
  }
});

describe("the site and its server", () => {
  const request = (path, headers) =>
    new Promise((ok, fail) => {
      get(`${suite.server.url}${path}`, { headers }, (response) => {
        const chunks = [];
        response.on("data", (c) => chunks.push(c));
        response.on("end", () => ok({ headers: response.headers, body: Buffer.concat(chunks) }));
      }).on("error", fail);
    });

  test("the server sends the gzip copy to a browser that asks for it, the file to one that does not", async () => {
    for (const path of ["flintapp.wasm", "xterm/xterm.js", "res/b0.res"]) {
      const file = readFileSync(join(site, path));
      const packed = await request(path, { "Accept-Encoding": "gzip" });
      assert.equal(packed.headers["content-encoding"], "gzip", path);
      assert.ok(packed.body.length < file.length, `${path} is smaller compressed`);
      assert.ok(gunzipSync(packed.body).equals(file), `${path} unpacks to the file`);
      const plain = await request(path, { "Accept-Encoding": "identity" });
      assert.equal(plain.headers["content-encoding"], undefined, path);
      assert.ok(plain.body.equals(file), path);
    }
    assert.equal((await request("flintapp.wasm", { "Accept-Encoding": "gzip" })).headers["content-type"],
                 "application/wasm");
  });

  test("a busy port is named in one line, with status 2", async () => {
    const port = new URL(suite.server.url).port;
    const second = spawn("python3", [join(repo, "web", "serve.py"), site, port]);
    let said = "";
    second.stderr.on("data", (d) => (said += d));
    second.stdout.on("data", (d) => (said += d));
    const status = await new Promise((ok) => second.on("exit", ok));
    assert.equal(status, 2);
    const lines = said.trimEnd().split("\n");
    assert.equal(lines.length, 1, said);
    assert.match(lines[0], new RegExp(`port ${port}\\b.*in use`));
  });

  // A visit to `program` until `ready` shows and the network is idle:
  // `note` hears each file fetched from the site and each link the page
  // has.
  async function visit(program, ready, note) {
    const page = await suite.browser.newPage();
    try {
      await page.setCacheEnabled(false);
      const asked = new Set();
      page.on("request", (r) => asked.add(r.url()));
      page.on("requestfailed", (r) => asked.delete(r.url()));
      page.on("requestfinished", (r) => {
        asked.delete(r.url());
        if (r.response()?.ok()) note(r.url());
      });
      await page.goto(`${suite.server.url}?run=${program}`);
      await waitForScreen(page, ready, `${program}'s first screen`);
      try {
        await page.waitForNetworkIdle({ idleTime: 300, timeout: 20000 });
      } catch {
        assert.fail(`${program}'s page kept fetching for 20 s; still asked for: ${[...asked].join(", ")}`);
      }
      for (const href of await page.$$eval("a[href]", (links) => links.map((a) => a.href))) {
        if (!href.includes("?")) note(href);
      }
      return program === "flintapp" ? await workerAndManifest(page, note) : [];
    } finally {
      await page.close();
    }
  }

  // The browser fetches the offline worker, which fetches what it keeps;
  // and the manifest, with the icons it names for a home screen. Gives the
  // paths the worker keeps.
  async function workerAndManifest(page, note) {
    const worker = await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.ready;
      const name = (await caches.keys()).find((k) => k.startsWith(`flint ${registration.scope} `));
      const kept = await (await caches.open(name)).keys();
      return { script: registration.active.scriptURL, kept: kept.map((r) => r.url) };
    });
    note(worker.script);
    const manifest = await (await page.createCDPSession()).send("Page.getAppManifest");
    assert.deepEqual(manifest.errors, [], "the manifest is read without errors");
    note(manifest.url);
    for (const icon of JSON.parse(manifest.data).icons) note(new URL(icon.src, manifest.url).href);
    return worker.kept.map((url) => new URL(url).pathname.slice(1));
  }

  // Every file in the site, by its path in it.
  function siteFiles() {
    const files = [];
    const walk = (dir) => {
      for (const name of readdirSync(dir)) {
        const path = join(dir, name);
        if (statSync(path).isDirectory()) walk(path);
        else files.push(relative(site, path));
      }
    };
    walk(site);
    return files;
  }

  test("the site holds what the page fetches and links to, and compressed copies of it, nothing else", async () => {
    const fetched = new Set();
    const kept = [];
    const note = (url) => {
      const u = new URL(url);
      if (u.origin === new URL(suite.server.url).origin) fetched.add(u.pathname.slice(1) || "index.html");
    };
    for (const [program, ready] of [
      ["flintapp", showsMenu],
      ["stroller2", (r) => textAt(r, 20, 10, 29) === "Type number for input device:"],
    ]) {
      kept.push(...(await visit(program, ready, note)));
    }
    const files = siteFiles();
    for (const p of ["res/b3.res", "stroller2.wasm", "fonts/COPYRIGHT", "xterm/LICENSE", "sw.js", "files.json",
                     "manifest.webmanifest", "icons/stroller2-192.png", "icons/stroller2-512.png"]) {
      assert.ok(fetched.has(p), `${p} was fetched or linked`);
    }
    // The worker keeps what a visitor fetches, all of it, but itself.
    assert.deepEqual(kept.sort(), [...fetched].filter((f) => f !== "sw.js").sort(),
                     "the offline worker keeps every file a visitor fetches");
    const copies = files.filter((f) => /\.(gz|br)$/.test(f));
    const others = files.filter((f) => !/\.(gz|br)$/.test(f));
    assert.deepEqual(others.sort(), [...fetched].sort(), "every file in the site is one a visitor fetches");
    for (const copy of copies) {
      assert.ok(fetched.has(copy.replace(/\.(gz|br)$/, "")), `${copy} is a copy of a fetched file`);
    }
    for (const f of others.filter((f) => /\.(js|wasm|css|html|ttf|res|json|webmanifest)$/.test(f))) {
      if (statSync(join(site, f)).size > 1024) assert.ok(copies.includes(`${f}.gz`), `${f} has a gzip copy`);
    }
  });
});

describe("fitting the window", () => {
  // The cells of the text screen, its place, and what else decides how the
  // cells are drawn: the terminal's scale and font, the window's scroll,
  // the sign and the notice over it.
  const readCells = (page) =>
    page.$$eval("#text-screen .xterm-rows > div", (divs) => ({
      box: (({ x, y, width, height }) => ({ x, y, width, height }))(
        document.querySelector("#text-screen .xterm-screen").getBoundingClientRect()),
      drawn: [document.querySelector("#text-screen .xterm").style.transform,
              getComputedStyle(document.querySelector("#text-screen .xterm-rows")).fontSize,
              scrollX, scrollY, document.documentElement.dataset.loading ?? "",
              document.getElementById("machine").dataset.keys],
      rows: divs.map((r) => r.textContent.replace(/\u00a0/g, " ").padEnd(80, " ")),
      colours: divs.map((r) =>
        [...r.querySelectorAll("span")].flatMap((s) => [...s.textContent].map(() => getComputedStyle(s).color))),
    }));

  // The menu fades in after its text is there, and the page may fit the
  // screen again meanwhile: the cells and the screen's place are read
  // before and after the screenshot, and only a screenshot between two
  // equal readings is looked at.
  async function steadyScreenshot(page) {
    for (const until = Date.now() + 15000; ;) {
      const before = await readCells(page);
      const png = await page.screenshot({ clip: before.box, encoding: "base64" });
      const after = await readCells(page);
      if (JSON.stringify(before) === JSON.stringify(after)) {
        return { png, before, rows: after.rows, colours: after.colours };
      }
      if (Date.now() > until) assert.fail(`the text screen kept changing for 15 s:\n${after.rows.join("\n")}`);
      await new Promise((ok) => setTimeout(ok, 100));
    }
  }

  // In the page: the screenshot's pixels that are not VGA colours, and the
  // seam pixels between neighbouring full-block cells of one colour.
  async function pixelsInPage(png, rows, colours) {
    const VGA = ["000000", "0000aa", "00aa00", "00aaaa", "aa0000", "aa00aa", "aa5500", "aaaaaa",
                 "555555", "5555ff", "55ff55", "55ffff", "ff5555", "ff55ff", "ffff55", "ffffff"];
    const img = new Image();
    img.src = `data:image/png;base64,${png}`;
    await img.decode();
    const canvas = new OffscreenCanvas(img.width, img.height);
    const context = canvas.getContext("2d");
    context.drawImage(img, 0, 0);
    const d = context.getImageData(0, 0, img.width, img.height).data;
    const hex = (i) => [d[i], d[i + 1], d[i + 2]].map((v) => v.toString(16).padStart(2, "0")).join("");
    let blurred = 0;
    for (let i = 0; i < d.length; i += 4) if (!VGA.includes(hex(i))) blurred++;
    const [cw, ch] = [img.width / 80, img.height / 25];
    const rgb = (css) => css.match(/\d+/g).slice(0, 3).map((v) => Number(v).toString(16).padStart(2, "0")).join("");
    let pairs = 0;
    let seams = 0;
    let first = "";
    const block = (x, y) => rows[y][x] === "\u2588";
    for (let y = 0; y < 25; y++) {
      for (let x = 0; x < 80; x++) {
        if (!block(x, y)) continue;
        for (const [nx, ny] of [[x + 1, y], [x, y + 1]]) {
          if (nx >= 80 || ny >= 25 || !block(nx, ny) || colours[y][x] !== colours[ny][nx]) continue;
          pairs++;
          const want = rgb(colours[y][x]);
          // Both cells whole, with the border between them.
          for (let py = Math.round(y * ch); py < Math.round((ny + 1) * ch); py++)
            for (let px = Math.round(x * cw); px < Math.round((nx + 1) * cw); px++)
              if (hex((py * img.width + px) * 4) !== want && seams++ === 0)
                first = `cells (${x}, ${y}) and (${nx}, ${ny}), ${want}, have ${hex((py * img.width + px) * 4)} at (${px}, ${py})`;
        }
      }
    }
    return { width: img.width, blurred, pairs, seams, first };
  }

  // The text screen as the browser drew it, in device pixels: how many of
  // them are not VGA colours (blur), and how many seam pixels lie between
  // neighbouring full-block cells of one colour (and how many such pairs
  // there were to look at).
  async function textScreenPixels(page) {
    const shot = await steadyScreenshot(page);
    const pixels = await page.evaluate(pixelsInPage, shot.png, shot.rows, shot.colours);
    // A screen that fails is kept, with what the page said of it.
    if (pixels.blurred || pixels.seams) {
      const kept = join(tmpdir(), `flint-text-screen-${process.pid}-${Date.now()}.png`);
      writeFileSync(kept, Buffer.from(shot.png, "base64"));
      pixels.first += `; the screenshot is ${kept}, taken with ${JSON.stringify(shot.before.drawn)} at ${
        JSON.stringify(shot.before.box)}`;
    }
    return pixels;
  }

  // A busy machine's headless browser now and then hands over a frame
  // whose layers are not all drawn yet (black where the terminal is): a
  // screen that fails is looked at again after two frames, and a fault of
  // the page's own fails every look.
  async function crispestOf(page, looks = 3) {
    let pixels;
    for (let look = 0; look < looks; look++) {
      if (look) await page.evaluate(() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok))));
      pixels = await textScreenPixels(page);
      if (!pixels.blurred && !pixels.seams) break;
      console.log(`look ${look + 1} of the text screen: ${pixels.blurred} blurred, ${pixels.seams} seam pixels; ${
        pixels.first}`);
    }
    return pixels;
  }

  const VIEWPORTS = [
    { width: 1366, height: 768, crisp: [1, 1.25, 2] },
    { width: 1280, height: 720, crisp: [1, 1.25, 2] },
    // 720 device pixels are not there at 1 and 1.25: small but whole.
    { width: 390, height: 844, crisp: [2] },
  ];

  for (const view of VIEWPORTS) {
    for (const scale of [1, 1.25, 2]) {
      test(`${view.width}x${view.height} at ${scale * 100}%: the whole logo screen, crisp, then the whole picture`, async () => {
        const { page, problems } = await open("flintapp", (p) =>
          p.setViewport({ width: view.width, height: view.height, deviceScaleFactor: scale }));
        try {
          await waitForScreen(page, showsMenu, "the menu", 30000);
          const r = await rectOf(page, "#text-screen .xterm-screen");
          assert.ok(inside(r, view), `the text screen ${JSON.stringify(r)} is inside the window`);
          assert.ok(r.width > view.width / 2, "and fills it across");
          const pixels = await crispestOf(page);
          if (view.crisp.includes(scale)) {
            assert.equal(pixels.width % 720, 0, "whole device pixels per font pixel");
            assert.equal(pixels.blurred, 0, "only VGA colours on the text screen");
            assert.ok(pixels.pairs > 50, `the logo has block cells side by side (${pixels.pairs})`);
            assert.equal(pixels.seams, 0, `no seams between block cells; the first: ${pixels.first}`);
          }
          assert.deepEqual(problems, []);
        } finally {
          await page.close();
        }

        const walk = await open("stroller2", (p) =>
          p.setViewport({ width: view.width, height: view.height, deviceScaleFactor: scale }));
        try {
          await toDialogueEnd(walk.page, "1");
          await walk.page.keyboard.press("Space");
          await waitInPage(walk.page, () => !document.getElementById("picture").hidden, "the picture");
          const r = await rectOf(walk.page, "#vga");
          assert.ok(inside(r, view), `the picture ${JSON.stringify(r)} is inside the window`);
          assert.ok(Math.abs(r.width / r.height - 4 / 3) < 0.02, "4:3");
          assert.equal(await walk.page.$eval("#text-screen", (t) => getComputedStyle(t).display), "none",
                       "the dialogue is not shown beside the picture");
          await walk.page.keyboard.press("Enter");
          await waitForScreen(walk.page, (rows) => rows.some((l) => l.includes("THANK YOU")), "the closing message");
          // The text screen comes back in the picture's place and is fitted
          // again: the state waited for is its rectangle inside the window.
          const screenInside = ({ width, height }) => {
            const r = document.querySelector("#text-screen .xterm-screen")?.getBoundingClientRect();
            return !!r && r.width > 0 && r.x >= 0 && r.y >= 0 && r.x + r.width <= width + 0.01 &&
                   r.y + r.height <= height + 0.01;
          };
          try {
            await walk.page.waitForFunction(screenInside, { timeout: 5000, polling: 50 },
                                            { width: view.width, height: view.height });
          } catch {
            assert.fail(`the closing message's screen is not inside the window: ${
              JSON.stringify(await rectOf(walk.page, "#text-screen .xterm-screen"))}`);
          }
        } finally {
          await walk.page.close();
        }
      });
    }
  }
});

describe("on a modern phone", () => {
  // More than two device pixels per CSS pixel: the screen fills the width
  // (the body's margins aside), its font pixels uneven but too small to see.
  for (const scale of [2.625, 3]) {
    test(`390x844 at ${scale * 100}%: the screen and the picture take the width; the key strip's Backspace corrects`, async () => {
      const view = { width: 390, height: 844, deviceScaleFactor: scale, hasTouch: true, isMobile: true };
      const { page, problems } = await open("flintapp", (p) => p.setViewport(view));
      const wide = (r) => r.width >= 0.9 * view.width && r.x >= 0 && r.x + r.width <= view.width + 0.01;
      try {
        await waitForScreen(page, showsMenu, "the menu", 30000);
        const screen = await page.$eval("#text-screen .xterm-screen", (e) => e.getBoundingClientRect().toJSON());
        assert.ok(wide(screen), `the text screen ${JSON.stringify(screen)} spans 90% of the width`);
        await toArtistForm(page);
        await page.keyboard.type("Zex");
        await waitForScreen(page, (r) => r.some((l) => l.includes("Zex")), "the typo");
        await page.tap('#touch-keys button[aria-label="Backspace"]');
        await page.keyboard.type("d Crane");
        await waitForScreen(page, (r) => r.some((l) => l.includes("Zed Crane")), "the corrected name");
        assert.deepEqual(problems, []);
      } finally {
        await closeLeavingWork(page);
      }

      const walk = await open("stroller2", (p) => p.setViewport(view));
      try {
        await toDialogueEnd(walk.page, "1");
        await walk.page.keyboard.press("Space");
        await waitInPage(walk.page, () => !document.getElementById("picture").hidden, "the picture");
        const picture = await walk.page.$eval("#vga", (e) => e.getBoundingClientRect().toJSON());
        assert.ok(wide(picture), `the picture ${JSON.stringify(picture)} spans 90% of the width`);
        assert.deepEqual(walk.problems, []);
      } finally {
        await walk.page.close();
      }
    });
  }
});

describe("starting and keeping work", () => {
  test("the dialogue shows while the pictures are held back; the walk starts once they come", async () => {
    const held = [];
    const { page, problems } = await open("stroller2", async (p) => {
      await p.setRequestInterception(true);
      p.on("request", (r) => (r.url().includes("/res/") ? held.push(r) : r.continue()));
    });
    try {
      await toDialogueEnd(page, "1");
      assert.equal(held.length, 5, "all five pictures were asked for and none answered");
      await page.keyboard.press("Space");
      // The walk waits for its pictures: still text, no picture.
      await waitForScreen(page, (r) => r.some((l) => l.includes("movement keys")), "the keys still");
      assert.ok(await page.$eval("#picture", (p) => p.hidden), "no picture before the pictures are in");
      for (const r of held) r.continue();
      await waitInPage(page, () => !document.getElementById("picture").hidden, "the picture");
      assert.deepEqual(problems, []);
    } finally {
      await page.close();
    }
  });

  test("leaving during a questionnaire asks first; a click on the heading gives the keys back", async () => {
    const { page, problems } = await open("flintapp");
    try {
      await waitForScreen(page, showsMenu, "the menu");
      await toArtistForm(page);
      await page.keyboard.type("Zed");
      await waitForScreen(page, (r) => r.some((l) => l.includes("Zed")), "the typed name");

      const asked = new Promise((ok) =>
        page.once("dialog", async (d) => {
          ok(d.type());
          await d.dismiss();
        }));
      await page.close({ runBeforeUnload: true });
      assert.equal(await asked, "beforeunload");
      assert.ok(!page.isClosed(), "staying keeps the page");

      // The keys go elsewhere: the page says so, and a click gives them back.
      await page.evaluate(() => document.activeElement.blur());
      await waitInPage(page, () => document.getElementById("machine").dataset.keys === "away", "keys away");
      assert.ok(await page.$eval("#keys-away", (b) => getComputedStyle(b).display !== "none"),
                "a plain notice that the program does not have the keys");
      await page.click("h1");
      await waitInPage(page, () => document.getElementById("machine").dataset.keys === "program", "keys back");
      await page.keyboard.type(" Crane");
      await waitForScreen(page, (r) => r.some((l) => l.includes("Zed Crane")), "the rest of the name");
      assert.deepEqual(problems, []);
    } finally {
      await closeLeavingWork(page);
    }
  });

  test("a refused pointer lock tells what to do, and the next click takes the pointer", async () => {
    const { page, problems } = await open("stroller2", (p) =>
      // The browser's refusal after the user let go, as Chromium gives it.
      p.evaluateOnNewDocument(() => {
        const take = HTMLCanvasElement.prototype.requestPointerLock;
        let refused = false;
        HTMLCanvasElement.prototype.requestPointerLock = function (...args) {
          if (refused) return take.apply(this, args);
          refused = true;
          return Promise.reject(new DOMException(
            "Pointer lock cannot be acquired immediately after the user has exited the lock.", "SecurityError"));
        };
      }));
    try {
      await toDialogueEnd(page, "2");
      await page.keyboard.press("Space");
      await waitInPage(page, () => !document.getElementById("mouse-hint").hidden, "the hint to click");
      await waitInPage(page, () => !document.getElementById("picture-help").hidden, "the help");
      assert.equal(await page.$eval("#help-mouse", (h) => h.hidden), false, "the help is the mouse's");
      assert.equal(await page.$eval("#help-keys", (h) => h.hidden), true, "not the keys'");
      await page.click("#vga");
      await waitInPage(page, () => /wait a moment, then click/.test(document.getElementById("mouse-hint").textContent),
                       "the hint to wait");
      assert.equal(await page.$eval("#mouse-hint", (h) => h.hidden), false);
      await page.click("#vga");
      await waitInPage(page, () => document.pointerLockElement?.id === "vga", "the pointer held");
      await waitInPage(page, () => document.getElementById("mouse-hint").hidden, "no hint once the pointer is held");
      assert.deepEqual(problems, []);
    } finally {
      await page.close();
    }
  });

  test("on a touch screen the key strip answers the dialogue and walks", async () => {
    const { page, problems } = await open("stroller2", (p) =>
      p.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, hasTouch: true, isMobile: true }));
    try {
      await waitForScreen(page, (r) => textAt(r, 20, 10, 29) === "Type number for input device:", "the question");
      await waitInPage(page, () => !document.getElementById("touch-keys").hidden, "the key strip");
      const key = (name) => page.$(`#touch-keys button[aria-label="${name}"]`);
      await (await key("1")).tap();
      await waitForScreen(page, (r) => textAt(r, 20, 10, 34) === "Type in the speed you wish to use:", "speed");
      await (await key("2")).tap();
      await waitForScreen(page, (r) => r.some((l) => l.includes("movement keys")), "the keys");
      await (await key("Space")).tap();
      await waitInPage(page, () => !document.getElementById("picture").hidden, "the picture");
      await waitInPage(page, () => !document.getElementById("picture-help").hidden, "the help");
      assert.equal(await page.$eval("#help-keys", (h) => h.hidden), false, "the help is the keys'");
      assert.equal(await page.$eval("#help-mouse", (h) => h.hidden), true, "not the mouse's");
      await (await key("Enter")).tap();
      await waitForScreen(page, (r) => r.some((l) => l.includes("THANK YOU")), "the closing message");
      assert.deepEqual(problems, []);
    } finally {
      await page.close();
    }
  });
});

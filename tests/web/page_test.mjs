// Both programs in the web page, in Debian's headless chromium: what a
// person sees on the text screen and the canvas, what a download gives,
// and that a program waiting for a key leaves the browser idle.
//
//   node tests/web/page_test.mjs [SITE_DIR]     (default: build-web)
//
// Exits 77 (skipped) when there is no chromium, no built site or no
// puppeteer-core (scripts/web-build installs it).
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";

import {
  SKIP,
  findChromium,
  launch,
  loadPuppeteer,
  screenRows,
  serve,
  textAt,
  waitForScreen,
} from "./browser.mjs";
import { composeFrame, decodePcx } from "./pcx.mjs";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "..", "..");
// An empty argument: this build tree tests no site (a sanitizer tree).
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

let server;
let browser;
before(async () => {
  server = await serve(site);
  browser = await launch(puppeteer, chromium);
});
after(async () => {
  await browser?.close();
  server?.close();
});

const pause = (ms) => new Promise((ok) => setTimeout(ok, ms));

async function open(program, prepare) {
  const page = await browser.newPage();
  const problems = [];
  page.on("pageerror", (e) => problems.push(String(e)));
  if (prepare) await prepare(page);
  await page.goto(`${server.url}?run=${program}`);
  return { page, problems };
}

// Types an answer as a person would: its characters, and Enter for "\r".
async function typeAnswer(page, answer) {
  const text = answer.endsWith("\r") ? answer.slice(0, -1) : answer;
  if (text) await page.keyboard.type(text);
  if (answer.endsWith("\r")) await page.keyboard.press("Enter");
}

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

  test("title, menu, a whole artist questionnaire, its file as a download, farewell", async () => {
    const { page, problems } = await open("flintapp");
    const downloads = mkdtempSync(join(tmpdir(), "flint-downloads-"));
    try {
      const cdp = await browser.target().createCDPSession();
      await cdp.send("Browser.setDownloadBehavior", {
        behavior: "allow",
        downloadPath: downloads,
        eventsEnabled: true,
      });
      const finished = new Promise((ok) =>
        cdp.on("Browser.downloadProgress", (e) => e.state === "completed" && ok()),
      );

      // The title's first line, centred on row 11, in the VGA's font.
      await waitForScreen(page, (r) => textAt(r, 38, 11, 5) === "FLiNT", "FLiNT on row 11");
      const font = await page.evaluate(() =>
        [...document.fonts].filter((f) => f.family.replace(/"/g, "") === "Px IBM VGA9").map((f) => f.status));
      assert.deepEqual(font, ["loaded"], "the text screen's font was loaded");
      // The menu, its first entry highlighted.
      let rows = await waitForScreen(page, (r) => r.some((l) => l.includes("Exit to DOS")), "the menu");
      const entryRow = (rows, text) => rows.findIndex((l) => l.includes(text)) + 1;
      const artist = entryRow(rows, "Apply as a FLiNT Artist");
      const site = entryRow(rows, "Apply as a FLiNT SiTE");
      const column = (rows, y, text) => rows[y - 1].indexOf(text);
      const highlighted = async (y, text) =>
        (await rowColours(page, y))[column(await screenRows(page), y, text)] === YELLOW;
      const until = Date.now() + 20000;
      while (!(await highlighted(artist, "Apply")) && Date.now() < until) await pause(25);
      assert.ok(await highlighted(artist, "Apply"), "the first entry is highlighted");

      await page.keyboard.press("ArrowDown");
      while (!(await highlighted(site, "Apply")) && Date.now() < until) await pause(25);
      assert.ok(await highlighted(site, "Apply"), "Down moves the highlight to the SiTE entry");
      assert.ok(!(await highlighted(artist, "Apply")), "and off the artist entry");
      await page.keyboard.press("ArrowUp");
      while (!(await highlighted(artist, "Apply")) && Date.now() < until) await pause(25);
      assert.ok(await highlighted(artist, "Apply"), "Up moves it back");

      await page.keyboard.press("Enter");
      await waitForScreen(page, (r) => r.some((l) => l.includes("Thank you for showing an interest")),
                          "the artist introduction");
      await page.keyboard.press("Space");
      await waitForScreen(page, (r) => textAt(r, 29, 1, 24) === "FLiNT Artist Application",
                          "the artist form");
      for (const a of ARTIST_FULL.slice(0, FIRST_PAGE)) await typeAnswer(page, a);
      await waitForScreen(page, (r) => textAt(r, 26, 1, 30) === "FLiNT Artist Application pg. 2",
                          "the second page");
      for (const a of ARTIST_FULL.slice(FIRST_PAGE)) await typeAnswer(page, a);
      rows = await waitForScreen(page, (r) => textAt(r, 35, 25, 11) === "Press a Key",
                                 "the closing screen");
      assert.equal(textAt(rows, 19, 14, 44), "upload ZC-FLiNT.APP along with at least 2 of");

      await page.keyboard.press("Space");
      await finished;
      assert.deepEqual(readdirSync(downloads), ["zc-FLiNT.APP"]);
      const expected = readFileSync(join(repo, "tests", "flintapp", "fixtures", "artist_full.APP"));
      assert.ok(readFileSync(join(downloads, "zc-FLiNT.APP")).equals(expected),
                "the download holds the same bytes as the Linux program's file");
      const offered = await page.$$eval("#files a", (links) => links.map((a) => a.download));
      assert.deepEqual(offered, ["zc-FLiNT.APP"]);

      await waitForScreen(page, (r) => r.some((l) => l.includes("Exit to DOS")), "the menu again");
      await page.keyboard.press("Escape");
      await waitForScreen(page, (r) => r.some((l) => l.includes("Greets N' Stuff: (Had to do it!)")),
                          "the farewell");
      await page.waitForFunction(() => document.documentElement.dataset.ended === "0");
      assert.deepEqual(problems, []);
    } finally {
      await page.close();
      rmSync(downloads, { recursive: true, force: true });
    }
  });

  test("waiting in the menu leaves the page's main thread idle", async () => {
    const { page } = await open("flintapp");
    try {
      await waitForScreen(page, (r) => r.some((l) => l.includes("Exit to DOS")), "the menu");
      // The last entry fades in before the menu waits.
      await pause(1000);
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
  // The 320 x 200 canvas as RGBA, read back from the page.
  const readCanvas = (page) =>
    page.$eval("#vga", (c) => Array.from(c.getContext("2d").getImageData(0, 0, 320, 200).data));
  const differences = (got, want) => {
    let n = 0;
    for (let i = 0; i < want.length; i++) if (got[i] !== want[i]) n++;
    return n;
  };
  async function waitForFrame(page, want, what, timeoutMs = 10000) {
    const until = Date.now() + timeoutMs;
    let diff = -1;
    while (Date.now() < until) {
      diff = differences(await readCanvas(page), want);
      if (diff === 0) return;
      await pause(25);
    }
    throw new Error(`the canvas never showed ${what}: ${diff} bytes differ`);
  }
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

  test("dialogue, first frame, walking right, closing message", async () => {
    const { page, problems } = await open("stroller2");
    try {
      await dialogue(page);
      await page.waitForSelector("#picture:not([hidden])");
      // The first pass: b0 with the standing frame (slot 3) at (0, 10).
      const standing = composeFrame(pictures.b0, pictures.ship, 3, 0, 10);
      await waitForFrame(page, standing, "b0 with the standing figure at (0, 10)");

      await page.keyboard.press("ArrowRight");
      // Walking right: frames 6 and 5 of the sheet, one pixel a pass.
      const until = Date.now() + 10000;
      let found = null;
      while (!found && Date.now() < until) {
        const got = await readCanvas(page);
        for (let x = 1; x <= 120 && !found; x++)
          for (const slot of [5, 6])
            if (differences(got, composeFrame(pictures.b0, pictures.ship, slot, x, 10)) === 0)
              found = { x, slot };
      }
      assert.ok(found, "the figure walks right from column 0");

      await page.keyboard.press("Enter");
      const rows = await waitForScreen(
        page,
        (r) => textAt(r, 10, 10, 57) === "THANK YOU FOR TRYING OUT A MOONGRAIN SOFTWARE PRODUCTION!",
        "the closing message",
      );
      assert.match(textAt(rows, 10, 12, 60), /^\S.*\d{4}\s*$/, "a credit line with a year");
      assert.equal(await page.$eval("#picture", (p) => getComputedStyle(p).display), "none",
                   "the picture is gone in text mode");
      await page.waitForFunction(() => document.documentElement.dataset.ended === "0");
      assert.deepEqual(problems, []);
    } finally {
      await page.close();
    }
  });

  test("with the mouse: a click takes the pointer, motion walks, the left button ends", async () => {
    const { page, problems } = await open("stroller2");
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
      await page.waitForSelector("#mouse-hint:not([hidden])");
      await waitForFrame(page, composeFrame(pictures.b0, pictures.ship, 3, 0, 10), "the first frame");

      await page.click("#vga");
      await page.waitForFunction(() => document.pointerLockElement?.id === "vga");
      await page.waitForSelector("#mouse-hint[hidden]");  // no hint while the page holds it
      await pause(300);
      assert.equal(await page.$eval("#picture", (p) => getComputedStyle(p).display), "flex",
                   "the click that took the pointer did not end the demo");

      // Straight right from where the click left the pointer: no motion up or
      // down, which would win over right.
      const box = await (await page.$("#vga")).boundingBox();
      const [cx, cy] = [box.x + box.width / 2, box.y + box.height / 2];
      const until = Date.now() + 10000;
      let found = null;
      for (let x = cx + 4; !found && Date.now() < until; x += 4) {
        await page.mouse.move(x, cy);
        const got = await readCanvas(page);
        for (let at = 1; at <= 120 && !found; at++)
          for (const slot of [5, 6])
            if (differences(got, composeFrame(pictures.b0, pictures.ship, slot, at, 10)) === 0)
              found = { at, slot };
      }
      assert.ok(found, "moving the mouse right walks the figure right");

      await page.mouse.down();
      await pause(200);
      await page.mouse.up();
      await waitForScreen(
        page,
        (r) => textAt(r, 10, 10, 57) === "THANK YOU FOR TRYING OUT A MOONGRAIN SOFTWARE PRODUCTION!",
        "the closing message",
      );
      assert.equal(await page.evaluate(() => document.pointerLockElement), null, "the pointer is let go");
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
        await page.waitForFunction(() => document.documentElement.dataset.ended === "1");
        assert.ok(await page.$eval("#picture", (p) => p.hidden), "no picture");
      },
    },
    {
      name: "a missing scene shows colour 0 and is named after the closing message",
      file: "b0.res",
      check: async (page) => {
        await page.waitForSelector("#picture:not([hidden])");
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
        await page.waitForFunction(() => document.documentElement.dataset.ended === "0");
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

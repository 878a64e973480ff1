// The keys in the web page, in Debian's headless chromium: a key the
// program takes never moves the page, and a visitor with only a keyboard
// can leave the program's screen for the page's links and come back.
//
//   node tests/web/keyboard_test.mjs [SITE_DIR]     (default: build-web)
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import {
  browserSuite,
  inside,
  rectOf,
  showsMenu,
  textAt,
  toDialogueEnd,
  waitForScreen,
  waitInPage,
} from "./browser.mjs";

const suite = browserSuite();

// Where the window scrolled to, from the page's first line on.
const recordScrolls = (page) =>
  page.evaluateOnNewDocument(() => {
    window.scrolls = [];
    addEventListener("scroll", () => window.scrolls.push(scrollY));
  });

// What has the focus: its id, or its tag and the nearest id around it.
const focused = (page) =>
  page.evaluate(() => {
    const e = document.activeElement;
    if (!e) return "nothing";
    if (e.id) return `#${e.id}`;
    const around = e.parentElement?.closest("[id], header, footer");
    const where = !around ? "" : around.id ? ` in #${around.id}` : ` in ${around.tagName.toLowerCase()}`;
    return `${e.tagName.toLowerCase()}${where}${e.href ? ` ${e.getAttribute("href")}` : ""}`;
  });

describe("a key the program takes never moves the page", () => {
  // The page is taller than the window here (the help and the footer lie
  // below the picture): Space would page it down.
  const view = { width: 1920, height: 1080 };
  for (const scale of [1, 1.25, 1.5, 2]) {
    test(`${view.width}x${view.height} at ${scale * 100}%: 1, 2, Space start the walk with the page where it was`, async () => {
      const { page, problems } = await suite.open("stroller2", async (p) => {
        await p.setViewport({ ...view, deviceScaleFactor: scale });
        await recordScrolls(p);
      });
      try {
        await toDialogueEnd(page, "1");
        await page.keyboard.press("Space");
        await waitInPage(page, () => !document.getElementById("picture").hidden, "the picture");
        assert.ok(await page.evaluate(() => document.documentElement.scrollHeight > innerHeight),
                  "the page is taller than the window");
        const picture = await rectOf(page, "#vga");
        assert.ok(inside(picture, view), `the picture ${JSON.stringify(picture)} is whole in the window`);
        // Space and the page keys on the picture are the walk's too.
        for (const key of ["Space", "PageDown", "End", "ArrowDown"]) await page.keyboard.press(key);
        // The closing message comes many frames after any scroll those keys
        // could have started.
        await page.keyboard.press("Enter");
        await waitForScreen(page, (r) => r.some((l) => l.includes("THANK YOU")), "the closing message");
        assert.deepEqual(await page.evaluate(() => window.scrolls), [], "the page never scrolled");
        assert.equal(await page.evaluate(() => scrollY), 0);
        assert.deepEqual(problems, []);
      } finally {
        await page.close();
      }
    });
  }
});

describe("the keyboard alone", () => {
  test("FLiNTAPP: Tab reaches the program, F6 hands the keys to the page, Tab goes on to the footer, a click gives them back", async () => {
    const { page, problems } = await suite.open("flintapp");
    try {
      await waitForScreen(page, showsMenu, "the menu");
      assert.equal(await focused(page), "textarea in #text-screen", "the program has the keys at first");
      const ring = () => page.$eval("#screen", (s) => getComputedStyle(s).outlineColor);
      assert.equal(await ring(), "rgb(85, 255, 255)", "the screen shows its focus ring");
      const help = await page.$eval("#keys-help", (h) => (h.hidden ? "" : h.textContent.replace(/\s+/g, " ")));
      assert.match(help, /^F6 gives the keys to the page/, "the key is named under the screen");

      // From the heading's last link, Tab reaches the program; there Tab and
      // Shift+Tab are the program's.
      await page.focus("#run-stroller2");
      await waitInPage(page, () => document.getElementById("machine").dataset.keys === "away", "the keys away");
      await page.keyboard.press("Tab");
      assert.equal(await focused(page), "textarea in #text-screen", "Tab from the heading reaches the program");
      await page.keyboard.press("Tab");
      await page.keyboard.down("Shift");
      await page.keyboard.press("Tab");
      await page.keyboard.up("Shift");
      assert.equal(await focused(page), "textarea in #text-screen", "Tab and Shift+Tab stay with the program");
      await waitInPage(page, () => document.getElementById("machine").dataset.keys === "program", "the keys back");

      await page.keyboard.press("F6");
      assert.equal(await focused(page), "#keys-help", "F6 moves the focus to the page");
      await waitInPage(page, () => document.getElementById("machine").dataset.keys === "away", "the keys away");
      await page.keyboard.press("Tab");
      assert.equal(await focused(page), "a in footer fonts/COPYRIGHT", "Tab then reaches the footer's link");

      await page.click("#screen");
      await waitInPage(page, () => document.getElementById("machine").dataset.keys === "program", "the keys back");
      assert.equal(await focused(page), "textarea in #text-screen", "a click gives the program the keys");
      // The program has them indeed: Esc leaves the menu.
      await page.keyboard.press("Escape");
      await waitForScreen(page, (r) => r.some((l) => l.includes("Greets N' Stuff: (Had to do it!)")),
                          "the farewell");
      assert.deepEqual(problems, []);
    } finally {
      await page.close();
    }
  });

  test("STROLLER2: the walk keeps Tab, F6 hands the keys to the page, a click on the picture gives them back", async () => {
    const { page, problems } = await suite.open("stroller2");
    try {
      await toDialogueEnd(page, "1");
      await page.keyboard.press("Space");
      await waitInPage(page, () => !document.getElementById("picture").hidden, "the picture");
      assert.equal(await focused(page), "#vga", "the picture has the keys");
      await page.keyboard.press("Tab");
      assert.equal(await focused(page), "#vga", "Tab is the walk's");

      await page.keyboard.press("F6");
      assert.equal(await focused(page), "#keys-help", "F6 moves the focus to the page");
      await waitInPage(page, () => document.getElementById("machine").dataset.keys === "away", "the keys away");
      await page.keyboard.press("Tab");
      assert.equal(await focused(page), "a in footer fonts/COPYRIGHT", "Tab reaches the footer's link");
      assert.equal(await page.$eval("#picture", (p) => p.hidden), false, "the walk goes on meanwhile");

      await page.click("#vga");
      await waitInPage(page, () => document.getElementById("machine").dataset.keys === "program", "the keys back");
      assert.equal(await focused(page), "#vga");
      await page.keyboard.press("Enter");
      await waitForScreen(page, (r) => textAt(r, 10, 10, 9) === "THANK YOU", "the closing message");
      assert.deepEqual(problems, []);
    } finally {
      await page.close();
    }
  });
});

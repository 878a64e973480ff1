// What a screen reader gets from the web page, in Debian's headless
// chromium: the accessibility tree under the page's `main` as the browser
// hands it to assistive software (DevTools' Accessibility domain), with the
// text screen's rows as text, what its polite live region says, and the
// walk's picture named for its scene.
//
//   node tests/web/access_test.mjs [SITE_DIR]     (default: build-web)
//
// Exits 77 (skipped) when there is no chromium, no built site or no
// puppeteer-core.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { browserSuite, pollUntil, toDialogueEnd, typeAnswer, waitInPage } from "./browser.mjs";

const suite = browserSuite();

// The tree under `main`: the text of its non-ignored static text nodes, the
// live region's apart, and every node's name with its role.
async function readTree(cdp) {
  const { nodes } = await cdp.send("Accessibility.getFullAXTree");
  const byId = new Map(nodes.map((n) => [n.nodeId, n]));
  const main = nodes.find((n) => !n.ignored && n.role?.value === "main");
  const tree = { screen: [], news: [], named: [] };
  if (!main) return tree;
  const live = (n) => (n.properties || []).some((p) => p.name === "live" && p.value?.value === "polite");
  const walk = (node, inNews) => {
    const news = inNews || live(node);
    if (!node.ignored) {
      const role = node.role?.value;
      const name = node.name?.value ?? "";
      if (role === "StaticText" || role === "staticText") (news ? tree.news : tree.screen).push(name);
      else if (name) tree.named.push({ role, name });
    }
    for (const id of node.childIds || []) if (byId.has(id)) walk(byId.get(id), news);
  };
  walk(main, false);
  return tree;
}

// Waits until `wanted(tree)` holds; a bound that only catches a hang.
const waitForTree = (cdp, wanted, what) =>
  pollUntil(() => readTree(cdp), wanted,
            (t) => `the tree never held ${what}; under main it holds:\n${t.screen.join("\n")}\n` +
              `the live region says: ${JSON.stringify(t.news.join(" "))}\nnamed: ${JSON.stringify(t.named)}`);

const holds = (lines, text) => lines.some((l) => l.includes(text));
const says = (tree, text) => holds(tree.news.join("\n").split("\n"), text);

async function openWithTree(program) {
  const { page, problems } = await suite.open(program);
  const cdp = await page.createCDPSession();
  await cdp.send("Accessibility.enable");
  return { page, problems, cdp };
}

describe("FLiNTAPP", () => {
  const ENTRIES = ["Apply as a FLiNT Artist", "Apply as a FLiNT SiTE", "Apply as a FLiNT Courier", "Exit to DOS"];
  // The courier's answers: a handle, no real name, the abbreviation, no age
  // and no phone numbers, not a SysOp, then the twelve fields left empty.
  const REST = ["\r", "zc", "\r", "\r", "\r", "n", ...Array(12).fill("\r")];

  test("the menu, its selected entry, a courier's questionnaire and its closing text, as text", async () => {
    const { page, problems, cdp } = await openWithTree("flintapp");
    try {
      let tree = await waitForTree(cdp, (t) => ENTRIES.every((e) => t.screen.includes(e)), "the menu's four entries");
      // The logo above the menu is block characters: nothing of it is read.
      assert.deepEqual(tree.screen.filter((l) => /[\u2500-\u259f]/.test(l)), [],
                       "no box-drawing or block characters in the text");
      assert.ok(holds(tree.screen, "FLiNT Application Generator"), "the words under the logo are");

      await page.keyboard.press("ArrowDown");
      await waitForTree(cdp, (t) => says(t, "Apply as a FLiNT SiTE, selected"), "the SiTE entry said selected");
      await page.keyboard.press("ArrowDown");
      await waitForTree(cdp, (t) => says(t, "Apply as a FLiNT Courier, selected"), "the courier entry said selected");

      await page.keyboard.press("Enter");
      await waitForTree(cdp, (t) => holds(t.screen, "Thank you for showing an interest") &&
                                    says(t, "Thank you for showing an interest"), "the introduction, said whole");
      await page.keyboard.press("Space");
      // A new screen: the form, read whole, its empty fields without their
      // filler dots; the cursor on the first field.
      tree = await waitForTree(cdp, (t) => says(t, "FLiNT Courier Application") && holds(t.screen, "Handle:"),
                               "the courier form");
      assert.ok(tree.screen.includes("Handle: [ ]"), `the first field, empty: ${JSON.stringify(tree.screen)}`);
      // What is typed is read back, not the whole row, and stands in the
      // field. Keys that come slower than the screen settles are read back
      // in pieces: the last piece is the end of what was typed.
      await typeAnswer(page, "Zed Crane");
      await waitForTree(cdp, (t) => {
        const said = t.news.join(" ").trim();
        return said !== "" && "Zed Crane".endsWith(said) && t.screen.includes("Handle: [Zed Crane ]");
      }, "the typed handle, read back");
      // Enter: the cursor moves to the next question, which is said.
      await typeAnswer(page, "\r");
      await waitForTree(cdp, (t) => t.news.join(" ").trim() === "Real Name: [ ]", "the next question said");
      for (const answer of REST) await typeAnswer(page, answer);
      tree = await waitForTree(cdp, (t) => holds(t.screen, "upload ZC-CoUR.APP") && says(t, "upload ZC-CoUR.APP"),
                               "the closing text");
      assert.ok(!holds(tree.screen, "Handle:"), "the form's rows are gone from the text");
      assert.deepEqual(problems, []);
    } finally {
      await page.close();
    }
  });
});

describe("STROLLER2", () => {
  test("the dialogue as text; the walk's picture named for its scene, 1 of 4, then 2 of 4", async () => {
    const { page, problems, cdp } = await openWithTree("stroller2");
    try {
      await waitForTree(cdp, (t) => t.screen.includes("Type number for input device:") &&
                                    t.screen.includes("(1) Keyboard"), "the device question");
      await toDialogueEnd(page, "1", "1");  // the keys, super speed
      await waitForTree(cdp, (t) => t.screen.includes("Here are the movement keys :"), "the keys' help");
      await page.keyboard.press("Space");
      await waitInPage(page, () => !document.getElementById("picture").hidden, "the picture");
      const scene = (n) => (t) => t.named.some((x) => x.name.includes(`scene ${n} of 4`));
      let tree = await waitForTree(cdp, scene(1), "the picture named scene 1 of 4");
      assert.ok(says(tree, "scene 1 of 4"), "the scene is said");
      // The text screen's last rows are not read while the picture shows.
      assert.ok(!holds(tree.screen, "movement keys"), `no text screen under the picture: ${tree.screen}`);
      // The figure keeps walking right once told, into the next scene.
      await page.keyboard.press("ArrowRight");
      tree = await waitForTree(cdp, scene(2), "the picture named scene 2 of 4");
      assert.equal(tree.named.filter((x) => /scene \d of 4/.test(x.name)).length, 1, "one picture, one name");
      assert.ok(says(tree, "scene 2 of 4"), "the new scene is said");
      await page.keyboard.press("Enter");
      await waitForTree(cdp, (t) => holds(t.screen, "THANK YOU FOR TRYING OUT") && !scene(2)(t),
                        "the closing message as text, no picture");
      assert.deepEqual(problems, []);
    } finally {
      await page.close();
    }
  });
});

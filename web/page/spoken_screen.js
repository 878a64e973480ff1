// The text screen for a screen reader: its rows as text in the page, and
// what changed on it said aloud.
//
// xterm.js draws the screen as rows a screen reader is not given (its own
// screen-reader mode speaks each character as it is written, at once and
// interrupting, which a program that redraws whole screens and animates
// its title would turn into noise). Here the screen is read from the
// terminal's buffer once its writes have settled: the rows that hold text
// go into a list the reader can browse, and a polite live region says what
// changed since the last settled screen, by the rules in NEWS below. The
// page knows nothing of what a program shows: the rules look only at text,
// colours and the cursor.

// Writes that come closer together than this are one change: an animation
// settles when it stops, or at the latest every MOST_MS while it runs.
const QUIET_MS = 150;
const MOST_MS = 2000;

// Box-drawing, block and shade characters (the logos, the frames), and the
// dots and the small square that fill a form's empty fields or decorate a
// line: not read.
const DRAWING = /[\u2500-\u259f\u25a0\u00b7\u2219]+/g;

// The words a row is read as: its text without drawing characters, spaces
// run together.
export function spokenText(row) {
  return row.replace(DRAWING, " ").replace(/\s+/g, " ").trim();
}

// One settled screen: each row's characters, each row's colours, the cursor.
function readScreen(term) {
  const buffer = term.buffer.active;
  const cell = buffer.getNullCell();
  const rows = [];
  const colours = [];
  for (let y = 0; y < term.rows; y++) {
    const line = buffer.getLine(buffer.viewportY + y);
    rows.push(line ? line.translateToString(true) : "");
    let paint = "";
    for (let x = 0; line && x < term.cols; x++) {
      line.getCell(x, cell);
      paint += `${cell.getFgColorMode()}.${cell.getFgColor()}.${cell.getBgColorMode()}.${cell.getBgColor()}.` +
               `${cell.isInverse() ? 1 : 0}.${cell.isBold() ? 1 : 0};`;
    }
    colours.push(paint);
  }
  return { rows, colours, cursorRow: buffer.cursorY };
}

// What was written over in a row: the text from the first to the last
// character that differ, as it now reads and as it read before.
function rewritten(before, now) {
  let first = 0;
  while (first < before.length && first < now.length && before[first] === now[first]) first++;
  let endBefore = before.length;
  let endNow = now.length;
  while (endBefore > first && endNow > first && before[endBefore - 1] === now[endNow - 1]) {
    endBefore--;
    endNow--;
  }
  return { added: spokenText(now.slice(first, endNow)), removed: spokenText(before.slice(first, endBefore)) };
}

// What is said when the screen settles, the first rule that holds. `d`
// compares the screen before with the screen now.
const NEWS = [
  // Most rows hold new text: a new screen, read whole.
  { when: (d) => d.changed.length * 2 > d.rowsWithText, say: (d) => d.now.rows.map(spokenText).filter(Boolean) },
  // Some rows changed: on the cursor's row (before or now) what was typed
  // or erased there, elsewhere the row; and the cursor's new row.
  {
    when: (d) => d.changed.length > 0,
    say: (d) => [
      ...d.changed.map((y) => (d.typedOn(y) ? d.typing(y) : spokenText(d.now.rows[y]))),
      d.moved && !d.changed.includes(d.now.cursorRow) ? d.cursorLine() : "",
    ],
  },
  // Only the cursor moved (the next field of a form), or its row took other
  // colours: the row it is on now.
  { when: (d) => d.moved || d.recoloured, say: (d) => [d.cursorLine()] },
];

function compare(before, now) {
  const changed = [];
  let rowsWithText = 0;
  for (let y = 0; y < now.rows.length; y++) {
    if (before.rows[y] !== now.rows[y]) changed.push(y);
    if (spokenText(before.rows[y]) || spokenText(now.rows[y])) rowsWithText++;
  }
  const y = now.cursorRow;
  return {
    now,
    changed,
    rowsWithText,
    moved: before.cursorRow !== y,
    recoloured: before.colours[y] !== now.colours[y],
    typedOn: (row) => row === before.cursorRow || row === y,
    typing: (row) => {
      const { added, removed } = rewritten(before.rows[row], now.rows[row]);
      return added || (removed ? `${removed} erased` : "");
    },
    // The cursor's row; one that took other colours, its text the same, is
    // where a highlight moved (a menu leaves the cursor after its selected
    // entry).
    cursorLine: () => {
      const text = spokenText(now.rows[y]);
      return text && before.rows[y] === now.rows[y] && before.colours[y] !== now.colours[y]
        ? `${text}, selected` : text;
    },
  };
}

export class SpokenScreen {
  // `list` receives the rows with text, `news` is the polite live region.
  constructor(term, list, news) {
    this.term = term;
    this.list = list;
    this.news = news;
    this.shown = blankScreen(term.rows);
    this.timer = null;
    this.since = 0;
    const changed = () => this.changed();
    term.onWriteParsed(changed);
    term.onCursorMove(changed);
  }

  // A write or a cursor motion: the screen is read once things are quiet.
  changed() {
    const now = performance.now();
    if (this.timer === null) this.since = now;
    else clearTimeout(this.timer);
    const wait = Math.max(0, Math.min(QUIET_MS, this.since + MOST_MS - now));
    this.timer = setTimeout(() => {
      this.timer = null;
      this.settle();
    }, wait);
  }

  settle() {
    const now = readScreen(this.term);
    const d = compare(this.shown, now);
    this.shown = now;
    this.showRows(now);
    const rule = NEWS.find((r) => r.when(d));
    if (rule) this.say(rule.say(d).filter(Boolean).join("\n"));
  }

  // The rows with text, each a paragraph; the cursor's is the current one.
  showRows({ rows, cursorRow }) {
    const lines = rows.map((row, y) => ({ text: spokenText(row), y })).filter((l) => l.text);
    const items = this.list.children;
    lines.forEach(({ text, y }, i) => {
      if (i >= items.length) this.list.append(document.createElement("p"));
      if (items[i].textContent !== text) items[i].textContent = text;
      if (y === cursorRow) items[i].setAttribute("aria-current", "true");
      else items[i].removeAttribute("aria-current");
    });
    while (items.length > lines.length) items[items.length - 1].remove();
  }

  // Said by the live region; the same words again are said again.
  say(text) {
    if (!text) return;
    this.news.textContent = this.news.textContent === text ? `${text}\u00a0` : text;
  }

  // While the picture shows, the text screen's rows are not there to read.
  pictureShown(on) {
    this.list.hidden = on;
  }
}

function blankScreen(rows) {
  return { rows: Array(rows).fill(""), colours: Array(rows).fill(""), cursorRow: 0 };
}

// The picture's name says which scene of how many it shows.
export function describePicture(canvas, scene, scenes) {
  canvas.setAttribute("aria-label", scene >= 0 ? `The walk, scene ${scene + 1} of ${scenes}` : "the VGA picture");
  return canvas.getAttribute("aria-label");
}

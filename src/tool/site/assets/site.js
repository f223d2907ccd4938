// The directory's page: the four ways of the terminal browser over the data files beside it.
// No framework and no request beyond this folder: each data file is a script that hands its
// JSON to kvmrData, which works from a web server and from file:// alike.
"use strict";

const waiting = new Map(); // data file name -> {promise, resolve, reject}
const data = {}; // data file name -> its value, once loaded

function kvmrData(name, value) {
  data[name] = value;
  const w = waiting.get(name);
  if (w) w.resolve(value);
}
window.kvmrData = kvmrData;

function load(name) {
  if (data[name] !== undefined) return Promise.resolve(data[name]);
  let w = waiting.get(name);
  if (w) return w.promise;
  w = {};
  w.promise = new Promise((resolve, reject) => {
    w.resolve = resolve;
    w.reject = reject;
  });
  waiting.set(name, w);
  const s = document.createElement("script");
  s.src = name + ".js";
  s.async = true;
  s.onerror = () => {
    waiting.delete(name);
    w.reject(new Error("the file " + name + ".js could not be read"));
  };
  document.head.appendChild(s);
  return w.promise;
}

// ---- Folding: what the terminal's find does to a typed text and to the items ----

let fold = null; // the tables of edition.js
let cpByte = null; // character -> its byte in the code page

function setFold(tables) {
  fold = tables;
  cpByte = new Map();
  Array.from(tables.cp437).forEach((c, b) => {
    if (!cpByte.has(c)) cpByte.set(c, b);
  });
}

function upper(c) {
  if (c >= "a" && c <= "z") return String.fromCharCode(c.charCodeAt(0) - 32);
  return fold.upper[c] || c;
}

function trimBlanks(s) {
  return s.replace(/^ +| +$/g, "");
}

// A text typed for the find as the find spells it: each character as the code page holds it
// in capitals, or spelled plainly when the code page has no place for it; blanks off its
// ends; then its letters with marks spelled plainly. null when a character is one no item can
// hold.
function findText(typed) {
  let out = "";
  for (const c of typed) {
    if (c.charCodeAt(0) < 128 || cpByte.has(c)) out += upper(c);
    else if (fold.plain[c] !== undefined) out += fold.plain[c];
    else return null;
  }
  out = trimBlanks(out);
  let plain = "";
  for (const c of out) plain += c.charCodeAt(0) >= 128 && fold.plain[c] !== undefined ? fold.plain[c] : c;
  return plain;
}

// An item's text as the find compares it: capitals for small letters.
function foldedItemText(t) {
  // eslint-disable-next-line no-control-regex
  if (!/[^\x00-\x7f]/.test(t)) return t.toUpperCase();
  let out = "";
  for (const c of t) out += upper(c);
  return out;
}

// A text as a string whose code units are its bytes in the code page, so that < compares as
// the name order does (byte by byte, unsigned).
function byteKey(s) {
  let out = "";
  for (const c of s) {
    const b = c.charCodeAt(0) < 128 ? c.charCodeAt(0) : cpByte.has(c) ? cpByte.get(c) : 256;
    out += String.fromCharCode(b);
  }
  return out;
}

// ---- The edition ----

let edition = null;
let names = null; // [index, name, reading] in name order
let keywords = null; // [keyword, [index...]]
let geo = null; // [code, kind, first index, count]
let readingOf = null; // index -> reading name
let nameKeys = null;
let prefixes = null; // NAME mode's name-prefix rows: [key, position from 1]
let prefixKeys = null;

function count() {
  return edition.items;
}
function numberOf(index) {
  return edition.numbers ? edition.numbers[index] : index + 1;
}
function indexOfNumber(number) {
  if (!edition.numbers) return number >= 1 && number <= edition.items ? number - 1 : -1;
  let lo = 0;
  let hi = edition.numbers.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (edition.numbers[mid] < number) lo = mid + 1;
    else hi = mid;
  }
  return edition.numbers[lo] === number ? lo : -1;
}
function pieceOf(index) {
  return Math.floor(index / edition.perPiece) + 1;
}
function pieceName(piece) {
  return "items-" + piece;
}
function loadPiece(piece) {
  return load(pieceName(piece));
}
// The item at `index`, when its piece is loaded: [number, text, reading, keywords, geo, links].
function itemNow(index) {
  const p = data[pieceName(pieceOf(index))];
  return p ? p[index % edition.perPiece] : null;
}
function item(index) {
  return loadPiece(pieceOf(index)).then((p) => p[index % edition.perPiece]);
}

// Display lines: "*" ends a line, ":" ends a block and leaves an empty line.
function linesOf(text) {
  const lines = [];
  if (!text) return lines;
  let start = 0;
  for (let at = 0; at < text.length; at++) {
    const c = text[at];
    if (c !== "*" && c !== ":") continue;
    lines.push(text.slice(start, at));
    if (c === ":") lines.push("");
    start = at + 1;
  }
  lines.push(text.slice(start));
  return lines;
}

const MONTHS = ["January", "February", "March", "April", "May", "June", "July", "August",
  "September", "October", "November", "December"];
function dayInWords(iso) {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(iso);
  if (!m || +m[2] < 1 || +m[2] > 12) return iso;
  return MONTHS[+m[2] - 1] + " " + +m[3] + ", " + m[1];
}

// ---- Drawing ----

function el(tag, attrs, ...children) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs || {})) {
    if (v === null || v === undefined || v === false) continue;
    if (k === "class") e.className = v;
    else if (k === "text") e.textContent = v;
    else e.setAttribute(k, v === true ? "" : v);
  }
  for (const c of children) if (c !== null && c !== undefined) e.append(c);
  return e;
}

function geoLabel(row) {
  if (row[1] === "none") return "No address";
  return row[0];
}

// The row of the state an SCF row stands under.
function stateRowOf(r) {
  for (let i = r; i >= 0; i--) if (geo[i][1] === "state") return i;
  return -1;
}

function card(index, it) {
  const number = it[0];
  const lines = linesOf(it[1]);
  const links = new Map(it[5].map(([line, href]) => [line, href]));
  const blocks = [[]];
  lines.forEach((line, i) => {
    if (line === "") blocks.push([]);
    else blocks[blocks.length - 1].push([line, i]);
  });
  const headingId = "card-" + number;
  const art = el("article", { class: "card", "aria-labelledby": headingId });
  const head = el("h3", { id: headingId, class: "name" }, it[2] || lines[0] || "(no name)");
  art.append(head);
  const addr = el("p", { class: "block address" });
  blocks[0].slice(1).forEach(([line], i) => {
    if (i) addr.append(el("br"));
    addr.append(line);
  });
  if (blocks[0].length > 1) art.append(addr);
  const last = blocks.length > 1 ? blocks.length - 1 : blocks.length;
  for (let b = 1; b < last; b++) {
    if (!blocks[b].length) continue;
    const ul = el("ul", { class: "block lines" });
    for (const [line, i] of blocks[b]) {
      const href = links.get(i);
      ul.append(el("li", {}, href ? el("a", { href: href, rel: href.startsWith("http") ? "noopener noreferrer" : null }, line) : line));
    }
    art.append(ul);
  }
  const facts = el("dl", { class: "facts" });
  if (it[3].length && keywords) {
    const dd = el("dd");
    it[3].forEach((k, i) => {
      if (i) dd.append(" ");
      dd.append(el("a", { href: "#keyword-" + (k + 1) }, keywords[k][0]));
    });
    facts.append(el("dt", {}, "Keywords"), dd);
  } else if (blocks.length > 1) {
    facts.append(el("dt", {}, "Keywords"), el("dd", {}, blocks[blocks.length - 1].map(([l]) => l).join(" ")));
  }
  if (it[4] >= 0 && geo) {
    const dd = el("dd");
    const row = geo[it[4]];
    if (row[1] === "scf") {
      const s = stateRowOf(it[4]);
      if (s >= 0) dd.append(el("a", { href: "#geo-" + (s + 1) }, geo[s][0]), " ");
      dd.append(el("a", { href: "#geo-" + (it[4] + 1) }, "SCF " + row[0]));
    } else {
      dd.append(el("a", { href: "#geo-" + (it[4] + 1) }, geoLabel(row)));
    }
    facts.append(el("dt", {}, "Filed under"), dd);
  }
  facts.append(el("dt", {}, "Item"), el("dd", {}, el("a", { href: "#item-" + number, class: "permalink" }, String(number))));
  art.append(facts);
  return art;
}

function say(text) {
  const s = document.getElementById("status");
  s.textContent = text;
}

function bell() {
  const s = document.getElementById("status");
  s.classList.remove("bell");
  void s.offsetWidth; // starts the flash again
  s.classList.add("bell");
}

// ---- The ways ----

const WINDOW = 11; // rows of a list shown at once

function windowStart(cursor, total) {
  return Math.max(0, Math.min(cursor - (WINDOW >> 1), total - WINDOW));
}

function fillWindow(ol, total, cursor, row) {
  ol.replaceChildren();
  const start = windowStart(cursor, total);
  for (let i = start; i < Math.min(total, start + WINDOW); i++) {
    const b = el("button", { type: "button", "data-at": i, "aria-current": i === cursor ? "true" : null, tabindex: "-1" }, ...row(i));
    ol.append(el("li", {}, b));
  }
}

function members(place, title, list) {
  place.replaceChildren();
  place.append(el("h3", {}, title));
  const ol = el("ol", { class: "member-list" });
  const names = readingOf;
  for (const index of list) {
    const label = names ? names[index] : "Item " + numberOf(index);
    ol.append(el("li", {}, el("a", { href: "#item-" + numberOf(index) }, label)));
  }
  place.append(ol);
}

const ways = {
  items: {
    cursor: 0,
    total: () => count(),
    hash(c) {
      return "item-" + numberOf(c);
    },
    draw() {
      const c = this.cursor;
      const where = document.getElementById("items-where");
      where.textContent =
        "Item " + numberOf(c) + (edition.numbers ? " (" + (c + 1) + " of " + count() + " here)" : " of " + count());
      return item(c).then((it) => {
        if (this.cursor !== c) return;
        // Said after a move: where it is and whose item, as a screen reader announces the line.
        where.textContent += ": " + it[2];
        document.getElementById("items-card").replaceChildren(card(c, it));
        prefetchAround(c);
      });
    },
  },
  names: {
    cursor: 0,
    total: () => (names ? names.length : 0),
    hash(c) {
      return "name-" + (c + 1);
    },
    draw() {
      const c = this.cursor;
      if (!names) return Promise.resolve();
      fillWindow(document.getElementById("names-window"), names.length, c, (i) => [names[i][2]]);
      const index = names[c][0];
      return item(index).then((it) => {
        if (this.cursor !== c) return;
        document.getElementById("names-card").replaceChildren(card(index, it));
        for (const d of [1, -1, 10, 100]) {
          const n = names[c + d];
          if (n) loadPiece(pieceOf(n[0])).catch(() => {});
        }
      });
    },
  },
  keywords: {
    cursor: 0,
    total: () => (keywords ? keywords.length : 0),
    hash(c) {
      return "keyword-" + (c + 1);
    },
    draw() {
      const c = this.cursor;
      if (!keywords) return Promise.resolve();
      fillWindow(document.getElementById("keywords-window"), keywords.length, c, (i) => [
        el("span", { class: "term" }, keywords[i][0]), el("span", { class: "count" }, String(keywords[i][1].length))]);
      const k = keywords[c];
      members(document.getElementById("keywords-members"), k[0] + ": " + k[1].length + (k[1].length === 1 ? " item" : " items"), k[1]);
      return Promise.resolve();
    },
  },
  geo: {
    cursor: 0,
    total: () => (geo ? geo.length : 0),
    hash(c) {
      return "geo-" + (c + 1);
    },
    draw() {
      const c = this.cursor;
      if (!geo) return Promise.resolve();
      fillWindow(document.getElementById("geo-window"), geo.length, c, (i) => [
        el("span", { class: "term kind-" + geo[i][1] }, geoLabel(geo[i])), el("span", { class: "count" }, String(geo[i][3]))]);
      const row = geo[c];
      const list = [];
      for (let i = row[2]; i < row[2] + row[3]; i++) list.push(i);
      const what = row[1] === "scf" ? "SCF " + row[0] : geoLabel(row);
      members(document.getElementById("geo-members"), what + ": " + row[3] + (row[3] === 1 ? " item" : " items"), list);
      return Promise.resolve();
    },
  },
};

// Keeps the pieces a key may need next in hand: the neighbours, the first and the last.
function prefetchAround(index) {
  const p = pieceOf(index);
  const last = edition.pieces;
  for (const q of [p + 1, p - 1, 1, last]) if (q >= 1 && q <= last) loadPiece(q).catch(() => {});
}

let current = "items";

function showWay(name, how) {
  current = name;
  for (const w of Object.keys(ways)) {
    const tab = document.getElementById("tab-" + w);
    const on = w === name;
    tab.setAttribute("aria-selected", on ? "true" : "false");
    tab.tabIndex = on ? 0 : -1;
    document.getElementById("way-" + w).hidden = !on;
  }
  return moveTo(name, ways[name].cursor, how);
}

// Shows `cursor` in way `name` and says so in the address: a new entry of the history for a
// change of way, the same entry for a move within one.
function moveTo(name, cursor, how) {
  const w = ways[name];
  const total = w.total();
  if (total > 0) w.cursor = Math.max(0, Math.min(total - 1, cursor));
  const hash = "#" + w.hash(w.cursor);
  if (how === "push" && location.hash !== hash) history.pushState(null, "", hash);
  else if (how !== "none" && location.hash !== hash) history.replaceState(null, "", hash);
  if (total === 0 && name !== "items") {
    say("The " + name + " are still loading…");
    return Promise.resolve();
  }
  if (/still loading/.test(document.getElementById("status").textContent)) say("");
  return w.draw();
}

const MOVES = {
  first: (c) => 0,
  next: (c) => c + 1,
  previous: (c) => c - 1,
  last: (c, t) => t - 1,
  skip10: (c) => c + 10,
  skip100: (c) => c + 100,
  nextState: (c) => nextRowOfKind(c, "state"),
  nextCountry: (c) => nextRowOfKind(c, "country"),
};

function nextRowOfKind(c, kind) {
  for (let i = c + 1; i < geo.length; i++) if (geo[i][1] === kind) return i;
  return c;
}

const TOOLBARS = {
  items: [["first", "First"], ["previous", "Previous"], ["next", "Next"], ["last", "Last"], ["skip10", "Skip 10"], ["skip100", "Skip 100"]],
  geo: [["first", "First"], ["previous", "Previous"], ["next", "Next"], ["last", "Last"], ["nextState", "Next state"], ["nextCountry", "Next country"]],
};

function move(kind) {
  const w = ways[current];
  const total = w.total();
  if (!total) return Promise.resolve();
  let to = MOVES[kind](w.cursor, total);
  if (current === "items" && (kind === "skip10" || kind === "skip100")) to = Math.min(to, total - 1);
  return moveTo(current, to, "replace");
}

// ---- The find ----

let lastFind = null;
let findRun = 0;

function find(typed) {
  const text = findText(typed);
  if (text === null) {
    say("No item can hold “" + typed + "”.");
    bell();
    return Promise.resolve();
  }
  if (text === "") return Promise.resolve();
  lastFind = typed;
  const run = ++findRun;
  const total = count();
  const from = ways.items.cursor;
  const order = [];
  for (let i = from + 1; i < total; i++) order.push(i);
  for (let i = 0; i <= from; i++) order.push(i);
  let at = 0;
  const step = () => {
    if (run !== findRun) return Promise.resolve();
    while (at < order.length) {
      const index = order[at];
      const piece = pieceOf(index);
      const p = data[pieceName(piece)];
      if (!p) {
        say("Finding “" + typed + "”… " + Math.round((100 * at) / order.length) + "%");
        const pieces = edition.pieces;
        for (let k = 1; k < AHEAD; k++) loadPiece(((piece - 1 + k) % pieces) + 1).catch(() => {});
        return loadPiece(piece).then(step);
      }
      const folded = foldedPiece(piece);
      // The rest of this piece at once.
      const end = Math.min(order.length, at + (edition.perPiece - (index % edition.perPiece)));
      for (; at < end; at++) {
        const i = order[at];
        if (pieceOf(i) !== piece) break;
        if (folded[i % edition.perPiece].includes(text)) {
          say("");
          ways.items.cursor = i;
          return showWay("items", "push");
        }
      }
    }
    say("No item holds “" + typed + "”.");
    bell();
    return Promise.resolve();
  };
  return step();
}

// Pieces asked for at once while a find reads through them, so that their transfers overlap.
const AHEAD = 8;

const foldedPieces = new Map();
function foldedPiece(piece) {
  let f = foldedPieces.get(piece);
  if (!f) {
    f = data[pieceName(piece)].map((it) => foldedItemText(it[1]));
    foldedPieces.set(piece, f);
  }
  return f;
}

// Every item the find would stop at, in stored order; for the tests, which compare it with
// the tool's --find.
window.kvmrFindAll = async function (typed) {
  const text = findText(typed);
  if (text === null || text === "") return [];
  const found = [];
  for (let piece = 1; piece <= edition.pieces; piece++) {
    for (let k = 1; k < AHEAD && piece + k <= edition.pieces; k++) loadPiece(piece + k).catch(() => {});
    const p = await loadPiece(piece);
    foldedPiece(piece).forEach((t, i) => {
      if (t.includes(text)) found.push(p[i][0]);
    });
  }
  return found;
};

// The name find, as NAME mode's goes: from the name-prefix rows to the two that bracket the
// text, then halving between their names, then down from the upper end to a name that begins
// with the text or sorts before it. The position (from 0) it shows, or -1 where it does not
// move.
function findName(typed) {
  if (!names || !names.length) return -1;
  let text = "";
  for (const c of typed) text += upper(c);
  text = byteKey(trimBlanks(text));
  if (!text) return -1;
  if (!nameKeys) {
    nameKeys = names.map((n) => byteKey(n[1]));
    prefixKeys = prefixes.map((p) => byteKey(p[0]));
  }
  const n = prefixes.length;
  const at = (position) => Math.max(1, Math.min(names.length, position)) - 1;
  const nameAt = (position) => nameKeys[at(position)];
  const pos = (row) => prefixes[row][1];
  if (n < 1) return -1;
  if (text < prefixKeys[0]) return at(pos(0));
  if (prefixKeys[n - 1] < text) return at(pos(n - 1));
  for (let i = 0; i < n; i++) if (text === prefixKeys[i]) return at(pos(i));
  for (let i = 1; i < n; i++) {
    if (prefixKeys[i - 1] < text && text < prefixKeys[i]) {
      let lo = pos(i - 1);
      let hi = pos(i);
      if (hi < lo) hi = lo;
      while (hi - lo > 1) {
        const mid = lo + Math.floor((hi - lo) / 2);
        const name = nameAt(mid);
        if (text === name) return at(mid);
        if (text < name) hi = mid;
        else lo = mid;
      }
      for (let t = hi; t >= lo; t--) {
        const name = nameAt(t);
        if (name.startsWith(text) || name < text) return at(t);
      }
      return at(lo);
    }
  }
  return -1;
}
// The name the name find goes to, [as filed, as read]; for the tests, which compare it with
// the terminal's.
window.kvmrFindName = (typed) => {
  const at = findName(typed);
  return at < 0 ? null : [names[at][1], names[at][2]];
};

// ---- Addresses ----

function route(how) {
  const m = /^#(item|name|keyword|geo)-(\d+)$/.exec(location.hash);
  if (!m) return showWay("items", "replace");
  const n = +m[2];
  if (m[1] === "item") {
    const index = indexOfNumber(n);
    if (index < 0) {
      say("Item " + n + " is not in this directory.");
      return showWay("items", "replace");
    }
    ways.items.cursor = index;
    return showWay("items", how);
  }
  const way = m[1] === "name" ? "names" : m[1] === "keyword" ? "keywords" : "geo";
  ways[way].cursor = n - 1;
  return showWay(way, how);
}

// ---- Keys ----

// How long a key took to show its change: from the key's event to the frame that paints it,
// kept for the bench and the tests.
function timed(promise, what, started) {
  return Promise.resolve(promise).then(() => {
    requestAnimationFrame(() => {
      window.kvmrLastMove = { what: what, ms: performance.now() - started };
    });
  });
}

const WAY_KEYS = { F2: "items", F3: "names", F4: "keywords", F5: "geo", 2: "items", 3: "names", 4: "keywords", 5: "geo" };
const MOVE_KEYS = { Home: "first", ArrowDown: "next", ArrowUp: "previous", End: "last", PageDown: "skip10", PageUp: "skip100" };

function onKey(e) {
  if (e.ctrlKey || e.altKey || e.metaKey) return;
  const typing = e.target.tagName === "INPUT";
  const started = e.timeStamp;
  const fkey = /^F\d+$/.test(e.key);
  if (typing && !fkey) {
    if (e.key === "Escape") {
      e.target.value = "";
      e.target.blur();
    } else if (e.target.id === "name-text" && (e.key === "ArrowDown" || e.key === "ArrowUp")) {
      e.preventDefault();
      timed(move(MOVE_KEYS[e.key]), e.key, started);
    }
    return;
  }
  let done = null;
  if (WAY_KEYS[e.key] && (fkey || !e.shiftKey)) {
    done = showWay(WAY_KEYS[e.key], "push");
  } else if (MOVE_KEYS[e.key] && e.target.tagName !== "A" ) {
    let kind = MOVE_KEYS[e.key];
    if (current === "geo" && kind === "skip10") kind = "nextState";
    if (current === "geo" && kind === "skip100") kind = "nextCountry";
    done = move(kind);
  } else if (e.key === "/") {
    const f = document.getElementById("find-text");
    f.focus();
    f.select();
  } else if (e.key === "n") {
    if (lastFind !== null) done = find(lastFind);
  } else if (e.key === "F6" && current === "names") {
    document.getElementById("name-text").focus();
  } else {
    return;
  }
  e.preventDefault();
  if (done) timed(done, e.key, started);
}

// ---- Start ----

function setUp() {
  for (const [way, buttons] of Object.entries(TOOLBARS)) {
    for (const bar of document.querySelectorAll('.toolbar[data-way="' + way + '"]')) {
      for (const [kind, label] of buttons) bar.append(el("button", { type: "button", "data-move": kind }, label));
    }
  }
  for (const way of ["names", "keywords"]) {
    const bar = document.querySelector('.toolbar[data-way="' + way + '"]');
    for (const [kind, label] of TOOLBARS.items) bar.append(el("button", { type: "button", "data-move": kind }, label));
  }
  document.addEventListener("click", (e) => {
    const b = e.target.closest("button");
    if (!b) return;
    if (b.dataset.move) {
      const started = performance.now();
      timed(move(b.dataset.move), b.dataset.move, started);
    } else if (b.dataset.at !== undefined) {
      moveTo(current, +b.dataset.at, "replace");
    } else if (b.getAttribute("role") === "tab") {
      showWay(b.id.slice(4), "push");
    }
  });
  document.querySelector('[role="tablist"]').addEventListener("keydown", (e) => {
    if (e.key !== "ArrowLeft" && e.key !== "ArrowRight") return;
    const order = Object.keys(ways);
    const at = order.indexOf(current) + (e.key === "ArrowRight" ? 1 : order.length - 1);
    const next = order[at % order.length];
    showWay(next, "push");
    document.getElementById("tab-" + next).focus();
    e.preventDefault();
  });
  document.getElementById("find").addEventListener("submit", (e) => {
    e.preventDefault();
    const started = performance.now();
    timed(find(document.getElementById("find-text").value), "find", started);
  });
  document.getElementById("find-again").addEventListener("click", () => {
    if (lastFind !== null) find(lastFind);
    else document.getElementById("find-text").focus();
  });
  document.getElementById("name-text").addEventListener("input", (e) => {
    const at = findName(e.target.value);
    if (at >= 0) moveTo("names", at, "replace");
  });
  document.addEventListener("keydown", onKey);
  window.addEventListener("hashchange", () => route("none"));
}

function start() {
  setUp();
  load("edition")
    .then((e) => {
      edition = e;
      setFold(e.fold);
      document.getElementById("made").textContent = dayInWords(e.made);
      document.getElementById("made").setAttribute("datetime", e.made);
      document.getElementById("counts").textContent =
        " · " + e.items.toLocaleString("en-US") + (e.items === 1 ? " item" : " items");
      if (e.selection) {
        const p = document.getElementById("selection");
        p.textContent = "The items " + e.selection + " of the " + e.editionItems.toLocaleString("en-US") + " in the edition.";
        p.hidden = false;
      }
      return route("replace");
    })
    .then(() => new Promise((painted) => requestAnimationFrame(painted)))
    .then(() => {
      performance.mark("kvmr-first-screen");
      document.documentElement.dataset.ready = "1";
      // The indexes, after the first screen.
      return Promise.all([load("names"), load("keywords"), load("geo")]);
    })
    .then(([n, k, g]) => {
      names = n.names;
      prefixes = n.prefixes;
      keywords = k;
      geo = g;
      readingOf = new Array(count());
      for (const [index, , reading] of names) readingOf[index] = reading;
      document.documentElement.dataset.indexes = "1";
      // The way shown before the indexes came is drawn again: a card gains its keyword and
      // place links, a list its rows.
      return moveTo(current, ways[current].cursor, "none");
    })
    .catch((err) => say("The directory could not be shown: " + err.message));
}

if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
else start();

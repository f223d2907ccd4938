"""The edition's web site in a real browser: `kvmr-edition site` writes it from the sample
edition with a few items of its own added (a name with a mark, a person filed LAST/FIRST, an
e-mail, a web address), and headless Chromium opens it from a web server on 127.0.0.1 that
this test starts and stops, and from file://. Checked there: the first screen and the day,
each of the four ways and their keys, the find (which must find what the tool's --find finds,
on a table of texts), the name box (which must go where NAME mode's find goes in the browser
run in a terminal, on a table of texts), a link to an item and the back button, tel: and mailto: links, the
phone width, the print stylesheet, landmarks and labels, and that nothing is asked of any
other host. Screenshots are written into OUT (site-*.png) to be looked at.

usage: site_e2e.py path/to/kvmr-edition source-dir [OUT]
Ends with status 77 when chromium, chromium-driver or python3-selenium is missing."""

import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import site_browser as sb  # noqa: E402

EXTRA_ITEMS = """
item
name: MUELLER/ANNA
line: 12 LINDEN LANE
city: SPRINGFIELD
state: MA
zip: 01103
phone: (413) 555-0199
phone: anna.mueller@example.org (WORK)
phone: example.org/anna (WEB)
keywords: CONVENTION TRANSLATOR
end

item
name: STRASSE BOOKS
country: GERMANY
phone: +49 30 5550123
keywords: BOOKSELLER
end
"""

failures = []


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what, flush=True)
    if not ok:
        failures.append(what)


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw)


class Page:
    """One browser on the site, with the waits the checks share."""

    def __init__(self, browser, base):
        self.d = browser.driver
        self.base = base

    def js(self, script, *args):
        return self.d.execute_script(script, *args)

    def wait(self, script, what, seconds=10):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            value = self.js(script)
            if value:
                return value
            time.sleep(0.02)
        raise AssertionError("timed out waiting for " + what)

    def open(self, hash_=""):
        self.d.get(self.base + hash_)
        self.wait("return document.documentElement.dataset.indexes", "the indexes")
        self.settle()

    def settle(self):
        # Two frames: every promise a key started has drawn by then, pieces loaded or not.
        self.d.execute_async_script(
            "const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(done));")

    def key(self, *keys):
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.by import By
        body = self.d.find_element(By.TAG_NAME, "body")
        for k in keys:
            self.js("document.activeElement && document.activeElement.blur()")
            body.send_keys(k)
            self.wait_drawn()
        del ActionChains

    def wait_drawn(self):
        time.sleep(0.02)
        self.settle()
        time.sleep(0.03)
        self.settle()

    def heading(self, way="items"):
        return self.wait("const h = document.querySelector('#%s-card .name'); return h && h.textContent"
                         % way, "the card of " + way)

    def way(self):
        return self.js("return document.querySelector('[role=tab][aria-selected=true]').id.slice(4)")

    def current_row(self, way):
        return self.js("const b = document.querySelector('#%s-window [aria-current=true]');"
                       "return b && b.textContent" % way)

    def status(self):
        return self.js("return document.getElementById('status').textContent")


def name_finds_in_terminal(tool, edition, texts):
    """Where NAME mode's find (F3, then F6, the text and Enter) goes for each text, as the
    name box shows it, with the browser run in a terminal; None when no terminal can be run
    here (no libfaketime)."""
    import terminal
    if terminal.faketime_library() is None:
        print("      (the terminal's name find is not compared: libfaketime is missing)")
        return None
    kvmr = os.path.join(os.path.dirname(os.path.abspath(tool)), "kvmr")
    term = terminal.Terminal(os.path.dirname(edition), kvmr)
    found = {}
    try:
        run = term.start("names", term.kvmr_command(["-C", str(edition)]), str(edition))
        run.past_notices("F10 Exit from this")
        run.wait_for("F10 Exit from this")
        run.key("F3")
        run.wait_for("F6  Find Name")
        for text in texts:
            run.key("F6")
            run.wait_for("Enter the NAME")
            run.type(text)
            run.key("Enter")
            run.wait_gone("Enter the NAME")
            run.wait(lambda: "█" not in run.screen()[NAME_BOX_ROW])
            found[text] = run.screen()[NAME_BOX_ROW][32:76].rstrip()
    finally:
        term.stop()
    return found


NAME_BOX_ROW = 15  # the terminal's row (from 0) of the NAME box's text


def reading(name):
    """The reading order of a name in sort form, for the few this test's items use."""
    if "/" in name:
        family, given = name.rsplit("/", 1)
        if given in ("THE", "A", "AN"):
            return given + " " + family
        return given + " " + family
    return name


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    tool, source_dir = sys.argv[1], sys.argv[2]
    sb.require_browser()
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys

    work = pathlib.Path(tempfile.mkdtemp(prefix="kvmr-site-"))
    out = pathlib.Path(sys.argv[3]) if len(sys.argv) > 3 else work
    try:
        source = work / "items.txt"
        source.write_text((pathlib.Path(source_dir) / "editions/sample/items.txt").read_text()
                          + EXTRA_ITEMS)
        edition = work / "edition"
        r = run([tool, "build", str(source), "--out", str(edition), "--date", "2026-03-14"])
        if r.returncode != 0:
            print(r.stderr)
            return 1

        def dump(*args):
            r = run([tool, "dump", str(edition), "--format", "json", *args])
            return json.loads(r.stdout) if r.stdout.strip() else []

        items = dump()
        by_number = {it["number"]: it for it in items}
        site = work / "site"

        # ---- The tool's side: the folder and the refusals ----
        r = run([tool, "site", str(edition), "--out", str(site)])
        check(r.returncode == 0, "site writes the whole edition: " + r.stderr.strip())
        pieces = sorted(p.name for p in site.glob("items-*.js"))
        check(len(pieces) == (len(items) + 127) // 128, "the items in pieces of 128: %s" % pieces)
        for f in ["index.html", "site.css", "site.js", "edition.js", "names.js", "keywords.js",
                  "geo.js"]:
            check((site / f).is_file(), f + " written")
        lines = (site / "names.js").read_text().split("\n")
        check(lines[0] == 'kvmrData("names",' and lines[2] == ");"
              and isinstance(json.loads(lines[1])["names"], list), "a data file is its JSON in one call")
        check(not [p for p in site.iterdir() if p.name.startswith(".")], "no file left aside")
        small = work / "small"
        shutil.copytree(site, small)
        r = run([tool, "site", str(edition), "--out", str(small), "--keyword", "CONVENTION"])
        check(r.returncode == 0, "a selection's site is written over a larger one")
        conv = dump("--keyword", "CONVENTION")
        check(len(list(small.glob("items-*.js"))) == (len(conv) + 127) // 128 < len(pieces),
              "the larger site's pieces are taken away")
        empty = work / "empty"
        for args, words in [(["--out", str(empty), "--order", "name"], "--order is not for site"),
                            ([], "site needs --out FOLDER"),
                            (["--out", str(empty), "--find", "NO SUCH TEXT"], "holds no item"),
                            (["--out", str(empty), "--keyword", "NOSUCHWORD"], "has no such keyword")]:
            r = run([tool, "site", str(edition)] + args)
            check(r.returncode != 0 and words in r.stderr and not empty.exists(),
                  "refused, nothing written: " + words + " (" + r.stderr.strip().split("\n")[0] + ")")

        with sb.Server(str(site)) as server, sb.Browser(1280, 900) as browser:
            page = Page(browser, server.url + "index.html")
            started = time.monotonic()
            page.open()
            print("      first screen and indexes in %.0f ms" % (1000 * (time.monotonic() - started)))
            first = page.js("return performance.getEntriesByName('kvmr-first-screen')[0].startTime")
            before = page.js("const t = arguments[0]; return performance.getEntriesByType('resource')"
                             ".filter(e => e.startTime < t).map(e => e.name.split('/').pop())", first)
            check("items-3.js" not in before and "names.js" not in before,
                  "the first screen loads only the piece it shows and its neighbours: %s" % before)
            check(page.heading() == items[0]["name"], "the first screen shows item 1")
            check("March 14, 2026" in page.js("return document.querySelector('header').textContent"),
                  "the edition's day is on the page")

            # Items: the moves of the terminal, across pieces.
            n = len(items)
            for keys, number in [([Keys.ARROW_DOWN], 2), ([Keys.END], n), ([Keys.HOME], 1),
                                 ([Keys.PAGE_DOWN], 11), ([Keys.PAGE_UP], 111),
                                 ([Keys.PAGE_UP], 211), ([Keys.ARROW_UP], 210), ([Keys.END, Keys.ARROW_DOWN], n)]:
                page.key(*keys)
                want = reading(by_number[number]["name"])
                check(page.heading() == want, "items: %s shows item %d (%s, saw %s)"
                      % ("+".join(repr(k) for k in keys), number, want, page.heading()))
            check(page.js("return location.hash") == "#item-%d" % n, "the address names the item")

            # The four ways by their keys.
            for k, way in [("3", "names"), (Keys.F4, "keywords"), ("5", "geo"), (Keys.F2, "items"),
                           (Keys.F3, "names")]:
                page.key(k)
                check(page.way() == way, "key %r opens %s" % (k, way))

            # Names: type-to-find goes where the terminal's NAME mode find goes.
            ordered = [it["name"] for it in dump("--order", "name")]
            box = browser.driver.find_element(By.ID, "name-text")
            typed_names = ["sm", "MUELLER", "MUELLER/B", "A", "ZZZZ", "  fo  ", "0", "SMITH/",
                           "THE", "mü"]
            terminal_names = name_finds_in_terminal(tool, edition, typed_names)
            for typed in typed_names:
                box.clear()
                box.send_keys(typed)
                page.wait_drawn()
                filed, read = page.js("return kvmrFindName(arguments[0])", typed)
                if terminal_names is not None:
                    check(filed == terminal_names[typed], "names: %r finds %s, as NAME mode finds %s"
                          % (typed, filed, terminal_names[typed]))
                check(page.current_row("names") == read and page.heading("names") == read,
                      "names: %r shows %s (row %s, card %s)"
                      % (typed, read, page.current_row("names"), page.heading("names")))
            box.send_keys(Keys.ARROW_DOWN)
            page.wait_drawn()
            check(page.heading("names") == reading(ordered[ordered.index(filed) + 1]),
                  "names: Down in the box moves to the next name")
            check(page.heading("names") != "MUELLER/ANNA" and
                  "ANNA MUELLER" in [reading(x) for x in ordered], "names are shown in reading order")

            # Keywords and geo: counts and a row's items.
            page.key(Keys.F4, Keys.HOME)
            kw = dump("--keyword", page.js("return document.querySelector('#keywords-window [aria-current] .term').textContent"))
            shown = page.js("return [...document.querySelectorAll('#keywords-members li')].map(e => e.textContent)")
            check(len(shown) == len(kw) and str(len(kw)) in page.current_row("keywords"),
                  "keywords: the first keyword's count and items (%d)" % len(kw))
            page.key(Keys.ARROW_DOWN, Keys.ARROW_DOWN)
            check(page.js("return location.hash") == "#keyword-3", "keywords: Down moves the keyword")
            page.key("5", Keys.PAGE_DOWN)
            row = page.js("return document.querySelector('#geo-window [aria-current] .term').textContent")
            geo_items = dump("--geo", row)
            check(len(geo_items) == len(page.js("return [...document.querySelectorAll('#geo-members li')]"))
                  and len(row) == 2, "geo: PgDn goes to the next state, %s with its %d items" % (row, len(geo_items)))
            page.key(Keys.PAGE_UP)
            row = page.js("return document.querySelector('#geo-window [aria-current] .term').textContent")
            check(len(row) > 3, "geo: PgUp goes to the next country (%s)" % row)

            # A link to an item, and back.
            page.open("#item-300")
            check(page.heading() == reading(by_number[300]["name"]), "#item-300 shows item 300")
            browser.driver.find_element(By.CSS_SELECTOR, "#items-card .facts a[href^='#keyword-']").click()
            page.wait_drawn()
            check(page.way() == "keywords", "a keyword link opens its keyword")
            browser.driver.find_element(By.CSS_SELECTOR, "#keywords-members a").click()
            page.wait_drawn()
            target = page.js("return location.hash")
            check(page.way() == "items" and target.startswith("#item-"), "a keyword's item opens it")
            browser.driver.back()
            page.wait_drawn()
            check(page.way() == "keywords", "back goes to the keyword")
            browser.driver.back()
            page.wait_drawn()
            check(page.way() == "items" and page.heading() == reading(by_number[300]["name"]),
                  "back again goes to item 300")

            # Links of the lines.
            mueller = next(it for it in items if it["name"] == "MUELLER/ANNA")["number"]
            page.open("#item-%d" % mueller)
            hrefs = page.js("return [...document.querySelectorAll('#items-card .lines a')].map(a => a.getAttribute('href'))")
            check(hrefs == ["tel:4135550199", "mailto:anna.mueller@example.org", "https://example.org/anna"],
                  "a phone, an e-mail and a web address as links: %s" % hrefs)
            check(page.heading() == "ANNA MUELLER", "the name in reading order")
            page.open("#item-%d" % next(it for it in items if it["name"] == "STRASSE BOOKS")["number"])
            hrefs = page.js("return [...document.querySelectorAll('#items-card .lines a')].map(a => a.getAttribute('href'))")
            check(hrefs == ["tel:+49305550123"], "a foreign number keeps its +: %s" % hrefs)
            page.js("document.body.classList.add('shot')")
            browser.driver.save_screenshot(str(out / "site-desktop.png"))

            # The find: what it finds is what the tool's --find finds.
            page.open()
            for text in ["müller", "MUELLER", "mueller", "Straße", "  convention  ", "ANNA MU",
                         "müller\u00a0", "ção", "£", "é", "*", "(413) 555-01", "xyzzy", "Åsa"]:
                js = page.d.execute_async_script(
                    "kvmrFindAll(arguments[0]).then(arguments[1])", text)
                tool_found = [it["number"] for it in dump("--find", text)]
                check(js == tool_found, "find %r finds what --find finds (%d items; tool %d)"
                      % (text, len(js), len(tool_found)))
            page.key("/")
            check(page.js("return document.activeElement.id") == "find-text", "/ goes to the find")
            box = browser.driver.find_element(By.ID, "find-text")
            box.send_keys("müller" + Keys.ENTER)
            page.wait_drawn()
            check(page.heading() == "ANNA MUELLER", "the find shows the next item holding müller")
            box.clear()
            box.send_keys("convention" + Keys.ENTER)
            page.wait_drawn()
            found = [it["number"] for it in dump("--find", "convention")]
            after = next(x for x in found if x > mueller) if any(x > mueller for x in found) else found[0]
            check(page.js("return location.hash") == "#item-%d" % after,
                  "the find goes on from the item shown")
            page.key("n")
            nxt = next((x for x in found if x > after), found[0])
            check(page.js("return location.hash") == "#item-%d" % nxt, "n finds again")
            box.clear()
            box.send_keys("xyzzy" + Keys.ENTER)
            page.wait_drawn()
            check("No item holds" in page.status() and page.js("return location.hash") == "#item-%d" % nxt,
                  "a text no item holds is told and the item stays")

            # Access: landmarks, labels, the focus shown.
            check(page.js("return !!document.querySelector('header') && !!document.querySelector('nav[aria-label]')"
                          " && !!document.querySelector('main') && !!document.querySelector('[role=search]')"),
                  "landmarks: banner, navigation, main, search")
            unlabelled = page.js("return [...document.querySelectorAll('input')].filter(i => !i.labels.length).map(i => i.id)")
            check(not unlabelled, "every input has its label %s" % unlabelled)
            page.js("document.activeElement.blur()")
            browser.driver.find_element(By.TAG_NAME, "body").send_keys(Keys.TAB)
            browser.driver.switch_to.active_element.send_keys(Keys.TAB)
            style = page.js("return getComputedStyle(document.activeElement).outlineStyle")
            check(style not in ("none", ""), "the focus is shown (%s)" % style)
            page.d.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "print"})
            check(page.js("return getComputedStyle(document.querySelector('nav')).display") == "none"
                  and page.js("return getComputedStyle(document.querySelector('.card')).display") != "none",
                  "the print stylesheet keeps the item, not the controls")
            page.d.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": ""})

            # Nothing asked of any other host, nothing refused by the page's policy.
            names = page.js("return performance.getEntriesByType('resource').map(e => e.name)")
            check(all(x.startswith(server.url) for x in names), "every request is to the site's own folder")
            check(all(p.split("?")[0].lstrip("/") in {f.name for f in site.iterdir()} for p in server.paths),
                  "the server was asked only for the site's files")
            errors = [e for e in browser.driver.get_log("browser") if e["level"] == "SEVERE"]
            check(not errors, "no error in the console %s" % errors[:3])

        # The phone.
        with sb.Server(str(site)) as server, sb.Browser(360, 740) as browser:
            page = Page(browser, server.url + "index.html")
            for hash_, shot in [("#item-2", "site-phone.png"), ("#name-60", "site-phone-names.png"),
                                ("#geo-1", "site-phone-geo.png")]:
                page.open(hash_)
                width = page.js("return document.documentElement.scrollWidth")
                check(width <= 360, "%s fits 360 px (%d)" % (hash_, width))
                browser.driver.save_screenshot(str(out / shot))

        # From file://, with a selection's site.
        with sb.Browser(1024, 768) as browser:
            page = Page(browser, (small / "index.html").as_uri())
            conv = [it["number"] for it in dump("--keyword", "CONVENTION")]
            page.open("#item-%d" % conv[1])
            check(page.heading() == reading(by_number[conv[1]]["name"]), "file://: a link to an item")
            check("CONVENTION" in page.js("return document.getElementById('selection').textContent"),
                  "file://: the page says what was selected")
            page.key(Keys.END)
            check(page.heading() == reading(by_number[conv[-1]]["name"]), "file://: End is the last selected")
            page.key("3")
            check(page.current_row("names") is not None, "file://: the names")
            js = page.d.execute_async_script("kvmrFindAll(arguments[0]).then(arguments[1])", "press")
            check(js == [it["number"] for it in dump("--keyword", "CONVENTION", "--find", "press")],
                  "file://: the find over the selection")
            page.open("#item-%d" % next(x for x in by_number if x not in conv))
            check("not in this directory" in page.status(), "file://: an item not selected is told")
            errors = [e for e in browser.driver.get_log("browser") if e["level"] == "SEVERE"]
            check(not errors, "file://: no error in the console %s" % errors[:3])
    finally:
        shutil.rmtree(work, ignore_errors=True)

    print("%d check(s) failed" % len(failures) if failures else "all checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

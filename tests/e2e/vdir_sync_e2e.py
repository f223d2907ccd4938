"""An edition kept in step with a CardDAV server, with real parts: Radicale as the server
(started here on 127.0.0.1 at a free port, with its own storage folder, stopped at the end),
vdirsyncer syncing a local folder with it, and khard reading that folder.

  (a) an address book imported, built and exported to the folder, then synced: the server
      holds every card, with its UID;
  (b) an item edited (`edit`, with a scripted editor), exported and synced: the server's card
      shows the edit and keeps its photo, birthday and parameters;
  (c) a card changed and one added on the server (HTTP PUT), synced, the folder merged into
      the source, built: the item shows the server's change and keeps a keyword added by hand;
  (d) a card deleted on the server, synced, merged: the merge names it;
  and khard lists and shows every exported card, its name in its own case and script.

usage: vdir_sync_e2e.py path/to/kvmr-edition
Ends with status 77 when radicale, vdirsyncer or khard is missing."""

import http.client
import os
import pathlib
import shutil
import socket
import subprocess
import sys
import tempfile
import time

failures = []


def check(ok, what, detail=""):
    print(("ok    " if ok else "FAIL  ") + what, flush=True)
    if not ok:
        failures.append(what)
        if detail:
            print("      " + detail.replace("\n", "\n      "), flush=True)


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def card(body):
    return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + body + "END:VCARD\r\n"


ANN = card(
    "UID:ann-lee-1\r\nN:Lee;Ann;;;\r\nFN:Ann Lee\r\nitem1.TEL;type=CELL;type=pref:+1 512 555 0100\r\n"
    "item1.X-ABLabel:_$!<Mobile>!$_\r\nEMAIL;type=INTERNET;type=WORK:ann@example.org\r\n"
    "ADR;type=HOME:;;1 Elm St;Austin;TX;78701;USA\r\nBDAY;value=date:1980-04-05\r\n"
    "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD/\r\nCATEGORIES:Friends\r\n")
ZOE = card("UID:zoe-chen-2\r\nN:Chén;Zoë;;;\r\nFN:Zoë Chén\r\nTEL;TYPE=HOME:+44 20 7946 0000\r\n"
           "ADR:;;10 Downing St;London;;SW1A 2AA;United Kingdom\r\nCATEGORIES:Friends\r\n")
YULIA = card("UID:yulia-3\r\nFN:Юлия Щукина\r\nEMAIL:yulia@example.ru\r\nCATEGORIES:Chess\r\n")
BOB = card("UID:bob-stone-4\r\nN:Stone;Bob;;;\r\nFN:Bob Stone\r\nEMAIL:bob@stone.example\r\n"
           "TEL;TYPE=WORK:617 555 0102\r\nCATEGORIES:Chess\r\n")
BOB_NEWER = BOB.replace("bob@stone.example", "bob@newjob.example")
DANA = card("UID:dana-5\r\nFN:Dana Park\r\nEMAIL:dana@example.kr\r\nCATEGORIES:Chess\r\n")


class Server:
    def __init__(self, root):
        self.port = free_port()
        self.storage = root / "collections"
        conf = root / "radicale.conf"
        conf.write_text(
            f"[server]\nhosts = 127.0.0.1:{self.port}\n[auth]\ntype = none\n"
            f"[rights]\ntype = authenticated\n[storage]\nfilesystem_folder = {self.storage}\n"
            "[web]\ntype = none\n[logging]\nlevel = warning\n")
        self.log = open(root / "radicale.log", "w")
        self.proc = subprocess.Popen([shutil.which("radicale"), "--config", str(conf)],
                                     stdout=self.log, stderr=subprocess.STDOUT)
        for _ in range(100):
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=0.2).close()
                break
            except OSError:
                time.sleep(0.1)
        self.book = "/user/contacts/"
        self.request("MKCOL", "/user/")
        self.request("MKCOL", self.book, body=(
            '<?xml version="1.0"?><mkcol xmlns="DAV:" '
            'xmlns:C="urn:ietf:params:xml:ns:carddav"><set><prop><resourcetype><collection/>'
            '<C:addressbook/></resourcetype></prop></set></mkcol>'),
            headers={"Content-Type": "application/xml"})

    def request(self, method, path, body=None, headers=None):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        c.request(method, path, body=body.encode() if body else None, headers=headers or {})
        r = c.getresponse()
        data = r.read()
        c.close()
        return r.status, data

    def cards(self):
        """The server's cards by UID, from its storage folder."""
        out = {}
        for f in (self.storage / "collection-root" / "user" / "contacts").glob("*.vcf"):
            text = f.read_text(encoding="utf-8")
            uid = [l[4:].strip() for l in text.splitlines() if l.startswith("UID:")]
            out[uid[0] if uid else f.name] = text.replace("\r\n ", "")
        return out

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        self.log.close()


def main():
    tool = os.path.abspath(sys.argv[1])
    for needed in ("radicale", "vdirsyncer", "khard"):
        if not shutil.which(needed):
            print(f"skipped: {needed} is not installed (make deps installs it)")
            return 77
    root = pathlib.Path(tempfile.mkdtemp(prefix="kvmr-sync-"))
    server = Server(root)
    try:
        return loop(tool, root, server)
    finally:
        server.stop()
        if not failures:
            shutil.rmtree(root, ignore_errors=True)
        else:
            print("left for a look: " + str(root))


def loop(tool, root, server):
    vdir = root / "vdir"
    vdir.mkdir()
    (root / "status").mkdir()
    conf = root / "vdirsyncer.conf"
    conf.write_text(
        f'[general]\nstatus_path = "{root / "status"}"\n\n'
        '[pair book]\na = "local"\nb = "server"\ncollections = null\n\n'
        f'[storage local]\ntype = "filesystem"\npath = "{vdir}"\nfileext = ".vcf"\n\n'
        f'[storage server]\ntype = "carddav"\nurl = "http://127.0.0.1:{server.port}{server.book}"\n')
    env = dict(os.environ, HOME=str(root), XDG_CONFIG_HOME=str(root / "config"),
               XDG_DATA_HOME=str(root / "data"))

    def sync(what):
        r = run(["vdirsyncer", "-c", str(conf), "sync"], env=env)
        check(r.returncode == 0, "vdirsyncer syncs " + what, r.stdout + r.stderr)

    r = run(["vdirsyncer", "-c", str(conf), "discover"], env=env, input="y\n")
    check(r.returncode == 0, "vdirsyncer discovers the pair", r.stdout + r.stderr)

    # (a) import, build, export, sync.
    (root / "book.vcf").write_text(ANN + ZOE + YULIA + BOB, encoding="utf-8")
    source, edition = root / "book.txt", root / "ed"
    r = run([tool, "import", str(root / "book.vcf"), "--out", str(source)])
    check(r.returncode == 0, "the address book is imported", r.stderr)
    r = run([tool, "build", str(source), "--out", str(edition)])
    check(r.returncode == 0, "the source builds", r.stderr)
    r = run([tool, "export", str(edition), "--vdir", str(vdir)])
    check(r.returncode == 0 and "4 written" in r.stdout, "export writes 4 cards", r.stdout + r.stderr)
    sync("the first export")
    cards = server.cards()
    check(sorted(cards) == ["ann-lee-1", "bob-stone-4", "yulia-3", "zoe-chen-2"],
          "(a) the server holds every card with its UID", str(sorted(cards)))
    check("FN:Zoë Chén" in cards.get("zoe-chen-2", ""), "(a) a name keeps its case and marks")

    # (b) an edit in kvmr reaches the server, the rest of the card with it.
    editor = root / "editor.sh"
    editor.write_text("#!/bin/sh\nsed -i 's/^phone: +1 512 555 0100 (CELL)$/phone: +1 512 555 0199 (CELL)/' \"$1\"\n")
    editor.chmod(0o755)
    r = run([tool, "edit", str(edition)], env=dict(os.environ, EDITOR=str(editor), VISUAL=str(editor)),
            stdin=subprocess.DEVNULL)
    check(r.returncode == 0, "(b) edit with a scripted editor", r.stdout + r.stderr)
    r = run([tool, "export", str(edition), "--vdir", str(vdir)])
    check(r.returncode == 0 and "1 written, 3 kept" in r.stdout,
          "(b) export rewrites only the edited card", r.stdout + r.stderr)
    sync("the edit")
    ann = server.cards().get("ann-lee-1", "")
    check("+1 512 555 0199" in ann and "+1 512 555 0100" not in ann,
          "(b) the server's card shows the edit", ann)
    # The server writes a card in its own way (properties sorted, parameters in capitals).
    low = ann.lower()
    check("photo;encoding=b;type=jpeg:/9j/4aaq" in low and "bday;value=date:1980-04-05" in low
          and "email;type=internet,work:ann@example.org" in low
          and "tel;type=cell,pref:+1 512 555 0199" in low.replace("item1.", "")
          and "x-ablabel:_$!<mobile>!$_" in low,
          "(b) and keeps its photo, birthday and parameters", ann)

    # (c) the server's changes come back through the folder.
    status, _ = server.request("PUT", server.book + "bob-stone-4.vcf", BOB_NEWER,
                               {"Content-Type": "text/vcard"})
    check(status in (201, 204), f"(c) a card changed on the server ({status})")
    status, _ = server.request("PUT", server.book + "dana-5.vcf", DANA, {"Content-Type": "text/vcard"})
    check(status == 201, f"(c) a card added on the server ({status})")
    sync("the server's changes")
    # The source to merge into is the edition's own (the edit above was made in the edition),
    # with a keyword added by hand.
    r = run([tool, "dump", str(edition), "--format", "items"])
    text = r.stdout.replace("name: BOB STONE\n", "name: BOB STONE\n", 1)
    at = text.index("name: BOB STONE\n")
    kw = text.index("keywords: CHESS\n", at)
    text = text[:kw] + "keywords: CHESS VIP\n" + text[kw + len("keywords: CHESS\n"):]
    source.write_text(text)
    r = run([tool, "merge", str(source), str(vdir)])
    check(r.returncode == 0, "(c) the folder merges into the source", r.stderr)
    check("BOB STONE: updated (e-mail)" in r.stderr and "DANA PARK: added" in r.stderr,
          "(c) the merge tells the change and the new card", r.stderr)
    r = run([tool, "build", str(source), "--out", str(edition)])
    check(r.returncode == 0, "(c) the merged source builds", r.stderr)
    r = run([tool, "dump", str(edition), "--format", "text", "--find", "bob"])
    check("bob@newjob.example" in r.stdout and "CHESS VIP" in r.stdout,
          "(c) the item shows the server's change and keeps the keyword added by hand", r.stdout)

    # (d) a card deleted on the server is named by the merge.
    status, _ = server.request("DELETE", server.book + "yulia-3.vcf")
    check(status in (200, 204), f"(d) a card deleted on the server ({status})")
    sync("the deletion")
    r = run([tool, "merge", str(source), str(vdir)])
    check(r.returncode == 0 and "YULIYA SHCHUKINA: not in " in r.stderr,
          "(d) the merge names the card that left", r.stderr)

    # khard reads the folder as an address book.
    r = run([tool, "export", str(edition), "--vdir", str(vdir)])
    check(r.returncode == 0, "the merged edition exports", r.stdout + r.stderr)
    kconf = root / "khard.conf"
    kconf.write_text(f"[addressbooks]\n[[book]]\npath = {vdir}\n\n[general]\neditor = /bin/true\n"
                     "merge_editor = /bin/true\n")
    r = run(["khard", "-c", str(kconf), "list"], env=env)
    listed = r.stdout
    check(r.returncode == 0 and "has no UID" not in r.stdout + r.stderr,
          "khard lists the folder without a complaint", r.stdout + r.stderr)
    for name in ("Ann Lee", "Zoë Chén", "Bob Stone", "Dana Park", "Юлия Щукина"):
        check(name in listed, f"khard lists {name} as the card names it", listed)
    r = run(["khard", "-c", str(kconf), "show", "--format", "pretty", "Zoë"], env=env)
    check(r.returncode == 0 and "Zoë Chén" in r.stdout, "khard shows a card", r.stdout + r.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

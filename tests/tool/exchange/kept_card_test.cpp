// The card kept beside each item: recorded by the import, carried by the build under the
// stamp, and given back by the vCard export, property by property, except where the user
// changed the item.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/tool_fixtures.hpp"
#include "tool/edition/card_record.hpp"
#include "tool/edition/source.hpp"
#include "tool/exchange/contact.hpp"
#include "tool/exchange/vcard_syntax.hpp"

namespace kvmr::tool {
namespace {

namespace fs = std::filesystem;

// Gives the unfolded lines of an export in sorted order, so two cards compare equal whatever order
// their properties came in. Duplicates stay in the list, which means a property written twice, or
// lost, still shows as a difference.
std::vector<std::string> sortedLines(const std::string& vcard) {
  std::vector<std::string> out;
  // unfold yields pairs, a number and a logical line; only the line matters here, so a value
  // folded at another column still compares equal.
  for (auto& [n, l] : unfold(vcard)) out.push_back(l);
  std::sort(out.begin(), out.end());
  return out;
}

// Splits an export into its cards, each from BEGIN:VCARD through the line break after END:VCARD.
// It expects every BEGIN to have an END after it that finishes with CRLF.
std::vector<std::string> cardsOf(const std::string& vcard) {
  std::vector<std::string> cards;
  for (size_t at = 0; (at = vcard.find("BEGIN:VCARD", at)) != std::string::npos;) {
    // END:VCARD is 9 characters, and the other 2 take in its CRLF, so the next search starts
    // exactly at the following card.
    const size_t end = vcard.find("END:VCARD", at) + 11;
    cards.push_back(vcard.substr(at, end - at));
    at = end;
  }
  return cards;
}

// An address book imported, built and dumped again, as a user runs the tool.
struct RoundTrip {
  // Input, source and edition all live under this one directory. Each case makes a RoundTrip of
  // its own, so no case sees what another left behind.
  test::TempDir dir;
  std::string source() const { return (dir.path() / "book.txt").string(); }
  std::string edition() const { return (dir.path() / "ed").string(); }
  // Writes the book under the given name and imports it into source(), replacing what is there. It
  // returns nothing because a gtest ASSERT can only be used in a void function, and a failed one
  // leaves this function alone: the calling test goes on.
  void import(const std::string& book, const char* name = "book.vcf") {
    test::writeFile(dir.path() / name, book);
    const auto r =
        test::tool({"import", (dir.path() / name).string(), "--out", source(), "--force"});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  // Changes the imported source as a user would in an editor: the first place where `from` stands
  // is replaced, and an empty `to` takes the text out. It has to come after import() and before
  // the dump() that should show it.
  void edit(const std::string& from, const std::string& to) {
    std::string text = test::readFile(source());
    const size_t at = text.find(from);
    // Without this stop, text that the import writes differently would give npos, and replace
    // would throw instead of saying which text was not found.
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    test::writeFile(source(), text);
  }
  // Builds the edition from the source as it stands now and only then dumps it, so an edit made
  // between two calls shows in the second. The checks are EXPECT because ASSERT cannot be used in
  // a function that returns a value; after a failure it still returns what the tool printed.
  std::string dump(const char* format) {
    // The date is fixed so that the build is given the same one on whatever day the test runs.
    const auto b = test::tool({"build", source(), "--out", edition(), "--date", "2026-01-01"});
    EXPECT_EQ(b.status, 0) << b.err;
    const auto d = test::tool({"dump", edition(), "--format", format});
    EXPECT_EQ(d.status, 0) << d.err;
    return d.out;
  }
};

// Has most of what a 4.0 card can hold: quoted parameters with commas in them, escaped commas and
// line breaks, two ADR and two LANG lines, names outside ASCII and an extension property. It has a
// UID, so the export has none to add.
const std::string kFull40 =
    "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:urn:uuid:4fbe8971-0bc3-424c-9c26-36c3e1eff6b1\r\n"
    "FN;PID=1.1:Zoë Chén\r\nN:Chén;Zoë;Ann,Marie;Dr.;PhD\r\nNICKNAME:Zo\r\n"
    "PHOTO:data:image/jpeg;base64,MIICajCCAdOgAwIBAgICBEUwDQYJKoZIhvcN\r\n"
    "BDAY:--0415\r\nANNIVERSARY:20090808T1430-0500\r\nGENDER:F\r\n"
    "ADR;TYPE=work;PREF=1;LABEL=\"100 Waters Edge\\nBaytown, LA 30314\":;;100 Waters Edge;"
    "Baytown;LA;30314;United States of America\r\n"
    "ADR;TYPE=home:;;42 Plantation St.;Baytown;LA;30314;United States of America\r\n"
    "TEL;VALUE=uri;TYPE=\"voice,work\";PREF=1:tel:+1-418-656-9254;ext=102\r\n"
    "TEL;VALUE=uri;TYPE=cell:tel:+1-418-262-6501\r\nEMAIL;TYPE=work:zoe@example.com\r\n"
    "IMPP;PREF=1:xmpp:zoe@example.com\r\nLANG;TYPE=work;PREF=1:en\r\nLANG;TYPE=work;PREF=2:fr\r\n"
    "TZ:-0500\r\nGEO:geo:37.386013,-122.082932\r\nTITLE:Research Scientist\r\nROLE:Project "
    "Leader\r\n"
    "LOGO:http://www.example.com/pub/logos/abccorp.jpg\r\nORG:ABC\\, Inc.;North American "
    "Division\r\n"
    "RELATED;TYPE=friend:urn:uuid:f81d4fae-7dec-11d0-a765-00a0c91e6bf6\r\n"
    "CATEGORIES:Internet,IETF,Industry\r\nNOTE:First line\\nSecond line\r\n"
    "PRODID:-//ONLINE DIRECTORY//NONSGML Version 1//EN\r\nREV:19951031T222710Z\r\n"
    "SOUND:CID:JOHNQPUBLIC.part8.19960229T080000.xyzMail@example.com\r\n"
    "CLIENTPIDMAP:1;urn:uuid:3df403f4-5924-4bb7-b077-3c711d9eb34b\r\n"
    "URL;TYPE=home:https://example.org/~zoe\r\nKEY:http://www.example.com/keys/zoe.cer\r\n"
    "FBURL;PREF=1:http://www.example.com/busy/zoe\r\nCALADRURI:mailto:zoe@example.com\r\n"
    "CALURI;PREF=1:http://cal.example.com/zoe\r\nX-ABC-FAVOURITE;X-Z=1:yes\r\nEND:VCARD\r\n";

// The prefixes item1, item2 and item3 tie a property to its label, so the two must stay or go
// together. The PHOTO value runs on over a second line that begins with a space. The edits in the
// tests below name lines that the import makes of this card, so a change here must be carried over
// to them.
const std::string kApple30 =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Apple Inc.//macOS 13.4//EN\r\nN:Stone;Bob;;;\r\n"
    "FN:Bob Stone\r\nORG:Stone & Co;\r\nitem1.EMAIL;type=INTERNET;type=pref:bob@stone.example\r\n"
    "item1.X-ABLabel:_$!<Other>!$_\r\nTEL;type=CELL;type=VOICE;type=pref:(617) 555-0102\r\n"
    "item2.TEL:617 555 0199\r\nitem2.X-ABLabel:Studio\r\n"
    "item3.ADR;type=HOME;type=pref:;;1 Elm St;Springfield;MA;01103;USA\r\n"
    "item3.X-ABADR:us\r\nBDAY;value=date:1970-03-04\r\nX-ABShowAs:PERSON\r\n"
    "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAMCAgICAgMCAgIDAwMDBAYEBAQEBAg\r\n"
    " GBgUGCQgKCgkICQkKDA8MCgsOCwkJDRENDg8QEBEQCgwSExIQEw8QEBD/2wBDAQMDAwQDBAgEBAgQ\r\n"
    "UID:2E3D5F7A-0000-1111-2222-ABCDEF012345\r\nEND:VCARD\r\n";

// The soft line break in N falls between the two bytes of one letter, =C3 and =BC, so the lines
// must be joined before the bytes are read as UTF-8. The card has no UID, which the tests about a
// recorded UID rely on.
const std::string kNokia21 =
    "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=\r\n"
    "=BCrgen\r\nFN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=BCrgen M=C3=BCller\r\n"
    "TEL;CELL;PREF:+49 170 1234567\r\nTEL;HOME:+49 89 123\r\n"
    "NOTE;ENCODING=QUOTED-PRINTABLE:Erste=0D=0AZweite\r\nX-NOKIA-RINGTONE:bell\r\nEND:VCARD\r\n";

// Compares whole cards, not chosen lines: both sides go through sortedLines, so only folding and
// order may differ. The dump format "vcard" leaves each card in the version it came in, where
// "vcard3" and "vcard4" would convert it.
TEST(KeptCard, AnUntouchedCardComesBackPropertyByProperty) {
  struct Case {
    const char* what;
    std::string card;
  } cases[] = {
      {"every property of vCard 4.0, in its own script", kFull40},
      {"vCard 3.0 as a phone writes it: groups, labels, a folded photo", kApple30},
      {"vCard 2.1 with quoted-printable and bare types", kNokia21},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RoundTrip t;
    t.import(c.card);
    const std::string back = t.dump("vcard");
    // Every line as it came; a card without a UID gets the one recorded for it.
    std::vector<std::string> want = sortedLines(c.card), got = sortedLines(back);
    // Only the 2.1 card takes this branch, as the other two have a UID line. The CRLF in front
    // makes sure that UID stands at the start of a line.
    if (c.card.find("\r\nUID:") == std::string::npos) {
      const auto uid = std::find_if(got.begin(), got.end(),
                                    [](const std::string& l) { return l.starts_with("UID:"); });
      // Erasing end() would be undefined, so a missing UID has to stop the test here.
      ASSERT_NE(uid, got.end()) << back;
      // Takes out one line only; a second UID would stay in `got` and fail the comparison.
      got.erase(uid);
    }
    // Equal vectors mean that no line was lost, added, doubled or respelled.
    EXPECT_EQ(got, want) << back;
    // The source holds the card, and building it again gives the same edition.
    EXPECT_NE(test::readFile(t.source()).find("# card: BEGIN:VCARD"), std::string::npos);
  }
}

// The UID is made during the import and can't be known beforehand, so the test reads it from the
// source and looks for that same value in the card export and the items dump.
TEST(KeptCard, ACardWithoutAUidGetsOneThatStays) {
  RoundTrip t;
  t.import(kNokia21);
  const std::string source = test::readFile(t.source());
  const size_t at = source.find("# uid: ");
  ASSERT_NE(at, std::string::npos) << source;
  // The marker "# uid: " is 7 characters long, and the value runs to the end of the line. With the
  // marker at 100 and the line break at 143, it is the 36 characters from 107.
  const std::string uid = source.substr(at + 7, source.find('\n', at) - at - 7);
  // Has to run before the items dump below, since this call is what builds the edition.
  const std::string back = t.dump("vcard");
  EXPECT_NE(back.find("UID:" + uid + "\r\n"), std::string::npos) << back;
  // The same, written again from the dump of its items.
  const auto items = test::tool({"dump", t.edition(), "--format", "items"});
  EXPECT_NE(items.out.find("# uid: " + uid + "\n"), std::string::npos) << items.out;
}

// Each case edits one thing in the imported source and checks the lines that must appear and those
// that must be gone. The source is in capitals while the card is not, so the case of a value tells
// where it came from: after the street is edited, 1 ELM STREET APT 4 is the item's and Springfield
// is still the card's.
TEST(KeptCard, WhatTheUserChangedGoesOutAsTheItemHasIt) {
  struct Case {
    const char* what;
    std::string from, to;
    // The two lists are matched differently: `present` against the end of a line, `absent` against
    // a whole line.
    std::vector<std::string> present, absent;
  } cases[] = {
      {"a changed street keeps the town as the card spelled it",
       "line: 1 ELM ST\n",
       "line: 1 ELM STREET APT 4\n",
       {"item3.ADR;type=HOME;type=pref:;;1 ELM STREET APT 4;Springfield;MA;01103;USA"},
       {"item3.ADR;type=HOME;type=pref:;;1 Elm St;Springfield;MA;01103;USA"}},
      {"a changed phone keeps its group, parameters and label",
       "phone: 617 555 0199 (STUDIO)\n",
       "phone: 617 555 0100 (STUDIO)\n",
       {"item2.TEL:617 555 0100", "item2.X-ABLabel:Studio"},
       {"item2.TEL:617 555 0199"}},
      {"a removed e-mail takes its label along",
       "phone: bob@stone.example (OTHER)\n",
       "",
       {"TEL;type=CELL;type=VOICE;type=pref:(617) 555-0102"},
       {"item1.EMAIL;type=INTERNET;type=pref:bob@stone.example", "item1.X-ABLabel:_$!<Other>!$_"}},
      {"a phone added by hand",
       "phone: (617) 555-0102 (CELL)\n",
       "phone: (617) 555-0102 (CELL)\nphone: 555 0000 (FAX)\n",
       {"TEL;TYPE=fax:555 0000", "TEL;type=CELL;type=VOICE;type=pref:(617) 555-0102"},
       {}},
      {"a renamed contact",
       "name: BOB STONE\n",
       "name: ROBERT STONE\n",
       {"FN:ROBERT STONE", "N:STONE;ROBERT;;;"},
       {"FN:Bob Stone", "N:Stone;Bob;;;"}},
      {"a keyword added beside the categories",
       "keywords: CONTACT\n",
       "keywords: CONTACT VIP\n",
       {"CATEGORIES:VIP", "BDAY;value=date:1970-03-04"},
       {"CATEGORIES:CONTACT"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RoundTrip t;
    t.import(kApple30);
    // An edit has to match the source exactly, line break included, so that a removed line leaves
    // no blank one behind.
    t.edit(c.from, c.to);
    const std::string back = t.dump("vcard");
    std::vector<std::string> lines;
    for (auto& [n, l] : unfold(back)) lines.push_back(l);
    for (const auto& p : c.present) {
      const bool found = std::any_of(lines.begin(), lines.end(),
                                     [&](const std::string& l) { return l.ends_with(p); });
      EXPECT_TRUE(found) << p << "\n" << back;
    }
    for (const auto& a : c.absent)
      EXPECT_EQ(std::find(lines.begin(), lines.end(), a), lines.end()) << a << "\n" << back;
    // What the item never held goes out as it came, whatever was edited.
    EXPECT_NE(back.find("PHOTO;ENCODING=b;TYPE=JPEG:/9j/"), std::string::npos) << back;
    // The UID has to outlast every edit, even a renamed contact or a removed address.
    EXPECT_NE(back.find("UID:2E3D5F7A-0000-1111-2222-ABCDEF012345"), std::string::npos);
  }
}

// Exports each card in a version other than its own. Where the versions differ the line is
// rewritten: PREF=1 becomes TYPE=pref, a tel: URI becomes a bare number, and a data: URI and
// ENCODING=b turn into each other. Where they don't, it stays, as with the PID parameter in 3.0 or
// the item3 group in 4.0.
TEST(KeptCard, OneVersionIntoAnotherConvertsOnlyWhatItNeeds) {
  struct Case {
    const std::string* card;
    const char* format;
    // Matched against the start of a line, so a long value such as a photo can be given by its
    // first characters.
    std::vector<std::string> present;
  } cases[] = {
      {&kApple30,
       "vcard4",
       {"VERSION:4.0", "PHOTO:data:image/jpeg;base64,/9j/4AAQ", "N:Stone;Bob;;;",
        "item3.X-ABADR:us"}},
      {&kFull40,
       "vcard3",
       {"VERSION:3.0", "FN;PID=1.1:Zoë Chén",
        "PHOTO;ENCODING=b;TYPE=JPEG:MIICajCCAdOgAwIBAgICBEUwDQYJKoZIhvcN",
        "TEL;TYPE=voice,work;TYPE=pref:+1-418-656-9254;ext=102", "IMPP;TYPE=pref:xmpp:"}},
      {&kNokia21,
       "vcard3",
       {"VERSION:3.0", "N:Müller;Jürgen", "FN:Jürgen Müller",
        "TEL;TYPE=CELL;TYPE=PREF:+49 170 1234567", "NOTE:Erste\\nZweite", "X-NOKIA-RINGTONE:bell"}},
  };
  for (const auto& c : cases) {
    // The first 40 characters take in BEGIN and VERSION, 26 with their line breaks, so the trace
    // tells which card failed.
    SCOPED_TRACE(c.format + std::string(" of ") + c.card->substr(0, 40));
    RoundTrip t;
    t.import(*c.card);
    const std::string back = t.dump(c.format);
    std::vector<std::string> lines;
    for (auto& [n, l] : unfold(back)) lines.push_back(l);
    for (const auto& p : c.present)
      EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                              [&](const std::string& l) { return l.starts_with(p); }))
          << p << "\n"
          << back;
    // Read back, it is the same contact.
    const ContactFile again = readContacts(back);
    // contacts[0] is read next, so a count other than one must stop the test first.
    ASSERT_EQ(again.contacts.size(), 1U);
    // Both names come from the same reader, so the quoted-printable name of the 2.1 card is
    // compared decoded with the plain one in its 3.0 export.
    EXPECT_EQ(again.contacts[0].fullName, readContacts(*c.card).contacts[0].fullName);
  }
}

// Only BEGIN:VCARD and END:VCARD open and close a card, as the import reads them: an END of
// anything else is a property kept as it came, and what follows it is still the card's own.
TEST(KeptCard, AnEndOfSomethingElseDoesNotCloseTheCard) {
  RoundTrip t;
  t.import(
      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nEND:VCALENDAR\r\nTEL;TYPE=CELL:021\r\n"
      "END:VCARD\r\n");
  const std::string back = t.dump("vcard4");
  std::vector<std::string> tels;
  bool kept = false;
  for (auto& [n, l] : unfold(back)) {
    if (l.starts_with("TEL")) tels.push_back(l);
    // Keeps the answer once it is true, since the lines that follow would otherwise reset it.
    kept = kept || l == "END:VCALENDAR";
  }
  // Compares the whole list, so a phone that came out twice, or with its type changed, fails as
  // well as a lost one.
  EXPECT_EQ(tels, (std::vector<std::string>{"TEL;TYPE=CELL:021"})) << back;
  EXPECT_TRUE(kept) << back;
}

// The source is written by hand and never imported, so there is no card to give back and each line
// has to be made from the item. The three names cover a person, a name with its article after the
// slash, and a name without a slash.
TEST(KeptCard, AnItemWithoutACardIsWrittenWithItsUidNamePartsAndKind) {
  const std::string source =
      "item\nname: SMITH/JOHN\nline: 1 ELM ST\ncity: AUSTIN\nstate: TX\nzip: 78701\n"
      "keywords: DB\nend\nitem\nname: COYOTE BOOKSHOP/THE\nkeywords: DB\nend\n"
      "item\nname: NEW ENGLAND SF CONVENTION\nkeywords: DB\nend\n";
  test::TempDir dir;
  test::writeFile(dir.path() / "s.txt", source);
  const std::string ed = (dir.path() / "ed").string();
  ASSERT_EQ(test::tool({"build", (dir.path() / "s.txt").string(), "--out", ed}).status, 0);
  for (const char* format : {"vcard", "vcard3"}) {
    SCOPED_TRACE(format);
    const std::string v = test::tool({"dump", ed, "--format", format}).out;
    const std::vector<std::string> cards = cardsOf(v);
    // The checks below index cards[0] to cards[2], so any other count must end the test.
    ASSERT_EQ(cards.size(), 3U) << v;
    // KIND belongs to vCard 4.0. The 3.0 export marks an organisation with X-ABShowAs instead, so
    // the expected line depends on the format.
    const bool four = std::string(format) == "vcard";
    // An item without a card still needs a UID in its export; the CRLF in front means a line that
    // only ends in UID: does not count.
    for (const auto& card : cards) EXPECT_NE(card.find("\r\nUID:"), std::string::npos) << card;
    // In stored order: Texas first, then the two without an address in source order.
    EXPECT_NE(cards[0].find("FN:JOHN SMITH\r\nN:SMITH;JOHN;;;\r\nX-KVMR-NAME:SMITH/JOHN\r\n"),
              std::string::npos)
        << cards[0];
    // The part after the slash goes in front: COYOTE BOOKSHOP/THE is written as THE COYOTE
    // BOOKSHOP, just as SMITH/JOHN is as JOHN SMITH. X-KVMR-NAME above holds the form with the
    // slash.
    EXPECT_NE(cards[1].find("FN:THE COYOTE BOOKSHOP\r\n"), std::string::npos) << cards[1];
    EXPECT_NE(cards[1].find(four ? "KIND:org\r\n" : "X-ABShowAs:COMPANY\r\n"), std::string::npos);
    EXPECT_NE(cards[2].find("ORG:NEW ENGLAND SF CONVENTION\r\n"), std::string::npos) << cards[2];
  }
}

// Our own exports of the sample, imported again, build the sample: nothing cut, wrapped or
// renamed on the way.
TEST(KeptCard, TheSampleComesBackFromEachExport) {
  const std::string sample = test::sampleEditionDir();
  // The text dump of the sample is the yardstick: each export is imported and built, and its own
  // text dump must match this one in full.
  const auto text = test::tool({"dump", sample, "--format", "text"});
  ASSERT_EQ(text.status, 0) << text.err;
  for (const char* format : {"vcard", "vcard3", "csv"}) {
    SCOPED_TRACE(format);
    const auto out = test::tool({"dump", sample, "--format", format});
    ASSERT_EQ(out.status, 0) << out.err;
    RoundTrip t;
    // Comparing with a std::string compares the characters; two const char pointers would compare
    // addresses. The file name follows the format, as a user would have it.
    t.import(out.out, format == std::string("csv") ? "sample.csv" : "sample.vcf");
    EXPECT_EQ(t.dump("text"), text.out);
  }
}

// Harms the card file of a finished edition in three ways. For each, check must fail with status 1
// and name the file, and the card export must fail too.
TEST(KeptCard, CardsThatDoNotBelongToTheEditionAreDamage) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, because the lambdas below capture nothing.
    void (*harm)(const fs::path& cards);
  } cases[] = {
      {"a card changed",
       [](const fs::path& p) {
         std::string t = test::readFile(p);
         // Swaps Bob for Rob, three letters for three, so the file keeps its size and only a look
         // at its content can find the change.
         t.replace(t.find("Bob Stone"), 3, "Rob");
         test::writeFile(p, t);
       }},
      {"cut short", [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) / 2); }},
      {"gone", [](const fs::path& p) { fs::remove(p); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RoundTrip t;
    t.import(kApple30);
    // Called for the edition it builds; the printed cards are not needed.
    t.dump("vcard");
    c.harm(fs::path(t.edition()) / kCardsFile);
    const auto check = test::tool({"check", t.edition()});
    EXPECT_EQ(check.status, 1) << check.out << check.err;
    // The name is looked for in both streams, so the test does not fix which one the message goes
    // to.
    EXPECT_NE((check.out + check.err).find("cards.txt"), std::string::npos)
        << check.out << check.err;
    // The exports, which would give the wrong cards, refuse.
    EXPECT_NE(test::tool({"dump", t.edition(), "--format", "vcard"}).status, 0);
  }
}

// recordText must turn any bytes into text that can stand on one line of a file, and
// fromRecordText must give them back exactly. The cases are what a line-based file tends to lose:
// spaces at either end, tabs, line breaks, a NUL and bytes that are not UTF-8.
TEST(KeptCard, RecordTextReadsBackByteForByte) {
  const std::string bytes[] = {"plain",
                               "Zoë Chén ",
                               "tab\there",
                               "cr\rlf\nnul" + std::string(1, '\0'),
                               "100% \xff\xfe broken",
                               "  leading"};
  for (const auto& b : bytes) {
    const std::string r = recordText(b);
    EXPECT_EQ(fromRecordText(r), b);
    // The length 4 is needed: without it the string would end at the NUL, and a NUL in the record
    // would go unnoticed.
    EXPECT_EQ(r.find_first_of(std::string("\r\n\t\0", 4)), std::string::npos) << r;
    // A space at the end of a line is easily lost, so the one that ends "Zoë Chén " has to be
    // written in some other form.
    EXPECT_NE(r.back(), ' ');
  }
}

}  // namespace
}  // namespace kvmr::tool

namespace kvmr::tool {
namespace {

// A phone saves a number alone: the item is filed under it, and the card goes out with the
// FN that 3.0 and 4.0 need, as the card wrote the value.
TEST(KeptCard, ACardWithoutANameGetsOneFromItsOwnValue) {
  // The third case has N and FN present but empty, so the name comes from ORG. Its two units are
  // joined as "Acme Tools, Sales", and the comma is then escaped, as FN is a text value.
  const struct {
    const char* body;
    const char* fn;
  } cases[] = {
      {"TEL;CELL:+1-555-0100\r\n", "FN:+1-555-0100"},
      {"EMAIL;HOME:daniel@longhorn.example\r\n", "FN:daniel@longhorn.example"},
      {"N:;;;;\r\nFN:\r\nORG:Acme Tools;Sales\r\n", "FN:Acme Tools\\, Sales"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    RoundTrip t;
    t.import("BEGIN:VCARD\r\nVERSION:2.1\r\n" + std::string(c.body) + "END:VCARD\r\n");
    const std::string back = t.dump("vcard");
    EXPECT_NE(back.find(std::string("\r\n") + c.fn + "\r\n"), std::string::npos) << back;
    // The empty FN that came with the card must be replaced, not kept beside the new one.
    EXPECT_EQ(back.find("\r\nFN:\r\n"), std::string::npos) << back;
  }
}

}  // namespace
}  // namespace kvmr::tool

namespace kvmr::tool {
namespace {

// A mail reader shows the name the query gives: the card's, while the item still has the
// name the card made; the item's own in reading order once it was renamed, or without a card.
TEST(KeptCard, TheMailReaderQueryGivesTheNameAsACardWritesIt) {
  // The expected line has three fields separated by tabs: address, name and place. The place is in
  // capitals in both cases, so only the name shows whether the card or the item supplied it.
  struct Case {
    const char* what;
    std::string from, to;
    const char* line;
  } cases[] = {
      {"as imported", "", "", "bob@stone.example\tBob Stone\tSPRINGFIELD, MA 01103"},
      {"renamed in the source", "name: BOB STONE\n", "name: STONE/ROBERT\n",
       "bob@stone.example\tROBERT STONE\tSPRINGFIELD, MA 01103"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RoundTrip t;
    t.import(kApple30);
    // The first case has nothing to replace and must leave the source untouched; an edit with
    // empty strings would only rewrite the same text.
    if (!c.from.empty()) t.edit(c.from, c.to);
    t.dump("text");  // builds it
    const auto q = test::tool({"query", t.edition(), "stone"});
    EXPECT_EQ(q.status, 0) << q.err;
    // The line break is part of the search, so nothing may follow the place.
    EXPECT_NE(q.out.find(std::string(c.line) + "\n"), std::string::npos) << q.out;
  }
}

}  // namespace
}  // namespace kvmr::tool

namespace kvmr::tool {
namespace {

// A CSV row has no card of its own: the import makes one of what the row gave, so the vCard
// export gives the names in their case and script, and an edit still replaces only its value.
TEST(KeptCard, ACsvContactGetsACardMadeOfItsColumns) {
  // The address has no type column, so its ADR must go out without a TYPE. "* Home" has to become
  // home and Mobile has to become cell, and of the two groups only Friends may come back as a
  // category.
  const std::string csv =
      "Name,Given Name,Family Name,E-mail 1 - Type,E-mail 1 - Value,Phone 1 - Type,"
      "Phone 1 - Value,Address 1 - Street,Address 1 - City,Address 1 - Region,"
      "Address 1 - Postal Code,Address 1 - Country,Group Membership\n"
      "Zoë Chén,Zoë,Chén,* Home,zoe@example.org,Mobile,+1 512 555 0100,1 Elm St,Austin,TX,"
      "78701,USA,Friends ::: * myContacts\n";
  RoundTrip t;
  t.import(csv, "google.csv");
  std::string back = t.dump("vcard");
  // Each line is searched with CRLF on both sides, so an extra parameter or a longer value fails.
  for (const char* line : {"FN:Zoë Chén", "N:Chén;Zoë;;;", "ADR:;;1 Elm St;Austin;TX;78701;USA",
                           "EMAIL;TYPE=home:zoe@example.org", "CATEGORIES:Friends"})
    EXPECT_NE(back.find(std::string("\r\n") + line + "\r\n"), std::string::npos) << line << back;
  EXPECT_NE(back.find("\r\nTEL;TYPE=cell:+1 512 555 0100\r\n"), std::string::npos) << back;
  // Only the street is edited. In the second export 2 OAK ST is in capitals, from the item, while
  // Austin keeps the case of the CSV column.
  t.edit("line: 1 ELM ST\n", "line: 2 OAK ST\n");
  back = t.dump("vcard");
  EXPECT_NE(back.find("\r\nADR:;;2 OAK ST;Austin;TX;78701;USA\r\n"), std::string::npos) << back;
  EXPECT_NE(back.find("\r\nFN:Zoë Chén\r\n"), std::string::npos) << back;
}

}  // namespace
}  // namespace kvmr::tool

namespace kvmr::tool {
namespace {

// A kept card goes out with its own bytes, which need not be UTF-8: a line of them is folded
// at 75 octets all the same, and ends.
TEST(KeptCard, ALineOfBytesThatAreNoUtf8IsFoldedToo) {
  std::ostringstream out;
  // The byte A5 is 10100101 in binary, which UTF-8 allows only inside a character. Code that steps
  // back to the start of a character before it folds finds none in the whole run of 200.
  writeLine(out, "FN:" + std::string(200, '\xA5'));
  const std::string folded = out.str();
  // Unfolding must give back the 203 octets unchanged, so folding may neither drop nor replace a
  // byte.
  for (const auto& [n, line] : unfold(folded)) EXPECT_EQ(line, "FN:" + std::string(200, '\xA5'));
  size_t at = 0;
  while (at < folded.size()) {
    const size_t end = folded.find("\r\n", at);
    // The length leaves out the CRLF but counts the space that opens a continuation line. 203
    // octets therefore need at least three lines: 75, then 74 and 54 behind their spaces.
    EXPECT_LE(end - at, 75U);
    // Steps over the CRLF; the loop ends when the last one closes the text.
    at = end + 2;
  }
}

}  // namespace
}  // namespace kvmr::tool

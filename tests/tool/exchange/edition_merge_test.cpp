// Address books merged into a source that has been edited by hand: what matches is updated,
// what was added by hand stays, the rest of the source is left byte for byte.

#include <gtest/gtest.h>

#include <sstream>

#include "support/tool_fixtures.hpp"
#include "tool/edition/source.hpp"
#include "tool/exchange/contact.hpp"
#include "tool/exchange/merge.hpp"
#include "tool/tool.hpp"

namespace kvmr::tool {
namespace {

std::string card(const std::string& body) {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + body + "END:VCARD\r\n";
}

const std::string kAnn = card(
    "UID:ann-1\r\nFN:Ann Lee\r\nADR:;;1 Main St;Amherst;MA;01002;USA\r\n"
    "TEL;TYPE=CELL:413-555-0101\r\nCATEGORIES:Friends\r\n");
const std::string kBob =
    card("FN:Bob Stone\r\nADR:;;2 Oak St;Boston;MA;02101;USA\r\nTEL:617-555-0102\r\n");

ContactBook bookOf(const std::string& file) {
  ContactBook book;
  book.name = "c.vcf";
  book.contacts = readContacts(file).contacts;
  return book;
}

int run(const std::vector<std::string>& args, std::string& said) {
  std::ostringstream out, err;
  const int status = runTool(args, out, err);
  said = out.str() + err.str();
  return status;
}

std::string replaced(std::string s, const std::string& from, const std::string& to) {
  const size_t at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

struct Book {
  test::TempDir dir;
  std::string source = (dir.path() / "mine.txt").string();
  std::string file(const std::string& name, const std::string& bytes) {
    test::writeFile(dir.path() / name, bytes);
    return (dir.path() / name).string();
  }
};

TEST(Merge, AnUpdateKeepsWhatWasAddedByHand) {
  Book b;
  std::string said;
  ASSERT_EQ(run({"import", b.file("a.vcf", kAnn + kBob), "--out", b.source}, said), 0) << said;
  // By hand: a phone and a keyword for Ann, a line for Bob, a comment of one's own.
  std::string edited = test::readFile(b.source);
  edited = replaced(edited, "phone: 413-555-0101 (CELL)\n",
                    "phone: 413-555-0101 (CELL)\nphone: (800) 555-0000 (DESK)\n");
  edited = replaced(edited, "keywords: FRIENDS\n", "keywords: VIP FRIENDS\n");
  edited = replaced(edited, "name: BOB STONE\n", "name: BOB STONE\nline: C/O ANN\n");
  edited = "# my address book\n" + edited;
  test::writeFile(b.source, edited);

  // Ann moved, has a new cell number and a new category; Bob is as he was; Cy is new.
  const std::string newer =
      b.file("b.vcf", card("UID:ann-1\r\nFN:Ann Lee\r\nADR:;;9 Elm St;Amherst;MA;01002;USA\r\n"
                           "TEL;TYPE=CELL:413-555-0199\r\nCATEGORIES:Friends,Work\r\n") +
                          kBob + card("FN:Cy New\r\nTEL:555-0103\r\n"));
  ASSERT_EQ(run({"merge", b.source, newer}, said), 0) << said;
  EXPECT_NE(said.find("b.vcf:1: ANN LEE: updated (address, phones, keywords)"), std::string::npos)
      << said;
  EXPECT_NE(said.find("b.vcf:15: CY NEW: added"), std::string::npos) << said;
  EXPECT_NE(said.find("from " + newer +
                      ": 1 contact added, 1 item updated, 1 already up to date; 0 items untouched"),
            std::string::npos)
      << said;

  const std::string merged = test::readFile(b.source);
  const Source s = parseSource(merged);
  ASSERT_TRUE(s.problems.empty()) << s.problems.front().message;
  ASSERT_EQ(s.items.size(), 3U);
  const SourceItem& ann = s.items[0];
  EXPECT_EQ(ann.lines, std::vector<std::string>{"9 ELM ST"});
  EXPECT_EQ(ann.phones, (std::vector<std::string>{"413-555-0199 (CELL)", "(800) 555-0000 (DESK)"}));
  EXPECT_EQ(ann.keywords, (std::vector<std::string>{"VIP", "FRIENDS", "WORK"}));
  // Bob's part of the source is as it was, byte for byte, and so is the comment.
  const size_t bob = edited.find("# from line 9");
  EXPECT_NE(merged.find(edited.substr(bob)), std::string::npos);
  EXPECT_EQ(merged.rfind("# my address book\n# from line 1 of ", 0), 0U);
  EXPECT_EQ(s.items[2].name, "CY NEW");

  // The same book again changes nothing at all.
  ASSERT_EQ(run({"merge", b.source, newer}, said), 0) << said;
  EXPECT_NE(said.find("nothing to change"), std::string::npos) << said;
  EXPECT_EQ(test::readFile(b.source), merged);
}

TEST(Merge, RecordedValuesAreReplacedInPlaceAndHandLinesKeepTheirNeighbours) {
  // Anna as an address book gives her; a by-hand phone after her work phone with a comment
  // of one's own after it, a by-hand keyword beside Bob's CONTACT (he has no categories).
  auto anna = [](const std::string& work, const std::string& email, const std::string& note) {
    return card("UID:anna-1\r\nFN:Anna Berg\r\nTITLE:Engineer\r\nTEL;TYPE=WORK:" + work +
                "\r\nTEL;TYPE=CELL:+49 170 5555555\r\n" + email +
                "URL:https://www.example.de/anna\r\nNOTE:" + note + "\r\nCATEGORIES:Friends\r\n");
  };
  const std::string kEmail = "EMAIL;TYPE=WORK:anna@example.de\r\n";
  const std::string first = anna("+49 89 1234567", kEmail, "Met in Oslo") + kBob;
  Book b;
  std::string said;
  ASSERT_EQ(run({"import", b.file("a.vcf", first), "--out", b.source}, said), 0) << said;
  std::string edited = replaced(test::readFile(b.source), "phone: +49 89 1234567 (WORK)\n",
                                "phone: +49 89 1234567 (WORK)\nphone: 089 999 (HAND ADDED)\n"
                                "# rings after six\n");
  edited = replaced(edited, "keywords: CONTACT\n", "keywords: CONTACT VIP\n");
  // All but the phone block and the records: what must stay as it was, byte for byte.
  auto rest = [](const std::string& text) {
    std::istringstream in(text);
    std::string out;
    for (std::string l; std::getline(in, l);)
      if (l.rfind("phone: ", 0) != 0 && l.rfind("# imported:", 0) != 0 &&
          l.rfind("# card: ", 0) != 0)
        out += l + "\n";
    return out;
  };

  struct Case {
    const char* why;
    std::string newer;
    std::string what;  // empty: up to date
    std::vector<std::string> phones;
  } cases[] = {
      {"the same export",
       first,
       "",
       {"ENGINEER (TITLE)", "+49 89 1234567 (WORK)", "089 999 (HAND ADDED)",
        "+49 170 5555555 (CELL)", "anna@example.de (WORK)", "www.example.de/anna (WEB)",
        "MET IN OSLO (NOTE)"}},
      {"a changed phone with the hand line after it",
       anna("+49 89 7654321", kEmail, "Met in Oslo") + kBob,
       "phones",
       {"ENGINEER (TITLE)", "+49 89 7654321 (WORK)", "089 999 (HAND ADDED)",
        "+49 170 5555555 (CELL)", "anna@example.de (WORK)", "www.example.de/anna (WEB)",
        "MET IN OSLO (NOTE)"}},
      {"a changed note alone",
       anna("+49 89 1234567", kEmail, "Met in Bergen") + kBob,
       "note",
       {"ENGINEER (TITLE)", "+49 89 1234567 (WORK)", "089 999 (HAND ADDED)",
        "+49 170 5555555 (CELL)", "anna@example.de (WORK)", "www.example.de/anna (WEB)",
        "MET IN BERGEN (NOTE)"}},
      {"a removed e-mail",
       anna("+49 89 1234567", "", "Met in Oslo") + kBob,
       "e-mail",
       {"ENGINEER (TITLE)", "+49 89 1234567 (WORK)", "089 999 (HAND ADDED)",
        "+49 170 5555555 (CELL)", "www.example.de/anna (WEB)", "MET IN OSLO (NOTE)"}},
      {"a new phone and an e-mail changed",
       anna("+49 89 1234567\r\nTEL;TYPE=HOME:+49 89 111",
            "EMAIL;TYPE=WORK:anna.berg@example.de\r\n", "Met in Oslo") +
           kBob,
       "phones, e-mail",
       {"ENGINEER (TITLE)", "+49 89 1234567 (WORK)", "089 999 (HAND ADDED)", "+49 89 111 (HOME)",
        "+49 170 5555555 (CELL)", "anna.berg@example.de (WORK)", "www.example.de/anna (WEB)",
        "MET IN OSLO (NOTE)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const Merged m = mergeContacts(edited, bookOf(c.newer), "");
    ASSERT_EQ(m.contacts.size(), 2U);
    const MergedContact& a = m.contacts[0].name == "ANNA BERG" ? m.contacts[0] : m.contacts[1];
    const MergedContact& bob = &a == &m.contacts[0] ? m.contacts[1] : m.contacts[0];
    EXPECT_EQ(bob.kind, MergedContact::kUpToDate) << bob.what;
    EXPECT_EQ(a.kind, c.what.empty() ? MergedContact::kUpToDate : MergedContact::kUpdated);
    EXPECT_EQ(a.what, c.what);
    if (c.what.empty()) {
      EXPECT_EQ(m.source, edited);
    }
    EXPECT_EQ(rest(m.source), rest(edited));
    EXPECT_NE(m.source.find("phone: 089 999 (HAND ADDED)\n# rings after six\n"), std::string::npos)
        << m.source;
    const Source s = parseSource(m.source);
    ASSERT_TRUE(s.problems.empty()) << s.problems.front().message;
    ASSERT_EQ(s.items.size(), 2U);
    const SourceItem& item = s.items[0].name == "ANNA BERG" ? s.items[0] : s.items[1];
    EXPECT_EQ(item.phones, c.phones);
    // The card kept beside it is the newest the address book gave.
    EXPECT_EQ(item.card, readContacts(c.newer).contacts[0].card);
    // What it wrote, merged again, is up to date.
    const Merged again = mergeContacts(m.source, bookOf(c.newer), "");
    for (const auto& ac : again.contacts) EXPECT_EQ(ac.kind, MergedContact::kUpToDate) << ac.name;
    EXPECT_EQ(again.source, m.source);
  }
}

TEST(Merge, ContactsMatchByUidElseNameAndPhoneOrPostalCode) {
  // The source: items made by the import, with their records.
  const std::string base = card("UID:u1\r\nFN:Ann Lee\r\nTEL:413-555-0101\r\n") +
                           card("FN:Bob Stone\r\nTEL:+1 (617) 555-0102\r\n") +
                           card("FN:Eva Roth\r\nADR:;;Hauptstr. 1;Muenchen;;80331;Germany\r\n") +
                           card("FN:Nobody Else\r\n");
  Book b;
  std::string said;
  ASSERT_EQ(run({"import", b.file("base.vcf", base), "--out", b.source}, said), 0) << said;
  const std::string before = test::readFile(b.source);
  struct Case {
    std::string contact;
    bool added;
    const char* why;
  } cases[] = {
      {card("UID:u1\r\nFN:Ann Lee-Smith\r\nTEL:413-555-0101\r\n"), false, "the UID, renamed"},
      {card("UID:u2\r\nFN:Ann Lee\r\nTEL:413-555-0101\r\n"), true, "another UID"},
      {card("FN:Bob Stone\r\nTEL:617.555.0102\r\nNOTE:x\r\n"), false, "a phone written otherwise"},
      {card("FN:Bob Stone\r\nTEL:617-555-9999\r\n"), true, "another phone"},
      {card("FN:Eva Roth\r\nADR:;;Ring 2;Muenchen;;80331;Germany\r\n"), false, "the postal code"},
      {card("FN:Eva Roth\r\nADR:;;Ring 2;Berlin;;10115;Germany\r\n"), true, "another postal code"},
      {card("FN:Nobody Else\r\n"), false, "a name alone, both without phone or ZIP"},
      {card("FN:Nobody Else\r\nADR:;;1 Long Rd;Nowhere;;;\r\n"), false,
       "a name and lines, both without phone or ZIP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const Merged m = mergeContacts(before, bookOf(c.contact), "");
    ASSERT_EQ(m.contacts.size(), 1U);
    EXPECT_EQ(m.contacts[0].kind == MergedContact::kAdded, c.added);
    EXPECT_EQ(parseSource(m.source).items.size(), c.added ? 5U : 4U);
    EXPECT_EQ(m.itemsLeft, c.added ? 4 : 3);
  }
}

TEST(Merge, ContactsOfOneNameFindTheirOwnItemsAgain) {
  // Two Ann Lees who share a phone: the one at 01002 updates the item there (it gains the
  // phone), the one at 01001 is added. Merged again, the first to come matches both items by
  // the phone, yet each must find the item it made or updated, or the two swap addresses.
  const std::string source =
      "item\nname: ANN LEE\nline: 1 MAIN ST\ncity: AMHERST\nstate: MA\nzip: 01002\n"
      "keywords: CONTACT\nend\n";
  const ContactBook book =
      bookOf(card("FN:Ann Lee\r\nADR:;;9 Elm St;Amherst;MA;01001;USA\r\nTEL:413-555-0101\r\n") +
             card("FN:Ann Lee\r\nADR:;;1 Main St;Amherst;MA;01002;USA\r\nTEL:413-555-0101\r\n"));
  const Merged m = mergeContacts(source, book, "");
  ASSERT_EQ(m.contacts.size(), 2U);
  EXPECT_EQ(m.contacts[0].kind, MergedContact::kAdded);
  EXPECT_EQ(m.contacts[1].kind, MergedContact::kUpdated);
  const Merged again = mergeContacts(m.source, book, "");
  for (const auto& c : again.contacts) EXPECT_EQ(c.kind, MergedContact::kUpToDate) << c.what;
  EXPECT_EQ(again.source, m.source);
}

// A contact without a phone is known again by its postal code, wherever the import put it.
TEST(Merge, TheSameContactMergedAgainIntoItsItemIsUpToDate) {
  struct Case {
    const char* why;
    std::string contact;
  } cases[] = {
      {"the code before a comma: no town, a region",
       card("FN:Eva Roth\r\nADR:;;;;Bayern;80331;Germany\r\n")},
      {"a locality wrapped onto two lines",
       card("FN:Eva Roth\r\nADR:;;;" + std::string(40, 'M') + ";;80331;Germany\r\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const ContactBook book = bookOf(c.contact);
    const Merged m = mergeContacts("", book, "");
    const Merged again = mergeContacts(m.source, book, "");
    ASSERT_EQ(again.contacts.size(), 1U);
    EXPECT_EQ(again.contacts[0].kind, MergedContact::kUpToDate) << m.source;
    EXPECT_EQ(again.source, m.source);
  }
}

TEST(Merge, AnItemWithoutARecordOnlyGains) {
  // Made by hand: nothing in it is known to have come from the contact, so nothing goes.
  const std::string source =
      "item\nname: ANN LEE\nline: 1 MAIN ST\ncity: AMHERST\nstate: MA\nzip: 01002\n"
      "phone: 413-555-0101\nkeywords: CLUB\nend\n";
  const Merged m =
      mergeContacts(source,
                    bookOf(card("FN:Ann Lee\r\nADR:;;1 Main St;Amherst;MA;01002;USA\r\n"
                                "TEL:413-555-0101\r\nTEL;TYPE=HOME:413-555-0200\r\n"
                                "CATEGORIES:Family\r\n")),
                    "");
  const Source s = parseSource(m.source);
  ASSERT_EQ(s.items.size(), 1U);
  EXPECT_EQ(s.items[0].phones, (std::vector<std::string>{"413-555-0101", "413-555-0200 (HOME)"}));
  EXPECT_EQ(s.items[0].keywords, (std::vector<std::string>{"CLUB", "FAMILY"}));
  EXPECT_EQ(s.items[0].lines, std::vector<std::string>{"1 MAIN ST"});
}

TEST(Merge, AZipAmongAnotherStatesIsFiledUnderUnitedStates) {
  // Ann is in MA at 01002: RI's 01003 would share her SCF; MA's 01004 joins her state.
  Book b;
  std::string said;
  ASSERT_EQ(run({"import", b.file("a.vcf", kAnn), "--out", b.source}, said), 0) << said;
  const std::string more =
      b.file("more.vcf", card("FN:Ray Ives\r\nADR:;;3 Sea Rd;Newport;RI;01003;USA\r\n") +
                             card("FN:Al Marsh\r\nADR:;;4 Hill Rd;Amherst;MA;01004;USA\r\n"));
  ASSERT_EQ(run({"merge", b.source, more}, said), 0) << said;
  EXPECT_NE(said.find("RAY IVES: ZIP 01003 lies among another state's ZIP codes, so RI cannot stay "
                      "together: filed under UNITED STATES"),
            std::string::npos)
      << said;
  const Source s = parseSource(test::readFile(b.source));
  ASSERT_EQ(s.items.size(), 3U);
  EXPECT_EQ(s.items[1].country, "UNITED STATES");
  EXPECT_EQ(s.items[1].lines.back(), "NEWPORT RI 01003");
  EXPECT_EQ(s.items[2].state, "MA");
  // Merged again, Ray is found under UNITED STATES and stays there.
  ASSERT_EQ(run({"merge", b.source, more}, said), 0) << said;
  EXPECT_NE(said.find("nothing to change"), std::string::npos) << said;
}

TEST(Merge, AMoveIsJudgedWithoutTheItemsOwnOldZip) {
  // Ann moves from MA 01002 to RI 01003, in the SCF her old ZIP gave MA.
  const std::string moved = card(
      "UID:ann-1\r\nFN:Ann Lee\r\nADR:;;3 Sea Rd;Newport;RI;01003;USA\r\n"
      "TEL;TYPE=CELL:413-555-0101\r\nCATEGORIES:Friends\r\n");
  const std::string al = card("FN:Al Marsh\r\nADR:;;4 Hill Rd;Amherst;MA;01004;USA\r\n");
  struct Case {
    const char* why;
    std::string before;  // the book the source was imported from
    const char* state;   // Ann's after the move
  } cases[] = {
      {"alone in her SCF: RI can have it", kAnn, "RI"},
      {"with Al still in MA's 01004: filed under UNITED STATES", kAnn + al, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Book b;
    std::string said;
    ASSERT_EQ(run({"import", b.file("a.vcf", c.before), "--out", b.source}, said), 0) << said;
    const ContactBook book = bookOf(moved);
    const Merged m = mergeContacts(test::readFile(b.source), book, "");
    const Source s = parseSource(m.source);
    ASSERT_TRUE(s.problems.empty());
    EXPECT_EQ(s.items[0].state, c.state);
    if (*c.state == '\0') {
      EXPECT_EQ(s.items[0].country, "UNITED STATES");
      EXPECT_EQ(s.items[0].lines.back(), "NEWPORT RI 01003");
    }
    // Merged again, it stays where the first merge put it.
    const Merged again = mergeContacts(m.source, book, "");
    ASSERT_EQ(again.contacts.size(), 1U);
    EXPECT_EQ(again.contacts[0].kind, MergedContact::kUpToDate) << again.contacts[0].what;
    EXPECT_EQ(again.source, m.source);
  }
}

// --keyword files the contacts that give no category of their own, as the import does.
TEST(Merge, TheKeywordFilesContactsWithoutCategories) {
  Book b;
  std::string said;
  ASSERT_EQ(run({"import", b.file("a.vcf", kAnn), "--out", b.source}, said), 0) << said;
  ASSERT_EQ(run({"merge", b.source, b.file("bob.vcf", kBob), "--keyword", "club"}, said), 0)
      << said;
  const std::string merged = test::readFile(b.source);
  EXPECT_NE(merged.find("name: BOB STONE\n"), std::string::npos) << merged;
  EXPECT_NE(merged.find("keywords: CLUB\n"), std::string::npos) << merged;
  EXPECT_NE(merged.find("keywords: FRIENDS\n"), std::string::npos) << merged;
}

TEST(Merge, TheCommandWritesAWholeSourceOrNothing) {
  Book b;
  std::string said;
  ASSERT_EQ(run({"import", b.file("a.vcf", kAnn), "--out", b.source}, said), 0) << said;
  const std::string before = test::readFile(b.source);
  // One keyword more than the browser keeps: the merged source would not build.
  std::string many;
  for (int i = 0; i < 1699; ++i)
    many += card("FN:P" + std::to_string(i) + "\r\nCATEGORIES:K" + std::to_string(i) + "\r\n");
  const std::string clash = b.file("clash.vcf", many);
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {
      {{"merge", b.source}, 2, "merge takes a SOURCE and at least one FILE"},
      {{"merge", b.source, clash}, 1, "would not build; nothing written"},
      {{"merge", b.source, (b.dir.path() / "none.vcf").string()}, 1, "none.vcf"},
      {{"merge", b.source, b.source}, 1, "would be overwritten"},
      {{"merge", (b.dir.path() / "none.txt").string(), clash}, 1, "none.txt"},
      {{"merge", b.source, clash, "--keyword", " "}, 2, "--keyword needs a word"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    EXPECT_EQ(run(c.args, said), c.status);
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_EQ(test::readFile(b.source), before);
  }
  // A source with problems is not merged into.
  test::writeFile(b.source, before + "item\nname: X\nend\n");
  EXPECT_EQ(run({"merge", b.source, b.file("bob.vcf", kBob)}, said), 1);
  EXPECT_NE(said.find("has no keywords"), std::string::npos) << said;
  EXPECT_NE(said.find("does not read as a source; nothing written"), std::string::npos) << said;
  EXPECT_EQ(test::folderContents(b.dir.path()).size(), 4U) << "a temporary file was left";

  // Lines that end in CR LF go on so.
  std::string crlf;
  for (char c : before) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  test::writeFile(b.source, crlf);
  ASSERT_EQ(run({"merge", b.source, (b.dir.path() / "bob.vcf").string()}, said), 0) << said;
  const std::string merged = test::readFile(b.source);
  EXPECT_EQ(merged.rfind(crlf, 0), 0U);
  for (size_t at = merged.find('\n'); at != std::string::npos; at = merged.find('\n', at + 1))
    EXPECT_EQ(merged[at - 1], '\r') << at;
  EXPECT_EQ(parseSource(merged).items.size(), 2U);
}

// A merge or an import that the edition's limits refuse says so before it lists what it
// would have done, and again at the end, so that neither the first line nor the last reads
// as done.
TEST(Merge, ARefusalForCapacityIsToldBeforeTheContacts) {
  Book b;
  std::string said;
  ASSERT_EQ(run({"import", b.file("a.vcf", kAnn), "--out", b.source}, said), 0) << said;
  // One keyword more than the browser keeps, and a name to note for every contact.
  std::string many;
  for (int i = 0; i < 1700; ++i)
    many += card("FN:Caf\xc3\xa9 P" + std::to_string(i) + "\r\nCATEGORIES:K" + std::to_string(i) +
                 "\r\n");
  const std::string clash = b.file("clash.vcf", many);
  struct Case {
    std::vector<std::string> args;
    const char* refusal;
    const char* listed;  // a line of what would have been done
  } cases[] = {
      {{"merge", b.source, clash}, "would not build; nothing written", "CAFE P7: added"},
      {{"import", clash, "--out", (b.dir.path() / "new.txt").string()},
       "do not fit one edition; nothing written",
       "CAFE P7: name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refusal);
    ASSERT_EQ(run(c.args, said), 1);
    const size_t refused = said.find(c.refusal);
    ASSERT_NE(refused, std::string::npos) << said.substr(0, 2000);
    const size_t listed = said.find(c.listed);
    ASSERT_NE(listed, std::string::npos) << said.substr(0, 2000);
    EXPECT_LT(refused, listed);
    EXPECT_LT(said.find("; at most "), refused) << "the reason comes with it";
    EXPECT_EQ(said.rfind(c.refusal), said.size() - std::string(c.refusal).size() - 1);
  }
  EXPECT_FALSE(std::filesystem::exists(b.dir.path() / "new.txt"));
}

}  // namespace
}  // namespace kvmr::tool

namespace kvmr::tool {
namespace {

// The merge as three sides of one contact: the card recorded at import (the common
// ancestor), the source edited by hand, and a newer export of the address book.
TEST(Merge, ThreeWaysFieldByField) {
  struct Side {
    std::string street = "1 Elm St", phone = "512 555 0100", email = "ann@example.org",
                note = "Met in Oslo", category = "Friends", name = "Ann Lee";
  };
  auto cardOf = [](const Side& s) {
    std::string body = "UID:ann-1\r\nFN:" + s.name + "\r\n";
    if (!s.street.empty()) body += "ADR:;;" + s.street + ";Austin;TX;78701;USA\r\n";
    if (!s.phone.empty()) body += "TEL;TYPE=WORK:" + s.phone + "\r\n";
    if (!s.email.empty()) body += "EMAIL:" + s.email + "\r\n";
    if (!s.note.empty()) body += "NOTE:" + s.note + "\r\n";
    if (!s.category.empty()) body += "CATEGORIES:" + s.category + "\r\n";
    return card(body);
  };
  struct Case {
    const char* what;
    Side upstream;                 // the newer export
    std::string from, to;          // the source's line edited by hand ("" for none)
    std::vector<std::string> has;  // lines the merged item holds
    std::vector<std::string> hasNot;
    bool conflict;
  };
  auto up = [](auto change) {
    Side s;
    change(s);
    return s;
  };
  const std::vector<Case> cases = {
      // Changed upstream only: taken.
      {"address upstream",
       up([](Side& s) { s.street = "2 Oak St"; }),
       "",
       "",
       {"line: 2 OAK ST"},
       {"line: 1 ELM ST"},
       false},
      {"phone upstream",
       up([](Side& s) { s.phone = "512 555 0199"; }),
       "",
       "",
       {"phone: 512 555 0199 (WORK)"},
       {"phone: 512 555 0100 (WORK)"},
       false},
      {"e-mail upstream",
       up([](Side& s) { s.email = "ann@lee.example"; }),
       "",
       "",
       {"phone: ann@lee.example"},
       {"phone: ann@example.org"},
       false},
      {"note upstream",
       up([](Side& s) { s.note = "Met in Bergen"; }),
       "",
       "",
       {"phone: MET IN BERGEN (NOTE)"},
       {"phone: MET IN OSLO (NOTE)"},
       false},
      {"category upstream",
       up([](Side& s) { s.category = "Chess"; }),
       "",
       "",
       {"keywords: CHESS"},
       {"keywords: FRIENDS"},
       false},
      {"name upstream",
       up([](Side& s) { s.name = "Ann Lee-Berg"; }),
       "",
       "",
       {"name: ANN LEE-BERG"},
       {"name: ANN LEE"},
       false},
      // Changed in the source only: kept, never brought back.
      {"address by hand",
       Side{},
       "line: 1 ELM ST\n",
       "line: 1 ELM STREET APT 4\n",
       {"line: 1 ELM STREET APT 4"},
       {"line: 1 ELM ST"},
       false},
      {"phone by hand",
       Side{},
       "phone: 512 555 0100 (WORK)\n",
       "phone: 512 555 0111 (WORK)\n",
       {"phone: 512 555 0111 (WORK)"},
       {"phone: 512 555 0100 (WORK)"},
       false},
      {"e-mail removed by hand",
       Side{},
       "phone: ann@example.org\n",
       "",
       {},
       {"phone: ann@example.org"},
       false},
      {"keyword by hand",
       Side{},
       "keywords: FRIENDS\n",
       "keywords: FRIENDS VIP\n",
       {"keywords: FRIENDS VIP"},
       {},
       false},
      {"name by hand",
       Side{},
       "name: ANN LEE\n",
       "name: LEE/ANN\n",
       {"name: LEE/ANN"},
       {"name: ANN LEE"},
       false},
      // Changed on both sides: the source's kept, and told with both values.
      {"address both",
       up([](Side& s) { s.street = "2 Oak St"; }),
       "line: 1 ELM ST\n",
       "line: 1 ELM STREET APT 4\n",
       {"line: 1 ELM STREET APT 4"},
       {"line: 2 OAK ST"},
       true},
      {"phone both",
       up([](Side& s) { s.phone = "512 555 0199"; }),
       "phone: 512 555 0100 (WORK)\n",
       "phone: 512 555 0111 (WORK)\n",
       {"phone: 512 555 0111 (WORK)"},
       {"phone: 512 555 0199 (WORK)"},
       true},
      {"name both",
       up([](Side& s) { s.name = "Ann Berg"; }),
       "name: ANN LEE\n",
       "name: ANNIE LEE\n",
       {"name: ANNIE LEE"},
       {"name: ANN BERG"},
       true},
      // Dropped upstream: dropped, unless the source changed it.
      {"phone dropped",
       up([](Side& s) { s.phone = ""; }),
       "",
       "",
       {},
       {"phone: 512 555 0100 (WORK)"},
       false},
      {"note dropped",
       up([](Side& s) { s.note = ""; }),
       "",
       "",
       {},
       {"phone: MET IN OSLO (NOTE)"},
       false},
      {"changed phone not dropped",
       up([](Side& s) { s.phone = ""; }),
       "phone: 512 555 0100 (WORK)\n",
       "phone: 512 555 0111 (WORK)\n",
       {"phone: 512 555 0111 (WORK)"},
       {},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Book b;
    std::string said;
    ASSERT_EQ(run({"import", b.file("a.vcf", cardOf(Side{})), "--out", b.source}, said), 0) << said;
    std::string source = test::readFile(b.source);
    if (!c.from.empty()) source = replaced(source, c.from, c.to);
    const Merged m = mergeContacts(source, bookOf(cardOf(c.upstream)), "");
    const Source s = parseSource(m.source);
    ASSERT_TRUE(s.problems.empty()) << s.problems.front().message << "\n" << m.source;
    ASSERT_EQ(s.items.size(), 1U) << m.source;
    for (const auto& h : c.has)
      EXPECT_NE(m.source.find(h + "\n"), std::string::npos) << h << "\n" << m.source;
    for (const auto& h : c.hasNot)
      EXPECT_EQ(m.source.find(h + "\n"), std::string::npos) << h << "\n" << m.source;
    std::string notes;
    for (const auto& n : m.notes) notes += n.message + "\n";
    EXPECT_EQ(notes.find("changed on both sides") != std::string::npos, c.conflict) << notes;
    // The export is the ancestor now: merged again, nothing changes.
    const Merged again = mergeContacts(m.source, bookOf(cardOf(c.upstream)), "");
    EXPECT_EQ(again.source, m.source);
  }
}

TEST(Merge, ContactsGoneFromTheBookAreNamedAndRemovedWhenAsked) {
  Book b;
  std::string said;
  ASSERT_EQ(run({"import", b.file("a.vcf", kAnn + kBob), "--out", b.source}, said), 0) << said;
  // A by-hand item with no record is no contact of the book, gone or not.
  test::writeFile(b.source,
                  test::readFile(b.source) + "\nitem\nname: BY HAND\nkeywords: DB\nend\n");
  const std::string newer = b.file("b.vcf", kAnn);
  ASSERT_EQ(run({"merge", b.source, newer}, said), 0) << said;
  EXPECT_NE(
      said.find(": BOB STONE: not in " + newer + " any more: kept (--delete-missing removes it)"),
      std::string::npos)
      << said;
  EXPECT_EQ(said.find("BY HAND: not in"), std::string::npos) << said;
  EXPECT_NE(test::readFile(b.source).find("name: BOB STONE"), std::string::npos);
  ASSERT_EQ(run({"merge", b.source, newer, "--delete-missing"}, said), 0) << said;
  EXPECT_NE(said.find(": BOB STONE: not in " + newer + " any more: removed"), std::string::npos)
      << said;
  const std::string after = test::readFile(b.source);
  EXPECT_EQ(after.find("BOB STONE"), std::string::npos) << after;
  EXPECT_EQ(after.find("Bob Stone"), std::string::npos) << after;
  EXPECT_NE(after.find("name: BY HAND"), std::string::npos) << after;
  EXPECT_TRUE(parseSource(after).problems.empty());
  // Of two books at once, what left one may be in the other.
  EXPECT_EQ(run({"merge", b.source, newer, newer, "--delete-missing"}, said), 2) << said;
}

}  // namespace
}  // namespace kvmr::tool

namespace kvmr::tool {
namespace {

// A contact known only by its name and an e-mail address is the same contact when the address
// changes: its item is updated, not added again.
TEST(Merge, AContactWithOnlyAnEmailStaysOneWhenItsAddressChanges) {
  const std::string before = card("FN:Daniel Longhorn\r\nEMAIL:dan@old.example\r\n");
  Book b;
  std::string said;
  ASSERT_EQ(run({"import", b.file("a.vcf", before), "--out", b.source}, said), 0) << said;
  const Merged m =
      mergeContacts(test::readFile(b.source),
                    bookOf(card("FN:Daniel Longhorn\r\nEMAIL:dan@new.example\r\n")), "");
  ASSERT_EQ(m.contacts.size(), 1U);
  EXPECT_EQ(m.contacts[0].kind, MergedContact::kUpdated);
  EXPECT_EQ(m.contacts[0].what, "e-mail");
  const Source s = parseSource(m.source);
  ASSERT_EQ(s.items.size(), 1U);
  EXPECT_EQ(s.items[0].phones, std::vector<std::string>{"dan@new.example"});
}

}  // namespace
}  // namespace kvmr::tool

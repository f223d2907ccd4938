// Address books in: vCard and CSV read into contacts, contacts fitted into a source that
// builds without a problem.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/tool_fixtures.hpp"
#include "tool/edition/build.hpp"
#include "tool/edition/source.hpp"
#include "tool/edition/source_writer.hpp"
#include "tool/exchange/contact.hpp"
#include "tool/exchange/contact_count.hpp"
#include "tool/exchange/fit_contacts.hpp"
#include "tool/exchange/text_fit.hpp"
#include "tool/tool.hpp"

namespace kvmr::tool {
namespace {

// Everything an item was made of, on one line, for compact expectations.
std::string fields(const SourceItem& it) {
  // The name comes first, then each part behind " | ". A country stands in angle brackets and a
  // phone behind "tel ", so an expectation can tell them from plain address lines. "X | AMHERST
  // 01002 | <UNITED STATES> | CONTACT" is thus one line and a country, not a US location.
  std::string s = it.name;
  for (const auto& l : it.lines) s += " | " + l;
  if (it.isUs()) s += " | " + it.city + ", " + it.state + " " + it.zip;
  if (it.isForeign()) s += " | <" + it.country + ">";
  for (const auto& p : it.phones) s += " | tel " + p;
  // The bar is written even when no keyword follows, so an item without keywords ends in " |".
  // Keywords are parted by a blank alone, so one holding a blank would look like two.
  s += " |";
  for (const auto& k : it.keywords) s += " " + k;
  return s;
}

// Keeps only the contacts of the parsed file: notes the reader made about the file itself are
// dropped here. A test that checks those, or line numbers, calls readContacts() directly. An empty
// keyword gives contacts without categories the keyword CONTACT, as the expectations below show.
Imported imported(const std::string& file, const std::string& keyword = "") {
  return fitContacts(readContacts(file).contacts, keyword);
}

// The source an import writes must build as it is.
void expectBuilds(const Imported& im) {
  // The items go out as text and are parsed again, so that the build sees what a written source
  // file would give it, not the items in memory.
  Source s = parseSource(writeSource(im.items));
  std::vector<Problem> problems = s.problems;
  // Building runs only on a source that parsed without a problem. Its problems land in the same
  // list and are reported by the loop below; the edition itself is not looked at.
  if (problems.empty()) buildEdition(s.items, problems);
  for (const auto& p : problems) ADD_FAILURE() << p.line << ": " << p.message;
  // Catches an item that was lost or split on its way through the text without any problem being
  // told.
  EXPECT_EQ(s.items.size(), im.items.size());
}

// One "NAME: message" line per note. A test can look for a message together with its item's name,
// or show that an item has no note by searching for the name alone.
std::string notesOf(const Imported& im) {
  std::string out;
  for (const auto& n : im.notes) out += n.name + ": " + n.message + "\n";
  return out;
}

TEST(VcardImport, ReadsTheVersionsAddressBooksWrite) {
  // Each file holds one card, and item is what fields() gives for it. In the first, the ADR parts
  // come as post box, extended address, street, city, state, ZIP and country: the street "14 Orbit
  // Way" is put ahead of "Suite 2", USA makes it a US location without a country, and "mail order"
  // becomes the single keyword MAIL-ORDER.
  struct Case {
    const char* what;
    std::string card;
    std::string item;
  } cases[] = {
      {"4.0 with LF line ends, a tel: URI and categories",
       "BEGIN:VCARD\nVERSION:4.0\nFN:Starport Books\nN:Books;Starport;;;\n"
       "ADR;TYPE=work:;Suite 2;14 Orbit Way;Springfield;MA;01103;USA\n"
       "TEL;VALUE=uri;TYPE=work:tel:+1-413-555-0123\nCATEGORIES:bookstore,mail order\n"
       "END:VCARD\n",
       "STARPORT BOOKS | 14 ORBIT WAY | SUITE 2 | SPRINGFIELD, MA 01103 | tel +1-413-555-0123 "
       "(WORK) | BOOKSTORE MAIL-ORDER"},
      {"3.0 folded, CRLF, escaped comma and newline, no FN",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Smith;John;Q.;Dr.;Jr.\r\nADR:;;1 Long Street\\nBack Bu\r\n "
       "ilding;Boston;Massachusetts;02101-1234;United States\r\nTEL;TYPE=HOME,VOICE:617 555 01"
       "\r\n\t02\r\nCATEGORIES:friends\\, old\r\nEND:VCARD\r\n",
       "DR. JOHN Q. SMITH JR. | 1 LONG STREET | BACK BUILDING | BOSTON, MA 02101 | tel 617 555 "
       "0102 (HOME) | FRIENDS OLD"},
      {"2.1 quoted-printable with a soft line break and CHARSET, bare TEL types, ORG only",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nORG;ENCODING=QUOTED-PRINTABLE;CHARSET=ISO-8859-1:Caf=E9 "
       "M=FCller;Sales\r\n"
       "ADR;WORK;ENCODING=QUOTED-PRINTABLE;CHARSET=ISO-8859-1:;;Gro=DFe Stra=DFe 1=\r\n"
       "0;M=FCnchen;;80331;Germany\r\nTEL;WORK;FAX:+49 89 1234\r\nEND:VCARD\r\n",
       "CAFE MUELLER, SALES | GROSSE STRASSE 10 | 80331 MUENCHEN | <GERMANY> | tel +49 89 1234 "
       "(WORK FAX) | CONTACT"},
      {"UTF-8 with a decomposed umlaut, item1. group prefix, no VERSION (as abook writes)",
       "BEGIN:VCARD\nFN:J\xc3\xbcrgen U\xcc\x88"
       "ber\nitem1.ADR:;;Kelp St 9;Dunedin;;9016;New "
       "Zealand\nTEL;CELL:021 555\nEND:VCARD\n",
       "JUERGEN UEBER | KELP ST 9 | DUNEDIN 9016 | <NEW ZEALAND> | tel 021 555 (CELL) | CONTACT"},
      {"2.1 from an old phone in Windows-1251 (Cyrillic), and KOI8-R",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=WINDOWS-1251;ENCODING=QUOTED-PRINTABLE:=CF=E5=F2="
       "F0=EE=E2;=C8=E2=E0=ED\r\nADR;CHARSET=KOI8-R:;;\xf4\xd7\xc5\xd2\xd3\xcb\xc1\xd1 1;"
       "\xed\xcf\xd3\xcb\xd7\xc1;;125009;Russia\r\nEND:VCARD\r\n",
       "IVAN PETROV | TVERSKAYA 1 | MOSKVA 125009 | <RUSSIA> | CONTACT"},
  };
  // The folded 3.0 card checks several steps at once: "Back Bu" and "ilding" are joined before the
  // "\n" in the value splits it into two lines, Massachusetts becomes MA, and 02101-1234 becomes
  // 02101. VOICE leaves no label, so the phone says only (HOME).
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Imported im = imported(c.card);
    // Must stop the test on failure, as items[0] is read next.
    ASSERT_EQ(im.items.size(), 1U) << notesOf(im);
    EXPECT_EQ(fields(im.items[0]), c.item) << notesOf(im);
    expectBuilds(im);
  }
}

// Four BEGIN lines stand outside or inside other cards, in either case, but only the outer cards
// count. The last card is cut off before its END line and is still kept.
TEST(VcardImport, SeveralCardsAndWhatIsNotACard) {
  const std::string file =
      "junk before\nBEGIN:VCARD\nVERSION:3.0\nFN:One\nAGENT:BEGIN:VCARD\nBEGIN:VCARD\nFN:Agent\n"
      "END:VCARD\nEND:VCARD\n\nBEGIN:vcard\nVERSION:3.0\nEMAIL:x@y\nEND:VCARD\n"
      "BEGIN:VCARD\nVERSION:3.0\nFN:Two\nPHOTO;ENCODING=b:AAAA:BBBB\n";
  // Read directly rather than through imported(), because the line numbers and each contact's own
  // notes are checked.
  const ContactFile f = readContacts(file);
  ASSERT_EQ(f.contacts.size(), 3U);
  EXPECT_EQ(f.contacts[0].fullName, "One");  // the embedded card does not replace it
  EXPECT_EQ(f.contacts[0].line, 2);
  EXPECT_EQ(f.contacts[2].fullName, "Two");
  ASSERT_EQ(f.contacts[2].notes.size(), 1U);  // no END:VCARD
  // The card with nothing but an e-mail address is filed under it, and told.
  const Imported im = fitContacts(f.contacts, "");
  // The card without a name is not dropped: three contacts give three items.
  ASSERT_EQ(im.items.size(), 3U);
  EXPECT_NE(notesOf(im).find("no name (FN, N or ORG): filed under its e-mail address"),
            std::string::npos)
      << notesOf(im);
  EXPECT_TRUE(readContacts("").contacts.empty());
}

// Item text uses '*' and ':' to part its fields, so they must not survive in a value: "TNG *fan*"
// becomes "TNG +FAN+" and "Trek:" becomes "TREK-". Some literals are split in two because a \x
// escape takes in every hex digit after it: "\x9f" followed directly by "e" would be one escape.
TEST(ImportFitting, TextsAreMadeStorable) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"M\xc3\xbcller", "MUELLER"},
      {"caf\xc3\xa9", "CAFE"},
      {"Stra\xc3\x9f"
       "e",
       "STRASSE"},
      {"\xc3\x85se \xc3\x98stby", "AASE OESTBY"},
      {"Star Trek: TNG *fan*", "STAR TREK- TNG +FAN+"},
      {"a{b}|c~", "A(B)/C-"},
      {"  two\t\tblanks  ", "TWO  BLANKS"},
      {"\xe2\x80\x9cQuoted\xe2\x80\x9d \xe2\x80\x94 x\xe2\x80\xa6", "'QUOTED' - X..."},
      // Other scripts in Latin letters; ligatures and the capital sharp s spelled out.
      {"\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd \xd0\x9f\xd0\xb5\xd1\x82\xd1\x80\xd0\xbe\xd0\xb2",
       "IVAN PETROV"},
      {"\xce\x9d\xce\xaf\xce\xba\xce\xbf\xcf\x82 \xce\xa0\xce\xb1\xcf\x80\xce\xb1\xce\xb4"
       "\xcf\x8c\xcf\x80\xce\xbf\xcf\x85\xce\xbb\xce\xbf\xcf\x82",
       "NIKOS PAPADOPOULOS"},
      {"\xe3\x82\x84\xe3\x81\xbe\xe3\x81\xa0", "YAMADA"},
      {"GRO\xe1\xba\x9e \xef\xac\x83", "GROSS FFI"},
      {"smile \xf0\x9f\x98\x80", "SMILE ?"},
      {"bad \xff byte", "BAD ? BYTE"},
      {"\xc5\x81\xc3\xb3"
       "d\xc5\xba",
       "LODZ"},
  };
  // Only the text is compared here; whether a change is reported is checked after the loop. A
  // character with no spelling, such as the emoji, and a byte that is not UTF-8 both become '?'
  // instead of being dropped.
  for (const auto& c : cases) {
    bool changed = false;
    EXPECT_EQ(storableText(c.in, changed), c.out) << c.in;
  }
  // Starts out true, so the false expected below can only have been set by the call.
  bool changed = true;
  EXPECT_EQ(storableText("plain text 1", changed), "PLAIN TEXT 1");
  EXPECT_FALSE(changed);  // upper case alone is no change worth a warning
}

// Always adds the address, even one whose parts are all empty. A test that needs a contact with no
// address must clear the list afterwards.
Contact contactAt(Contact::Address a, const std::string& name = "X") {
  Contact c;
  c.fullName = name;
  c.addresses.push_back(std::move(a));
  return c;
}

// The address parts are the lines, city, state, postal code and country, in that order. A US
// location needs a known state and a ZIP of five digits: MA with 01002 makes one, MA with 1002
// leaves a plain line. Without a state, 01002 in the USA is filed under UNITED STATES as if it
// were a foreign country.
TEST(ImportFitting, AddressesBecomeUsLocationsCountriesOrLines) {
  const struct {
    Contact::Address address;
    std::string item;
    const char* note;  // part of a note, or "" for none
  } cases[] = {
      {{{"1 Main St"}, "Amherst", "ma", "01002", ""},
       "X | 1 MAIN ST | AMHERST, MA 01002 | CONTACT",
       ""},
      {{{}, "Amherst", "Massachusetts", "01002-4321", "U.S.A."},
       "X | AMHERST, MA 01002 | CONTACT",
       "ZIP+4 01002-4321 cut to 01002"},
      {{{}, "Amherst", "", "01002", "USA"},
       "X | AMHERST 01002 | <UNITED STATES> | CONTACT",
       "filed under UNITED STATES"},
      {{{}, "Amherst", "MA", "1002", ""},
       "X | AMHERST MA 1002 | CONTACT",
       "filed without a location"},
      {{{}, "Toronto", "ON", "M5V 2T6", "Canada"},
       "X | TORONTO, ON  M5V 2T6 | <CANADA> | CONTACT",
       ""},
      {{{}, "London", "", "SW1A 1AA", "UK"},
       "X | LONDON SW1A 1AA | <UNITED KINGDOM> | CONTACT",
       "written as UNITED KINGDOM"},
      // A country in its own language is filed under the name the others use.
      {{{}, "M\xc3\xbcnchen", "", "80331", "Deutschland"},
       "X | 80331 MUENCHEN | <GERMANY> | CONTACT",
       "country DEUTSCHLAND written as GERMANY"},
      {{{},
        "Madrid",
        "",
        "28013",
        "Espa\xc3\xb1"
        "a"},
       "X | 28013 MADRID | <SPAIN> | CONTACT",
       "written as SPAIN"},
      // A run of blanks in a part is kept: an export writes a line whose parts would not
      // put it back together whole, so it comes back as it was.
      {{{}, "Muenchen", "", "80U   331", "Germany"},
       "X | 80U   331 MUENCHEN | <GERMANY> | CONTACT",
       ""},
      {{{}, "", "", "", "XYZ"}, "X | XYZ | CONTACT", "too short"},
      // A line wider than the ITEM box is kept whole (the box shows its first 44
      // characters), and told.
      {{{std::string(50, 'A') + " " + std::string(50, 'B')}, "", "", "", "Kiribati"},
       "X | " + std::string(50, 'A') + " " + std::string(50, 'B') + " | <KIRIBATI> | CONTACT",
       "address line of 101 characters: the ITEM box shows the first 44"},
      {{{}, std::string(40, 'C'), "RI", "02840", ""},
       "X | " + std::string(40, 'C') + ", RI 02840 | CONTACT",
       "location line of 50 characters: the ITEM box shows the first 44"},
  };
  // The widths told in the last two cases are those of the finished lines: 50 + 1 + 50 = 101
  // characters for the street, and 40 for the city plus 10 for ", RI 02840" = 50 for the location.
  // Neither text is cut in the item.
  for (const auto& c : cases) {
    const Imported im = fitContacts({contactAt(c.address)}, "");
    ASSERT_EQ(im.items.size(), 1U);
    EXPECT_EQ(fields(im.items[0]), c.item);
    const std::string notes = notesOf(im);
    // An empty note is the stricter case: nothing at all may be told. Otherwise the text need only
    // occur somewhere among the notes.
    if (*c.note)
      EXPECT_NE(notes.find(c.note), std::string::npos) << c.item << "\n" << notes;
    else
      EXPECT_EQ(notes, "") << c.item;
    // The items with overlong lines go through here as well, so such lines must not be a problem
    // for the build.
    expectBuilds(im);
  }
}

// The names are written in UTF-8 as they are, so this source has to be saved and compiled as
// UTF-8. Both names and codes of two or three letters are taken, in any case: "JPN" and "mx" are
// codes.
TEST(ImportFitting, CountriesInAnyLanguageOrScriptAreFiledUnderTheirEnglishName) {
  const struct {
    const char* written;
    const char* country;
  } cases[] = {
      {"日本", "JAPAN"},
      {"Россия", "RUSSIA"},
      {"Ελλάδα", "GREECE"},
      {"Česko", "CZECHIA"},
      {"中国", "CHINA"},
      {"대한민국", "SOUTH KOREA"},
      {"مصر", "EGYPT"},  // spelled MSR, as Montserrat's code is: the name goes first
      {"ישראל", "ISRAEL"},
      {"Հայաստան", "ARMENIA"},
      {"საქართველო", "GEORGIA"},
      {"भारत", "INDIA"},
      {"Україна", "UKRAINE"},
      {"Magyarország", "HUNGARY"},
      {"Estados Unidos", "UNITED STATES"},
      {"Nederland", "NETHERLANDS"},  // the names an edition files under stay as they were
      {"Bosnia & Herzegovina", "BOSNIA AND HERZEGOVINA"},
      {"JPN", "JAPAN"},
      {"mx", "MEXICO"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    // The address has a street but no city or postal code, so the country alone decides how the
    // item is filed.
    const Imported im = fitContacts({contactAt({{"1 Main St"}, "", "", "", c.written})}, "");
    ASSERT_EQ(im.items.size(), 1U);
    EXPECT_EQ(im.items[0].country, c.country);
    // A note is wanted in every case, since each spelling differs from the name filed by more than
    // its case.
    EXPECT_NE(notesOf(im).find(std::string(" written as ") + c.country), std::string::npos)
        << notesOf(im);
  }
  // A name no locale has, or one two countries share, is filed as it is written.
  for (const char* kept : {"Atlantis", "Kongo"}) {
    // These names must not be matched to a country that is merely similar: a wrong guess would
    // file the item under the wrong heading.
    const Imported im = fitContacts({contactAt({{"1 Main St"}, "", "", "", kept})}, "");
    ASSERT_EQ(im.items.size(), 1U);
    bool changed = false;
    // The expected text comes from storableText(), so the country may differ from what was written
    // only as any other text would, here by upper case.
    EXPECT_EQ(im.items[0].country, storableText(kept, changed));
    EXPECT_EQ(notesOf(im), "") << kept;
  }
}

// One contact brings its own categories and one has none, which shows that the keyword given to
// the import is only for contacts that have no category.
TEST(ImportFitting, NamesKeywordsAndPhonesFit) {
  Contact c;
  c.fullName = "\"Q\" " + std::string(60, 'N');
  // Six categories leave four keywords: "friends" repeats "Friends" once both are in upper case,
  // and the empty one is dropped. Blanks become '-' and a keyword is cut at 24 characters, so the
  // long one ends right after "NAME-", with the hyphen kept.
  c.categories = {"Friends",
                  "friends",
                  "Very long category name beyond the limit",
                  "a\"b",
                  "Caf\xc3\xa9 friends",
                  ""};
  // The second number already ends in its label, which must not be added again. The third has no
  // label and is longer than the 44 characters the box shows, but it is kept whole.
  c.phones = {{"555 0101", "WORK"}, {"555 0102 (HOME)", "HOME"}, {std::string(50, '5'), ""}};
  // With neither a full name nor a sort name, the organisation becomes the item's name.
  Contact other;
  other.organization = "Org Only";
  const Imported im = fitContacts({c, other}, "my list");
  ASSERT_EQ(im.items.size(), 2U);
  const SourceItem& it = im.items[0];
  // Only the quote that begins the name is replaced by an apostrophe; the one after Q stays. The
  // 64 characters are kept whole.
  EXPECT_EQ(it.name, "'Q\" " + std::string(60, 'N'));
  EXPECT_EQ(it.keywords, (std::vector<std::string>{"FRIENDS", "VERY-LONG-CATEGORY-NAME-", "A'B",
                                                   "CAFE-FRIENDS"}));
  // What is told names the keyword as stored.
  EXPECT_NE(notesOf(im).find("category \"Caf\xc3\xa9 friends\" is stored as \"CAFE-FRIENDS\""),
            std::string::npos)
      << notesOf(im);
  EXPECT_EQ(it.phones,
            (std::vector<std::string>{"555 0101 (WORK)", "555 0102 (HOME)", std::string(50, '5')}));
  // "my list" is made into a keyword as a category would be. The first item did not get it, as its
  // exact list above shows.
  EXPECT_EQ(im.items[1].keywords, (std::vector<std::string>{"MY-LIST"}));
  expectBuilds(im);
}

// A name's own '/' must not read as the sort form's: a closing '/' keeps it as written, and
// our own CSV's name column is the name as the edition files it.
TEST(ImportFitting, ANameWithASlashOfItsOwnReadsAsItIsWritten) {
  // In the sort form, what follows the slash is read first: SMITH/JOHN is John Smith. A slash
  // inside a plain name therefore gets a closing '/', and a name that ends in one gets a second. A
  // slash between blanks needs none. X-KVMR-NAME and the "name" column of our own CSV already hold
  // the sort form and are taken as they stand, while "Display Name" is treated as a plain name.
  const struct {
    const char* file;
    const char* stored;
  } cases[] = {
      {"BEGIN:VCARD\nVERSION:3.0\nFN:AC/DC Fan Club\nEND:VCARD\n", "AC/DC FAN CLUB/"},
      {"BEGIN:VCARD\nVERSION:3.0\nFN:Hauptstr. /\nEND:VCARD\n", "HAUPTSTR. //"},
      {"BEGIN:VCARD\nVERSION:3.0\nFN:Up / Down\nEND:VCARD\n", "UP / DOWN"},
      {"BEGIN:VCARD\nVERSION:3.0\nFN:John Smith\nX-KVMR-NAME:SMITH/JOHN\nEND:VCARD\n",
       "SMITH/JOHN"},
      {"Display Name,City\nAC/DC Fan Club,Berlin\n", "AC/DC FAN CLUB/"},
      {"number,name,keywords\n1,SMITH/JOHN,FRIEND\n2,AC/DC FAN CLUB/,FRIEND\n"
       "3,Coyote Bookshop/The,FRIEND\n",
       "SMITH/JOHN AC/DC FAN CLUB/ COYOTE BOOKSHOP/THE"},
  };
  for (const auto& c : cases) {
    const Imported im = imported(c.file);
    // The names are joined with a blank because the last file has three rows. None of these has a
    // location, and they are expected in the file's order.
    std::string names;
    for (const auto& it : im.items) names += (names.empty() ? "" : " ") + it.name;
    EXPECT_EQ(names, c.stored) << c.file;
  }
}

// This is the limit on what is stored, not the 11 lines shown that the next test is about. Phones
// over the limit are left out and counted in a note, and the keyword still gets its line.
TEST(ImportFitting, AnItemKeepsAtMostTheLinesTheBoxShows) {
  Contact c;
  c.fullName = "Many";
  for (int i = 0; i < 120; ++i) c.phones.push_back({"555 " + std::to_string(i), ""});
  const Imported im = fitContacts({c}, "");
  ASSERT_EQ(im.items.size(), 1U);
  // 1 + 1 + 95 + 1 + 1 = 99 lines; the other 25 of the 120 phones are the ones told below.
  EXPECT_EQ(im.items[0].phones.size(), 95U);  // name, block end, 95 phones, block end, keyword
  EXPECT_NE(notesOf(im).find("25 phones"), std::string::npos) << notesOf(im);
  expectBuilds(im);
}

// The ITEM box shows 11 lines and nothing tells of more: an item longer than that is told.
TEST(ImportFitting, AnItemLongerThanTheBoxShowsIsTold) {
  // Both sides of the limit: 7 phones make 1 + 1 + 7 + 1 + 1 = 11 lines, which just fit, and 8
  // make 12. The block ends count as lines, so an item is told of sooner than its texts alone
  // suggest.
  const struct {
    int phones;
    bool told;
  } cases[] = {{7, false}, {8, true}};  // name, block end, phones, block end, keyword
  for (const auto& c : cases) {
    Contact contact;
    contact.fullName = "Long";
    for (int i = 0; i < c.phones; ++i) contact.phones.push_back({"555 " + std::to_string(i), ""});
    const Imported im = fitContacts({contact}, "");
    const bool told = notesOf(im).find("the ITEM box shows the first 11") != std::string::npos;
    EXPECT_EQ(told, c.told) << c.phones << " phones\n" << notesOf(im);
  }
}

// US locations come first, by state and ZIP, then countries by name, then items without a
// location. The contacts are given out of order so that merely keeping the input's order would
// fail.
TEST(ImportFitting, ItemsComeInTheOrderAnEditionKeeps) {
  std::vector<Contact> contacts = {
      contactAt({{}, "", "", "", ""}, "No address"),
      contactAt({{}, "Oslo", "", "0150", "Norway"}, "Oslo"),
      contactAt({{}, "Boston", "MA", "02101", ""}, "Boston"),
      contactAt({{}, "Sydney", "NSW", "2000", "Australia"}, "Sydney"),
      contactAt({{}, "Amherst", "MA", "01002", ""}, "Amherst"),
      contactAt({{}, "New York", "NY", "10001", ""}, "New York"),
      // A ZIP among Massachusetts' under another state: RI could not stay together.
      contactAt({{}, "Wrong", "RI", "01500", ""}, "Wrong"),
      contactAt({{}, "Newport", "RI", "02840", ""}, "Newport"),
      contactAt({{}, "Worcester", "MA", "01610", ""}, "Worcester"),
  };
  contacts[0].fullName = "No address";
  // contactAt() gave this contact an address with empty parts; clearing the list makes it one that
  // has no address at all.
  contacts[0].addresses.clear();
  const Imported im = fitContacts(contacts, "");
  std::vector<std::string> names;
  for (const auto& it : im.items) names.push_back(it.name);
  // Massachusetts runs 01002, 01610, 02101, then come Rhode Island's 02840 and New York's 10001,
  // then Australia before Norway. WRONG has lost its location and so stands after the countries.
  EXPECT_EQ(names, (std::vector<std::string>{"AMHERST", "WORCESTER", "BOSTON", "NEWPORT",
                                             "NEW YORK", "SYDNEY", "OSLO", "WRONG", "NO ADDRESS"}));
  // 01500 falls between Amherst's 01002 and Worcester's 01610. Filed by ZIP it would break up
  // Massachusetts, and filed by state it would break the ZIP order, so the item gives up its
  // location and the note says why.
  EXPECT_NE(notesOf(im).find("WRONG: ZIP 01500 lies among"), std::string::npos) << notesOf(im);
  expectBuilds(im);
}

// Columns are found by their header names, and the separator and the character set by the file's
// contents. Nothing tells the reader which program wrote a file.
TEST(CsvImport, ReadsTheHeadersAddressBooksWrite) {
  // In the Google row, " ::: " parts several values in one cell: the two numbers become two phones
  // that share the type Mobile, told as CELL, and of the groups only "Book Club" becomes a
  // keyword. The label repeats the street, so its lines are not taken twice.
  struct Case {
    const char* what;
    std::string file;
    std::string item;
  } cases[] = {
      {"ours, as dump --format csv writes it",
       "number,name,line 1,line 2,city,state,zip,country,phone 1,phone 2,keywords\r\n"
       "1,ZETA BOOKS,1 FIRST ST,,AMHERST,MA,01002,,(413) 555-0101,,\"DB BOOKS,ZINES A;B\"\r\n",
       "ZETA BOOKS | 1 FIRST ST | AMHERST, MA 01002 | tel (413) 555-0101 | DB BOOKS,ZINES A;B"},
      {"Google",
       "Name,Given Name,Family Name,Group Membership,Phone 1 - Type,Phone 1 - Value,"
       "Address 1 - Type,Address 1 - Formatted,Address 1 - Street,Address 1 - City,"
       "Address 1 - PO Box,Address 1 - Region,Address 1 - Postal Code,Address 1 - Country,"
       "Address 1 - Extended Address\n"
       "Ann Lee,Ann,Lee,* myContacts ::: Book Club,Mobile,555 0101 ::: 555 0102,Home,"
       "\"1 Elm St\nApt 2\",\"1 Elm St\nApt 2\",Austin,,TX,78701,United States,Rear\n",
       "ANN LEE | 1 ELM ST | APT 2 | REAR | AUSTIN, TX 78701 | tel 555 0101 (CELL) | tel 555 0102 "
       "(CELL) | BOOK-CLUB"},
      {"Outlook, with ';' as the separator",
       "First Name;Middle Name;Last Name;Company;Business Street;Business City;Business State;"
       "Business Postal Code;Business Country/Region;Home Street;Business Phone;Business Fax;"
       "E-mail Address;Categories\n"
       "Bob;;Ray;Acme;2 Oak Rd;Portland;OR;97201;;9 Home Ln;503 555 0100;503 555 0199;b@x.org;"
       "\"Work;VIP\"\n",
       "BOB RAY | ACME (ORG) | 2 OAK RD | PORTLAND, OR 97201 | tel 503 555 0100 (WORK) | tel 503 "
       "555 0199 (WORK FAX) | tel b@x.org | WORK VIP"},
      {"Thunderbird, in Windows-1252",
       "First Name,Last Name,Display Name,Nickname,Primary Email,Work Phone,Home Phone,"
       "Mobile Number,Home Address,Home Address 2,Home City,Home State,Home ZipCode,"
       "Home Country,Organization\n"
       "J\xf6rg,Gr\xfcn,J\xf6rg Gr\xfcn,jg,J.G@g.de,,030 1234,,Hauptstr. 5,,Berlin,,10115,"
       "Germany,\n",
       "JOERG GRUEN | HAUPTSTR. 5 | 10115 BERLIN | <GERMANY> | tel JG (NICKNAME) | tel 030 1234 "
       "(HOME) | tel J.G@g.de | CONTACT"},
      {"abook's allcsv",
       "#name,email,address,address2,city,state,zip,country,phone,workphone,"
       "fax,mobile,nick,url,notes,anniversary,groups\n"
       "Cy,c@d.org,3 Pine,Unit 4,Dover,DE,19901,,,302 555 0100,,,,example.org/cy,,,club\n",
       "CY | 3 PINE | UNIT 4 | DOVER, DE 19901 | tel 302 555 0100 (WORK) | tel c@d.org | tel "
       "example.org/cy (WEB) | CLUB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Imported im = imported(c.file);
    ASSERT_EQ(im.items.size(), 1U) << notesOf(im);
    EXPECT_EQ(fields(im.items[0]), c.item) << notesOf(im);
    expectBuilds(im);
  }
}

// An open quote would swallow all rows up to the end of the file into one field. The file is
// refused instead, with the line where the quote began, so that the user can find it.
TEST(CsvImport, AQuoteNeverClosedIsToldWithItsLineNotMergedWithTheRowsAfter) {
  struct Case {
    const char* what;
    std::string file;
    const char* says;
  } cases[] = {
      {"in the first field", "name,city\nANN,AUSTIN\n\"BOB,DOVER\nCY,ERIE\nDI,FARGO\n",
       "line 3: a quoted field begins there and is never closed"},
      {"after a closed one", "name,city\n\"ANN\",\"AUS\nTIN\"\nBOB,\"DOVER\nCY,ERIE\n",
       "line 4: a quoted field begins there and is never closed"},
      {"at the very end", "name,city\nANN,AUSTIN\nBOB,\"", "line 3:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ContactFile f = readContacts(c.file);
    // Contacts from rows before the open quote are not returned either: ANN in the first case was
    // complete.
    EXPECT_TRUE(f.contacts.empty());
    ASSERT_EQ(f.notes.size(), 1U);
    EXPECT_NE(f.notes[0].find(c.says), std::string::npos) << f.notes[0];
  }
  // A quote closed on a later line is a field with a line break, as it always was.
  EXPECT_EQ(readContacts("name,city\n\"ANN\nLEE\",AUSTIN\nBOB,DOVER\n").contacts.size(), 2U);
  // A quote inside a field that does not begin with one is the character it is.
  const ContactFile stray = readContacts("name,phone\nANN 5\" DISK,555\nBOB,556\n");
  // Had the quote after the 5 opened a field, the rest of the file would have gone into it and
  // there would not be two contacts.
  ASSERT_EQ(stray.contacts.size(), 2U);
  EXPECT_EQ(stray.contacts[0].fullName, "ANN 5\" DISK");
}

TEST(CsvImport, AbooksOwnCsvIsReadWhateverItsFirstContactHolds) {
  // abook writes no header: its first contact's cells are data even where they hold words a
  // header uses (web, mail, tel, phone, fax) or a header's own name.
  struct Case {
    const char* what;
    const char* firstRow;
    const char* firstName;
  } cases[] = {
      {"an address that says web", "\"Klaus Weber\",\"k.weber@work.example\",\"\",\"\",\"\"",
       "KLAUS WEBER"},
      {"a gmail address", "\"Ann Lee\",\"ann@gmail.com\",\"555-0100\",\"\",\"\"", "ANN LEE"},
      {"a name that says tel", "\"Hotel Astoria\",\"\",\"555-0101\",\"\",\"\"", "HOTEL ASTORIA"},
      {"a note that says phone", "\"Cy Young\",\"\",\"\",\"phone after six\",\"\"", "CY YOUNG"},
      {"a name that is a header's", "\"Company\",\"info@company.example\",\"\",\"\",\"\"",
       "COMPANY"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A plain second row follows each first row. If the first were mistaken for a header, one
    // contact would be left instead of two.
    const std::string file =
        std::string(c.firstRow) + "\n\"Bob Stone\",\"bob@x.example\",\"\",\"\",\"\"\n";
    const ContactFile f = readContacts(file);
    // The count is asserted because both items are read by index below. The message guards against
    // an empty list of notes before taking the first.
    ASSERT_EQ(f.contacts.size(), 2U) << (f.notes.empty() ? "" : f.notes.front());
    const Imported im = fitContacts(f.contacts, "");
    EXPECT_EQ(im.items[0].name, c.firstName);
    EXPECT_EQ(im.items[1].name, "BOB STONE");
  }
  // A header of five columns that names no name is a header still: its rows have no name,
  // and are filed under their e-mail address.
  const ContactFile headed = readContacts("email,phone,city,state,zip\na@b.example,1,X,MA,01103\n");
  const Imported fromHeaded = fitContacts(headed.contacts, "");
  ASSERT_EQ(fromHeaded.items.size(), 1U);
  EXPECT_EQ(fromHeaded.items[0].name, "A@B.EXAMPLE");
}

TEST(CsvImport, ACellPastTheHeadersColumnsIsTold) {
  // Both rows have three cells under a header of two. Bob's third is empty, made by the closing
  // comma alone, so nothing of his is lost.
  const ContactFile f = readContacts("Name,Phone\nAnn Lee,555-0100,Hockey\nBob Stone,555-0101,\n");
  ASSERT_EQ(f.contacts.size(), 2U);
  const Imported im = fitContacts(f.contacts, "");
  const std::string notes = notesOf(im);
  // Two notes are expected for Ann: one that gives the value lost, and one that lists the column
  // among what was not kept.
  EXPECT_NE(notes.find("ANN LEE: column 3 has no header (the header row has 2 columns): "
                       "\"Hockey\" not kept"),
            std::string::npos)
      << notes;
  EXPECT_NE(notes.find("ANN LEE: not kept: column 3"), std::string::npos) << notes;
  EXPECT_EQ(notes.find("BOB STONE"), std::string::npos) << notes;  // an empty cell says nothing
}

TEST(CsvImport, GooglesSeveralValuesInACellAreSeveralValues) {
  // Shared by all the cases, each of which adds one row. The header ends in a line break so that
  // the row can be appended directly.
  const std::string header =
      "Name,Organization 1 - Name,Address 1 - Type,Address 1 - Formatted,Address 1 - Street,"
      "Address 1 - City,Address 1 - Region,Address 1 - Postal Code,Address 1 - Country\n";
  // Values are matched by their position in each cell. In the second case the street cell is " :::
  // 5 Beach Rd", so its first value is empty: dropping that empty value would put 5 Beach Rd in
  // Kochi, though it belongs to Chennai.
  struct Case {
    const char* what;
    std::string row;
    const char* item;
    const char* note;  // part of a note
  } cases[] = {
      {"two addresses: the first kept, the second told",
       "Anu Nair,,Home ::: Work,\"12 MG Road\nKochi ::: 3 Marine Dr\nMumbai\","
       "12 MG Road ::: 3 Marine Dr,Kochi ::: Mumbai,Kerala ::: Maharashtra,682016 ::: 400020,"
       "India ::: India\n",
       "ANU NAIR | 12 MG ROAD | KOCHI KERALA 682016 | <INDIA> | CONTACT", "not kept: ADR"},
      {"the second address has no street: the city stays its own",
       "Anu Nair,,,, ::: 5 Beach Rd,Kochi ::: Chennai,,682016 ::: 600001,India ::: India\n",
       "ANU NAIR | KOCHI 682016 | <INDIA> | CONTACT", "not kept: ADR"},
      {"only the label, twice",
       "Bo Li,,,\"1 Elm St\nAustin TX 78701 ::: 2 Oak Rd\nDover DE 19901\",,,,,\n",
       "BO LI | 1 ELM ST | AUSTIN, TX 78701 | CONTACT", "not kept: ADR"},
      {"an organisation held once: the first kept", "Cy Young,Acme ::: Globex,,,,,,,\n",
       "CY YOUNG | ACME (ORG) | CONTACT", "Organization 1 - Name \"Globex\" not kept"},
  };
  // With only the formatted label to go by, its last line is taken apart: "Austin TX 78701"
  // becomes the location AUSTIN, TX 78701, while "1 Elm St" stays a line.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Imported im = imported(header + c.row);
    ASSERT_EQ(im.items.size(), 1U) << notesOf(im);
    EXPECT_EQ(fields(im.items[0]), c.item) << notesOf(im);
    EXPECT_NE(notesOf(im).find(c.note), std::string::npos) << notesOf(im);
    // A ':' is stored as '-', so a ":::" separator that got into an item or a note as text would
    // show up as "---".
    EXPECT_EQ(notesOf(im).find("---"), std::string::npos) << notesOf(im);
    expectBuilds(im);
  }
}

TEST(CsvImport, AbooksLineBreakInANoteIsALineBreak) {
  // The doubled backslash puts a backslash and an 'n' into the file, not a line break. Five quoted
  // cells without a header are what marks the file as abook's.
  const Imported abook = imported(
      "\"Ann Lee\",\"ann@example.org\",\"\",\"Chess open\\nLikes tea\",\"\"\n"
      "\"Bob Stone\",\"\",\"555 0100\",\"\",\"\"\n");
  ASSERT_EQ(abook.items.size(), 2U) << notesOf(abook);
  EXPECT_EQ(fields(abook.items[0]),
            "ANN LEE | tel ann@example.org | tel CHESS OPEN (NOTE) | CONTACT");
  // Only the note's first line fits the phone line it is stored on, so "Likes tea" is left out and
  // counted.
  EXPECT_NE(notesOf(abook).find("note: 1 more line not kept"), std::string::npos) << notesOf(abook);
  // Another address book's backslash is its own text.
  const Imported other = imported("Name,Notes\nCy Young,C:\\new files\n");
  ASSERT_EQ(other.items.size(), 1U);
  // Had the "\n" in the path been taken for a line break, the text would end at "C-". The hyphen
  // is the stored form of the colon.
  EXPECT_NE(fields(other.items[0]).find("C-\\NEW FILES (NOTE)"), std::string::npos)
      << fields(other.items[0]);
}

// Contacts are counted as the bytes go by, before any is taken apart.
TEST(ContactCount, CountsCardsOrRowsAsReadContactsWouldTellThem) {
  // The counts follow what the reader returns: an embedded line break does not end a row, a header
  // is no contact, a row whose cells are all empty is skipped, and a last row counts without its
  // line end. In the last case only "A,B" is left of the four rows after the header.
  struct Case {
    const char* what;
    std::string bytes;
    long contacts;
  } cases[] = {
      {"vCards", "BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\nbegin:vcard\nFN:B\nEND:VCARD\n", 2},
      {"a CSV header alone", "name,city\n", 0},
      {"CSV rows, the last without a line end", "name,city\nA,B\nC,D", 2},
      {"a quoted line break is no row", "name,city\n\"A\nB\",C\n\"D\r\n\",E\n", 2},
      {"empty rows do not count", "name,city\n\n,\nA,B\n\r\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ContactCount whole, piece;
    whole.feed(c.bytes);
    EXPECT_EQ(whole.contacts(), c.contacts);
    // Fed byte by byte, every boundary falls between two blocks: within BEGIN:VCARD, between CR
    // and LF, and right after a quote. The state must be carried over from call to call. Each view
    // is good only for its own call, since it points at the loop's variable.
    for (char ch : c.bytes) piece.feed(std::string_view(&ch, 1));  // any split of the blocks
    EXPECT_EQ(piece.contacts(), c.contacts);
  }
}

TEST(ImportCommand, AnAddressBookOverTheItemLimitIsRefusedBeforeItIsRead) {
  namespace fs = std::filesystem;
  test::TempDir dir;
  const fs::path book = dir.path() / "million.vcf";
  {
    // Binary mode writes the CR LF pairs exactly as given.
    std::ofstream out(book, std::ios::binary);
    for (int i = 0; i < 1000000; ++i)
      out << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Person " << i << "\r\nEND:VCARD\r\n";
  }
  // The tool runs as a program of its own, not through runTool(), so that the memory measured is
  // its own and not that of the test process.
  const std::string tool = std::string(KVMR_BINARY_DIR) + "/kvmr-edition";
  const fs::path log = dir.path() / "log";
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Standard output and error both go to the log, which the parent reads after the child has
    // ended. If exec fails, the child must leave through _exit() at once: returning would run the
    // remaining tests a second time. Its status 127 then fails the check for 1.
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::execl(tool.c_str(), tool.c_str(), "import", book.c_str(), "--out",
            (dir.path() / "mine.txt").c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  // wait4() fills this in for the one child waited for. Linux gives ru_maxrss, the peak of
  // resident memory, in kilobytes, so the limit below is 100 MB.
  struct rusage usage {};
  ASSERT_EQ(::wait4(pid, &status, 0, &usage), pid);
  // The exit status means something only when the child ended by itself and was not killed by a
  // signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string said = test::readFile(log);
  EXPECT_NE(said.find("million.vcf holds more than 32,767 contacts"), std::string::npos) << said;
  // The 55 MB file is never held, nor a contact of it parsed.
  EXPECT_LT(usage.ru_maxrss, 100L * 1024) << "kilobytes";
  // A refused import leaves no output file behind, not even an empty one.
  EXPECT_FALSE(fs::exists(dir.path() / "mine.txt"));
}

TEST(CsvImport, FilesWithoutAHeaderOrRowsSayWhy) {
  // abook's plain csv has no header row.
  const ContactFile f = readContacts("\"STARPORT BOOKS\",\"\",\"\"\n");
  EXPECT_TRUE(f.contacts.empty());
  // No contacts and exactly one note: the reader must say why it returned nothing.
  ASSERT_EQ(f.notes.size(), 1U);
  EXPECT_NE(f.notes[0].find("a header row is needed"), std::string::npos);
  EXPECT_TRUE(readContacts("name,city\n,\n\n").contacts.empty());  // empty rows skipped
  // Files of nothing but line ends and blanks count as empty, the same as one of no bytes.
  for (const char* empty : {"", "\r\n\n", " \t\n"}) {
    const ContactFile none = readContacts(empty);
    ASSERT_EQ(none.notes.size(), 1U);
    EXPECT_EQ(none.notes[0], "the file is empty: no card and no row in it");
  }
  // FF FE is the byte order mark of little-endian UTF-16, which the reader names in a note instead
  // of reading the bytes as text.
  EXPECT_NE(readContacts("\xff\xfen\0a\0").notes.front().find("UTF-16"), std::string::npos);
}

// The command: what it writes, where, and how it fails.
TEST(ImportCommand, WritesASourceThatBuilds) {
  test::TempDir dir;
  const auto vcf = dir.path() / "in.vcf";
  test::writeFile(vcf,
                  "BEGIN:VCARD\nVERSION:3.0\nFN:Caf\xc3\xa9 One\nEND:VCARD\n"
                  "BEGIN:VCARD\nVERSION:3.0\nEND:VCARD\n");
  const std::string out = (dir.path() / "items.txt").string();
  std::ostringstream o, e;
  // One contact that cannot be filed does not fail the import: the status is still 0 and the
  // summary says 1 of 2.
  ASSERT_EQ(runTool({"import", vcf.string(), "--out", out, "--keyword", "club"}, o, e), 0)
      << e.str();
  // With --out, standard output stays empty, and the notes and the summary go to standard error.
  EXPECT_EQ(o.str(), "");
  EXPECT_NE(e.str().find("in.vcf:1: CAFE ONE: name \"Caf\xc3\xa9 One\" is stored as \"CAFE ONE\""),
            std::string::npos)
      << e.str();
  EXPECT_NE(e.str().find("in.vcf:5: no name"), std::string::npos) << e.str();
  EXPECT_NE(e.str().find("imported 1 of 2 contacts"), std::string::npos) << e.str();
  const std::string source = test::readFile(out);
  // The notes, then the record a merge reads (one hash for the keyword), then the item.
  EXPECT_NE(source.find("# name \"Caf\xc3\xa9 One\" is stored as \"CAFE ONE\"\n# imported: "),
            std::string::npos)
      << source;
  EXPECT_NE(source.find("\nitem\nname: CAFE ONE\nkeywords: CLUB\nend\n"), std::string::npos)
      << source;
  std::ostringstream bo, be;
  // The written file is given to the build command unchanged, which is the promise the test is
  // named for.
  EXPECT_EQ(runTool({"build", out, "--out", (dir.path() / "ed").string()}, bo, be), 0) << be.str();

  // Status 2 is for a command line that is wrong in itself, 1 for one that could not be carried
  // out. The path through "." names the input under another spelling, so files must be compared by
  // what they are and not by their text.
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {
      {{"import", vcf.string()}, 0, "name: CAFE ONE"},
      {{"import", (dir.path() / "none.vcf").string()}, 1, "cannot read"},
      {{"import", vcf.string(), "--keyword", " "}, 2, "--keyword needs a word"},
      {{"import"}, 2, "import takes one FILE"},
      {{"import", vcf.string(), "--out", (dir.path() / "no/such/dir/x.txt").string()},
       1,
       "no such folder"},
      {{"import", vcf.string(), "--out", (dir.path() / "." / "in.vcf").string()},
       1,
       "would be overwritten"},
      {{"import", vcf.string(), "--out", dir.str() + "/"}, 1, "--out names a folder"},
      // A source there already is where hand edits live.
      {{"import", vcf.string(), "--out", out}, 1, "is there already; nothing written (--force"},
      {{"import", vcf.string(), "--out", out, "--force=yes"}, 2, "--force takes no value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    std::ostringstream co, ce;
    EXPECT_EQ(runTool(c.args, co, ce), c.status);
    // Both streams are searched together, because the source goes to standard output when there is
    // no --out and the errors go to standard error.
    EXPECT_NE((co.str() + ce.str()).find(c.says), std::string::npos) << co.str() << ce.str();
  }
  // A source that did not reach standard output is no import.
  std::ostringstream lost, told;
  // With badbit set, everything written to the stream fails, as it would on a full disk or a
  // closed pipe.
  lost.setstate(std::ios::badbit);
  EXPECT_EQ(runTool({"import", vcf.string()}, lost, told), 1);
  EXPECT_NE(told.str().find("cannot write the source"), std::string::npos) << told.str();
  // The summary must not claim an import whose source was lost.
  EXPECT_EQ(told.str().find("imported"), std::string::npos) << told.str();

  const auto empty = dir.path() / "empty.vcf";
  // A header without rows holds no contact. The file's name ends in .vcf, yet it is read as CSV,
  // since the contents decide.
  test::writeFile(empty, "name,city\n");
  std::ostringstream no, ne;
  // Even --force must not replace an existing source when there is nothing to put in its place.
  EXPECT_EQ(runTool({"import", empty.string(), "--out", out, "--force"}, no, ne), 1);
  EXPECT_NE(ne.str().find("nothing written"), std::string::npos);
  EXPECT_EQ(test::readFile(out), source);  // the earlier source is left as it was
  EXPECT_NE(test::readFile(vcf).find("BEGIN:VCARD"), std::string::npos);  // and the input
  // The four are in.vcf, items.txt, the built folder ed and empty.vcf. The failed imports above
  // must not have left anything beside them.
  EXPECT_EQ(test::folderContents(dir.path()).size(), 4U) << "a temporary file was left";

  // Stands for a source edited since the import; without --force it would be kept, as the case
  // above shows.
  test::writeFile(out, "# edited by hand\n");
  std::ostringstream fo, fe;
  EXPECT_EQ(runTool({"import", vcf.string(), "--force", "--out", out, "--keyword", "club"}, fo, fe),
            0)
      << fe.str();
  // The same input and keyword give the same bytes as the first import, and nothing of the edited
  // file remains.
  EXPECT_EQ(test::readFile(out), source);
}

}  // namespace
}  // namespace kvmr::tool

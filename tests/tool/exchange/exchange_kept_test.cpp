// Nothing an address book gives is lost without a word, and what goes out comes back: each
// property kept in the item or told, foreign localities in their parts both ways.

#include <gtest/gtest.h>

#include <sstream>

#include "support/tool_fixtures.hpp"
#include "tool/edition/build.hpp"
#include "tool/edition/source.hpp"
#include "tool/edition/source_writer.hpp"
#include "tool/exchange/contact.hpp"
#include "tool/exchange/csv.hpp"
#include "tool/exchange/fit_contacts.hpp"
#include "tool/exchange/postal_formats.hpp"
#include "tool/exchange/text_fit.hpp"
#include "tool/exchange/vcard.hpp"

namespace kvmr::tool {
namespace {

std::string card(const std::string& lines) {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\n" + lines + "END:VCARD\r\n";
}

std::string allNotes(const Imported& im) {
  std::string out;
  for (const auto& n : im.notes) out += n.message + "\n";
  return out;
}

// What an import says it changed: the notes but the one that only says how much of an item
// the ITEM box shows.
std::string changesTold(const Imported& im) {
  std::string out;
  for (const auto& n : im.notes)
    if (n.message.find("the ITEM box shows the first") == std::string::npos)
      out += n.message + "\n";
  return out;
}

std::string itemLines(const SourceItem& it) {
  std::string out;
  for (const auto& l : it.lines) out += "line: " + l + "\n";
  for (const auto& p : it.phones) out += "phone: " + p + "\n";
  return out;
}

TEST(NothingDropped, EachPropertyIsKeptOrTold) {
  struct Case {
    const char* property;  // the card's lines
    const char* kept;      // a line of the item, or "" when it cannot be kept
    const char* told;      // part of a note, or "" when nothing needs telling
  } cases[] = {
      {"ORG:Acme Corp;Sales\r\n", "line: ACME CORP, SALES (ORG)", ""},
      {"TITLE:Chief Engineer\r\n", "phone: CHIEF ENGINEER (TITLE)", ""},
      {"NICKNAME:Annie,Al\r\n", "phone: ANNIE, AL (NICKNAME)", ""},
      {"EMAIL;TYPE=INTERNET,WORK:Ann.Lee@Example.org\r\n", "phone: Ann.Lee@Example.org (WORK)", ""},
      {"EMAIL:ann@localhost\r\n", "", "in its card, not in the item: EMAIL"},
      {"EMAIL:ann@example.org;\r\n", "", "in its card, not in the item: EMAIL"},
      {"URL:https://example.org/~ann\r\n", "phone: example.org/%7Eann (WEB)", "%-encoded"},
      {"URL:http://example.org\r\n", "phone: example.org (WEB)", "exports write https://"},
      {"URL:ftp://example.org\r\n", "", "in its card, not in the item: URL"},
      {"NOTE:Met in Oslo\\nTwo kids\r\n", "phone: MET IN OSLO (NOTE)",
       "in its card, not in the item: NOTE"},
      {"item1.TEL:555 0100\r\nitem1.X-ABLabel:_$!<HomeFAX>!$_\r\n", "phone: 555 0100 (HOME FAX)",
       ""},
      {"item2.TEL;type=pref:555 0101\r\nitem2.X-ABLabel:Studio\r\n", "phone: 555 0101 (STUDIO)",
       ""},
      {"item3.TEL;TYPE=HOME:555 0103\r\nitem3.X-ABLabel:Studio\r\n",
       "phone: 555 0103 (HOME STUDIO)", ""},
      {"item4.TEL;TYPE=CELL:555 0104\r\nitem4.X-ABLabel:MOBILE\r\n", "phone: 555 0104 (MOBILE)",
       ""},
      {"X-ABLabel:loose\r\n", "", "in its card, not in the item: X-ABLABEL"},
      {"TEL;TYPE=FAX,WORK:555 0102\r\n", "phone: 555 0102 (FAX WORK)", ""},
      // A quoted list of types, as vCard 4.0 writes it, is a list still.
      {"TEL;VALUE=uri;TYPE=\"voice,home\":tel:+1-555-0100\r\n", "phone: +1-555-0100 (HOME)", ""},
      {"TEL;TYPE=\"cell,voice\";PREF=1:555 0105\r\n", "phone: 555 0105 (CELL)", ""},
      // Quoted-printable breaks a line with =0D=0A: both are the break.
      {"ADR;ENCODING=QUOTED-PRINTABLE:;;1 Elm St=0D=0AApt 2;Austin;TX;78701;\r\n", "line: APT 2",
       ""},
      {"BDAY:1970-01-01\r\nPHOTO;ENCODING=b:AAAA\r\nKEY:xyz\r\n", "",
       "in its card, not in the item: BDAY, PHOTO, KEY"},
      // The UID is kept in the record above the item, for a merge to match by.
      {"UID:42\r\nX-CUSTOM:1\r\nX-CUSTOM:2\r\n", "", "in its card, not in the item: 2 X-CUSTOM"},
      {"ADR:;;1 Elm St;Austin;TX;78701;\r\nADR:;;2 Oak;Dover;DE;19901;\r\n", "line: 1 ELM ST",
       "in its card, not in the item: ADR"},
      // Addresses given as their label alone: the parameter, the property, several lines.
      {"ADR;LABEL=\"1 Elm St\\nAustin, TX 78701\\nUSA\":;;;;;;\r\n", "line: 1 ELM ST", ""},
      {"LABEL:Hauptstr. 5\\n80331 M\xc3\xbcnchen\\nGermany\r\n", "line: 80331 MUENCHEN", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.property);
    const Imported im = fitContacts(readContacts(card(c.property)).contacts, "");
    ASSERT_EQ(im.items.size(), 1U);
    const std::string lines = itemLines(im.items[0]), notes = allNotes(im);
    if (*c.kept) {
      EXPECT_NE(lines.find(std::string(c.kept) + "\n"), std::string::npos) << lines;
    }
    EXPECT_EQ(notes.find("\\x0d"), std::string::npos) << notes;  // no CR is told as kept
    if (*c.told) {
      EXPECT_NE(notes.find(c.told), std::string::npos) << notes;
    } else {
      EXPECT_EQ(notes.find("not kept"), std::string::npos) << notes;
    }
    // What is kept builds.
    Source s = parseSource(writeSource(im.items));
    std::vector<Problem> problems = s.problems;
    if (problems.empty()) buildEdition(s.items, problems);
    for (const auto& p : problems) ADD_FAILURE() << p.message;
  }
  // A label-only address comes apart into its parts; a country no rule knows still ends it.
  const Imported ru = fitContacts(
      readContacts(card("LABEL:ul. Tverskaya 1\\n125009 Moskva\\nRussia\r\n")).contacts, "");
  EXPECT_EQ(ru.items[0].country, "RUSSIA");
  EXPECT_EQ(ru.items[0].lines, (std::vector<std::string>{"UL. TVERSKAYA 1", "125009 MOSKVA"}));
  const Imported us = fitContacts(
      readContacts(card("ADR;LABEL=\"1 Elm St\\nAustin, TX 78701\\nUSA\":;;;;;;\r\n")).contacts,
      "");
  EXPECT_EQ(us.items[0].city + "|" + us.items[0].state + "|" + us.items[0].zip, "AUSTIN|TX|78701");
}

TEST(NothingDropped, EachCsvColumnIsKeptOrTold) {
  const std::string google =
      "First Name,Last Name,Nickname,Organization Name,Organization Title,Organization "
      "Department,Birthday,Notes,Labels,E-mail 1 - Label,E-mail 1 - Value,Phone 1 - Label,"
      "Phone 1 - Value,Address 1 - Label,Address 1 - Formatted,Website 1 - Label,Website 1 - "
      "Value,Gender\n"
      "Marie,Dupont,Mimi,ACME SA,Directrice,Ventes,1980-01-01,Lyon,* myContacts ::: Clients,"
      "* Work,marie@acme.fr,Mobile,+33 6 12,Work,\"8 rue de la Paix\n75002 Paris\nFrance\","
      "Profile,https://acme.fr/marie,\n";
  const Imported im = fitContacts(readContacts(google).contacts, "");
  ASSERT_EQ(im.items.size(), 1U);
  EXPECT_EQ(itemText(im.items[0]),
            "MARIE DUPONT*ACME SA, VENTES (ORG)*8 RUE DE LA PAIX*75002 PARIS*FRANCE:DIRECTRICE "
            "(TITLE)*MIMI (NICKNAME)*+33 6 12 (CELL)*marie@acme.fr (WORK)*acme.fr/marie (PROFILE "
            "WEB)*LYON (NOTE):CLIENTS");
  // The address's kind labels it only; an empty column is nothing to tell.
  EXPECT_EQ(notKeptSummary(im), "1 Birthday");
  // Outlook's e-mail kind and display name say nothing more; its empty birthday is 0/0/00.
  const std::string outlook =
      "First Name,Last Name,Job Title,Department,Company,E-mail Address,E-mail Type,E-mail "
      "Display Name,Birthday,Web Page\nHans,Gruber,CFO,Finance,Nakatomi,h@n.at,SMTP,Hans "
      "(h@n.at),0/0/00,http://n.at\n";
  const Imported o = fitContacts(readContacts(outlook).contacts, "");
  ASSERT_EQ(o.items.size(), 1U);
  EXPECT_EQ(itemText(o.items[0]),
            "HANS GRUBER*NAKATOMI, FINANCE (ORG):CFO (TITLE)*h@n.at*n.at (WEB):CONTACT");
  EXPECT_EQ(notKeptSummary(o), "");
  // Google's readings of a name are no phones, though their header says "phone".
  const Imported reading = fitContacts(
      readContacts("First Name,Last Name,Phonetic First Name,Phonetic Last Name,Phone 1 - Value\n"
                   "Hana,Yamada,Hanako,Yamada,03 1234\n")
          .contacts,
      "");
  ASSERT_EQ(reading.items.size(), 1U);
  EXPECT_EQ(itemText(reading.items[0]), "HANA YAMADA:03 1234:CONTACT");
  EXPECT_EQ(notKeptSummary(reading), "1 Phonetic First Name, 1 Phonetic Last Name");
}

TEST(NothingDropped, TheImportSumsUpWhatWasNotKeptByKind) {
  const std::string file = card("PHOTO:x\r\nEMAIL:a@b\r\nEMAIL:c@d\r\n") +
                           card("PHOTO:y\r\nNOTE:one\\ntwo\r\n") +
                           "BEGIN:VCARD\r\nEMAIL:x@y\r\n"
                           "END:VCARD\r\n";
  const Imported im = fitContacts(readContacts(file).contacts, "");
  // The third card has no name: it is filed under its e-mail address, which is none an item
  // holds (no dot after the '@'), and told so.
  EXPECT_EQ(notKeptSummary(im), "2 PHOTO, 3 EMAIL, 1 NOTE");
  // The import command tells it last.
  test::TempDir dir;
  test::writeFile(dir.path() / "in.vcf", file);
  std::ostringstream out, err;
  ASSERT_EQ(runTool({"import", (dir.path() / "in.vcf").string()}, out, err), 0) << err.str();
  EXPECT_TRUE(err.str().ends_with("in their cards, not in the items: 2 PHOTO, 3 EMAIL, 1 NOTE\n"))
      << err.str();
  EXPECT_NE(out.str().find("# in its card, not in the item: PHOTO, 2 EMAIL\n"), std::string::npos)
      << out.str();
}

// A contact of each country through import, build, export and import again: the same parts.
TEST(ForeignAddresses, KeepTheirPartsThroughEveryExport) {
  struct Case {
    const char* country;
    const char* locality;
    const char* region;
    const char* postal;
    const char* line;  // the locality line the item shows
  } cases[] = {
      {"Germany", "M\xc3\xbcnchen", "Bayern", "80331", "80331 MUENCHEN, BAYERN"},
      {"Austria", "Wien", "", "1010", "1010 WIEN"},
      {"Switzerland", "Z\xc3\xbcrich", "", "8001", "8001 ZUERICH"},
      {"France", "Paris", "", "75008", "75008 PARIS"},
      {"Italy", "Roma", "RM", "00144", "00144 ROMA RM"},
      {"Spain", "Madrid", "Madrid", "28013", "28013 MADRID, MADRID"},
      {"Netherlands", "Amsterdam", "", "1012 AB", "1012 AB AMSTERDAM"},
      {"Belgium", "Bruxelles", "", "1000", "1000 BRUXELLES"},
      {"Sweden", "Stockholm", "", "114 55", "114 55 STOCKHOLM"},
      {"Norway", "Oslo", "", "0150", "0150 OSLO"},
      {"Denmark",
       "K\xc3\xb8"
       "benhavn K",
       "", "1050", "1050 KOEBENHAVN K"},
      {"Finland", "Helsinki", "", "00100", "00100 HELSINKI"},
      {"United Kingdom", "London", "", "SW1A 1AA", "LONDON SW1A 1AA"},
      {"Ireland", "Dublin 2", "Co. Dublin", "D02 X285", "DUBLIN 2, CO. DUBLIN D02 X285"},
      {"Canada", "Ottawa", "ON", "K1A 0B1", "OTTAWA, ON  K1A 0B1"},
      {"Australia", "Sydney", "New South Wales", "2000", "SYDNEY NSW 2000"},
      {"New Zealand", "Dunedin", "", "9016", "DUNEDIN 9016"},
      {"Japan", "Chiyoda-ku", "Tokyo", "100-0001", "CHIYODA-KU, TOKYO 100-0001"},
      // No rule knows it: one line, whole, the locality on the way out.
      {"Brazil", "S\xc3\xa3o Paulo", "SP", "01310-100", "SAO PAULO SP 01310-100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.country);
    const std::string in = card(std::string("ADR:;;1 Main St;") + c.locality + ";" + c.region +
                                ";" + c.postal + ";" + c.country + "\r\n");
    const Imported im = fitContacts(readContacts(in).contacts, "");
    ASSERT_EQ(im.items.size(), 1U);
    const SourceItem& it = im.items[0];
    ASSERT_EQ(it.lines.size(), 2U) << itemLines(it);
    EXPECT_EQ(it.lines[1], c.line);
    const bool known = std::string(c.country) != "Brazil";
    // The item written from its lines: the card it keeps would give the address back as the
    // address book wrote it.
    SourceItem fromLines = it;
    fromLines.card.clear();
    for (int version : {4, 3}) {
      std::ostringstream v;
      writeVcard({fromLines}, v, version);
      std::ostringstream csv;
      writeItemsCsv({fromLines}, csv);
      for (const std::string& exported : {v.str(), csv.str()}) {
        SCOPED_TRACE(exported);
        const ContactFile back = readContacts(exported);
        ASSERT_EQ(back.contacts.size(), 1U);
        ASSERT_EQ(back.contacts[0].addresses.size(), 1U);
        const Contact::Address& a = back.contacts[0].addresses[0];
        EXPECT_EQ(a.lines, std::vector<std::string>{"1 MAIN ST"});
        bool changed = false;
        auto plain = [&](const char* s) { return storableText(s, changed); };
        if (known) {
          EXPECT_EQ(a.locality, plain(c.locality));
          EXPECT_EQ(a.region, std::string(c.country) == "Australia" ? "NSW" : plain(c.region));
          EXPECT_EQ(a.postalCode, plain(c.postal));
        } else {
          EXPECT_EQ(a.locality, c.line);
          EXPECT_EQ(a.region + a.postalCode, "");
        }
        // And the item made from it again is the same.
        const Imported again = fitContacts(back.contacts, "");
        ASSERT_EQ(again.items.size(), 1U);
        EXPECT_EQ(itemText(again.items[0]), itemText(it));
      }
    }
  }
}

// A locality line with blanks the rules would not write is exported whole, as the locality,
// so that it comes back as it was; one the rules wrote still goes out in its parts.
TEST(ForeignAddresses, ALineTheirPartsWouldNotRebuildGoesOutWhole) {
  struct Case {
    const char* country;
    std::vector<std::string> lines;  // the item's lines, street first
    const char* locality;            // the ADR's locality, region and postal code
    const char* region;
    const char* postal;
  } cases[] = {
      {"GERMANY", {"HAUPTSTR 1", "80331 MUENCHEN"}, "MUENCHEN", "", "80331"},
      {"GERMANY", {"HAUPTSTR 1", "80U , 331 MUENCHEN"}, "80U , 331 MUENCHEN", "", ""},
      {"GERMANY", {"HAUPTSTR 1", "80331  MUENCHEN"}, "80331  MUENCHEN", "", ""},
      {"CANADA", {"1 MAIN ST", "SMITH,,        FLAT 2"}, "SMITH,,        FLAT 2", "", ""},
      {"CANADA", {"1 MAIN ST", "OTTAWA, ON  K1A 0B1"}, "OTTAWA", "ON", "K1A 0B1"},
      {"CANADA", {"1 MAIN ST", "OTTAWA, ON K1A 0B1"}, "OTTAWA, ON K1A 0B1", "", ""},
      {"JAPAN", {"1 CHOME", "CHIYODA-KU,  TOKYO 100-0001"}, "CHIYODA-KU,  TOKYO 100-0001", "", ""},
      // A postcode on a line of its own is the ADR's, and joins the town's line coming back;
      // a town's line that does not rebuild keeps both lines as they are.
      {"UNITED KINGDOM", {"1 HIGH ST", "LONDON", "SW1A 1AA"}, "LONDON", "", "SW1A 1AA"},
      {"UNITED KINGDOM", {"1 HIGH ST", "LONDON ,  WC", "SW1A 1AA"}, "SW1A 1AA", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines.back());
    SourceItem it;
    it.name = "ANN LEE";
    it.lines = c.lines;
    it.country = c.country;
    std::vector<std::string> street = c.lines;
    const LocalityParts where = takeLocality(c.country, street);
    EXPECT_EQ(where.locality, c.locality);
    EXPECT_EQ(where.region, c.region);
    EXPECT_EQ(where.postalCode, c.postal);
    const bool joins = std::string(c.postal) == "SW1A 1AA";
    for (int version : {4, 3, 0}) {
      std::ostringstream out;
      if (version == 0)
        writeItemsCsv({it}, out);
      else
        writeVcard({it}, out, version);
      const Imported back = fitContacts(readContacts(out.str()).contacts, "");
      ASSERT_EQ(back.items.size(), 1U) << out.str();
      if (joins) {
        EXPECT_EQ(back.items[0].lines.back(), "LONDON SW1A 1AA");
      } else {
        EXPECT_EQ(back.items[0].lines, c.lines) << out.str();
      }
    }
  }
}

// Our own export read back changes no line: phone labels, e-mail and web lines included.
TEST(PhoneKinds, OurExportReadsBackUnchanged) {
  SourceItem it;
  it.name = "ANN LEE";
  it.lines = {"ACME (ORG)", "1 ELM ST"};
  it.city = "AUSTIN";
  it.state = "TX";
  it.zip = "78701";
  // In the order the import writes them.
  it.phones = {"BOSS (TITLE)", "ANNIE (NICKNAME)", "555 0100", "555 0101 (FAX)", "555 0102 (CELL)",
               "555 0103 (PAGER)", "555 0104 (HOME)", "555 0105 (WORK FAX)", "555 0106 (MAIN)",
               "555 0107 (CS)", "555 0108 (MOBILE)",
               // An import labels no number twice: such a line goes out whole.
               "555 0109 (HOME) (HOME)", "555 0110 (STUDIO) (STUDIO)", "ann@example.org",
               "ann@work.example (WORK)", "a@b.example (HOME CS)", "example.org (WEB)",
               "example.org/w (WORK WEB)", "MET ONCE (NOTE)"};
  it.keywords = {"FRIENDS"};
  std::ostringstream v4, v3, csv;
  writeVcard({it}, v4, 4);
  writeVcard({it}, v3, 3);
  writeItemsCsv({it}, csv);
  // TYPEs from the label, the number alone as the value.
  for (const char* written :
       {"TEL;VALUE=text:555 0100\r\n", "TEL;VALUE=text;TYPE=fax:555 0101\r\n",
        "TEL;VALUE=text;TYPE=cell:555 0102\r\n", "TEL;VALUE=text;TYPE=pager:555 0103\r\n",
        "TEL;VALUE=text;TYPE=home:555 0104\r\n", "TEL;VALUE=text;TYPE=work,fax:555 0105\r\n",
        "TEL;VALUE=text;TYPE=voice:555 0106\r\nitem1.X-ABLabel:MAIN\r\n",
        "TEL;VALUE=text:555 0109 (HOME) (HOME)\r\n", "EMAIL:ann@example.org\r\n",
        "EMAIL;TYPE=work:ann@work.example\r\n", "URL:https://example.org\r\n",
        "URL;TYPE=work:https://example.org/w\r\n", "ORG:ACME\r\n", "TITLE:BOSS\r\n",
        "NICKNAME:ANNIE\r\n", "NOTE:MET ONCE\r\n"})
    EXPECT_NE(v4.str().find(written), std::string::npos) << written << "\n" << v4.str();
  EXPECT_NE(v3.str().find("TEL;TYPE=fax:555 0101\r\n"), std::string::npos) << v3.str();
  for (const std::string& exported : {v4.str(), v3.str(), csv.str()}) {
    SCOPED_TRACE(exported);
    const Imported back = fitContacts(readContacts(exported).contacts, "");
    ASSERT_EQ(back.items.size(), 1U);
    EXPECT_EQ(itemText(back.items[0]), itemText(it));
    EXPECT_EQ(changesTold(back), "");
  }
}

// A line's kind is its shape, whatever property gave it: the import stores it among the lines
// of that kind, where our exports read back put it.
TEST(PhoneKinds, ALineIsStoredAmongTheLinesOfItsShape) {
  struct Case {
    const char* why;
    const char* lines;  // the card's
    std::vector<std::string> phones;
    std::vector<std::string> itemLines = {};
    const char* told = "";  // part of a note
  } cases[] = {
      {"a TEL that is an e-mail address, before a phone",
       "TEL:ann@example.org\r\nTEL:VCARD\r\n",
       {"VCARD", "ANN@EXAMPLE.ORG"}},
      {"a TEL labelled as a web address, before an e-mail",
       "item1.TEL:example.org\r\nitem1.X-ABLabel:Web\r\nEMAIL:ann@example.org\r\n",
       {"ann@example.org", "EXAMPLE.ORG (WEB)"}},
      // A ';' parts a list of addresses in a CSV cell: this is no e-mail line.
      {"a TEL that is an e-mail address and a ';'",
       "TEL:ann@example.org;\r\n",
       {"ANN@EXAMPLE.ORG;"}},
      {"a TEL labelled as a title, after a phone",
       "TEL:555 0100\r\nitem1.TEL:Boss\r\nitem1.X-ABLabel:Title\r\n",
       {"BOSS (TITLE)", "555 0100"}},
      // Lines of a kind an item holds once, as the exports write them.
      {"a TEL that reads as the organisation", "TEL:Acme (ORG)\r\n", {}, {"ACME (ORG)"}},
      {"a TEL that reads as a second title",
       "TITLE:Boss\r\nTEL:Chief (TITLE)\r\n",
       {"BOSS (TITLE)"},
       {},
       "\"CHIEF (TITLE)\" not kept"},
      {"an e-mail labelled as a note",
       "item1.EMAIL:ann@example.org\r\nitem1.X-ABLabel:Note\r\n",
       {"ANN@EXAMPLE.ORG (NOTE)"},
       {},
       "is stored as \"ANN@EXAMPLE.ORG (NOTE)\""},
      // The exports write an address line that reads as the organisation as the ORG.
      {"an address line that reads as the organisation",
       "ADR:;Acme (ORG);12 Main St;;;;\r\n",
       {},
       {"ACME (ORG)", "12 MAIN ST"},
       "address line \"ACME (ORG)\" is stored as the organisation"},
      {"an address line that reads as a second organisation",
       "ORG:Acme\r\nADR:;Widgets (ORG);12 Main St;;;;\r\n",
       {},
       {"ACME (ORG)", "12 MAIN ST"},
       "\"WIDGETS (ORG)\" not kept"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const Imported im = fitContacts(readContacts(card(c.lines)).contacts, "");
    ASSERT_EQ(im.items.size(), 1U);
    const SourceItem& it = im.items[0];
    EXPECT_EQ(it.phones, c.phones);
    EXPECT_EQ(it.lines, c.itemLines);
    EXPECT_NE(allNotes(im).find(c.told), std::string::npos) << allNotes(im);
    std::ostringstream v4, v3, csv;
    writeVcard({it}, v4, 4);
    writeVcard({it}, v3, 3);
    writeItemsCsv({it}, csv);
    for (const std::string& exported : {v4.str(), v3.str(), csv.str()}) {
      const Imported back = fitContacts(readContacts(exported).contacts, "");
      ASSERT_EQ(back.items.size(), 1U);
      EXPECT_EQ(itemText(back.items[0]), itemText(it)) << exported;
    }
  }
}

}  // namespace
}  // namespace kvmr::tool

// An item read into the contact it stands for: what each kind of line becomes, the address
// taken apart, and every text in UTF-8 from the code page.

#include "tool/exchange/item_contact.hpp"

#include <gtest/gtest.h>

namespace kvmr::tool {
namespace {

// The block keeps one entry per phone line in the same order, so entry i is checked against
// phones[i] and want[i].
TEST(ItemContact, EachLineOfThePhoneBlockIsReadByItsLabel) {
  SourceItem it;
  it.name = "SMITH/JOHN";
  it.phones = {"(413) 555-0100 (WORK FAX)", "555 0101 (MOBILE)",
               "555 0102 (HOME) (HOME)",    "413 555 0103",
               "ann@example.org (WORK)",    "example.org/a%3Ab (HOME WEB)",
               "example.org (WEB)",         "CHIEF ENGINEER (TITLE)",
               "MET IN OSLO (NOTE)",        "GLOBEX (ORG)"};
  struct Want {
    LineKind kind;
    std::string value, label;
    std::vector<std::string> types;
    bool typesOnly, twice;
  };
  const Want want[] = {
      {LineKind::kPhone, "(413) 555-0100", "WORK FAX", {"work", "fax"}, true, false},
      {LineKind::kPhone, "555 0101", "MOBILE", {"cell"}, false, false},
      {LineKind::kPhone, "555 0102 (HOME)", "HOME", {"home"}, true, true},
      {LineKind::kPhone, "413 555 0103", "", {}, true, false},
      {LineKind::kEmail, "ann@example.org", "WORK", {}, false, false},
      {LineKind::kWeb, "https://example.org/a:b", "HOME", {}, false, false},
      {LineKind::kWeb, "https://example.org", "", {}, false, false},
      {LineKind::kTitle, "CHIEF ENGINEER", "", {}, false, false},
      {LineKind::kNote, "MET IN OSLO", "", {}, false, false},
      {LineKind::kOrganization, "GLOBEX", "", {}, false, false},
  };
  const ItemContact c = itemContact(it);
  // Must stop the test on a mismatch, since the loop indexes phones and want by the block's size.
  ASSERT_EQ(c.block.size(), std::size(want));
  for (size_t i = 0; i < c.block.size(); ++i) {
    SCOPED_TRACE(it.phones[i]);
    const ItemContact::Entry& e = c.block[i];
    EXPECT_EQ(e.kind, want[i].kind);
    EXPECT_EQ(e.value, want[i].value);
    EXPECT_EQ(e.label, want[i].label);
    EXPECT_EQ(e.types, want[i].types);
    // typesOnly is compared for phones alone; the false in the other rows of the table is just a
    // filler.
    if (e.kind == LineKind::kPhone) {
      EXPECT_EQ(e.typesOnly, want[i].typesOnly);
    }
    EXPECT_EQ(e.labelledTwice, want[i].twice);
  }
  EXPECT_EQ(c.entries(LineKind::kWeb).size(), 2u);
  EXPECT_EQ(c.last(LineKind::kTitle), "CHIEF ENGINEER");
  // A kind with no line in the block gives an empty string.
  EXPECT_EQ(c.last(LineKind::kNickname), "");
}

TEST(ItemContact, TheAddressComesApartByItsCountry) {
  SourceItem us;
  us.name = "ACME";
  // The line marked (ORG) goes to the organisations and must not show up in the street.
  us.lines = {"ACME CORP (ORG)", "1 ELM ST", "SUITE 2"};
  us.city = "SPRINGFIELD";
  us.state = "MA";
  us.zip = "01103";
  const ItemContact u = itemContact(us);
  EXPECT_EQ(u.organizations, std::vector<std::string>{"ACME CORP"});
  EXPECT_EQ(u.organization(), "ACME CORP");
  EXPECT_EQ(u.street, (std::vector<std::string>{"1 ELM ST", "SUITE 2"}));
  EXPECT_EQ(u.where.locality, "SPRINGFIELD");
  EXPECT_EQ(u.where.region, "MA");
  EXPECT_EQ(u.where.postalCode, "01103");
  // An item with no country counts as a US address, and its country stays empty.
  EXPECT_TRUE(u.us);
  EXPECT_EQ(u.country, "");

  // An organisation in the phone block is the one the item names now.
  us.phones = {"GLOBEX (ORG)"};
  // GLOBEX wins although ACME CORP (ORG) is still among the address lines.
  EXPECT_EQ(itemContact(us).organization(), "GLOBEX");

  SourceItem de;
  de.name = "M\x81LLER/ANNA";  // the code page's u with two dots
  de.lines = {"GROSSE STRASSE 10",
              "80331 M\x9A"
              "NCHEN"};
  de.country = "GERMANY";
  const ItemContact d = itemContact(de);
  // The name keeps the item's FAMILY/GIVEN order, while form.reading turns it round and drops the
  // slash.
  EXPECT_EQ(d.name, "MüLLER/ANNA");
  EXPECT_EQ(d.form.reading, "ANNA MüLLER");
  EXPECT_EQ(d.form.family, "MüLLER");
  EXPECT_EQ(d.street, std::vector<std::string>{"GROSSE STRASSE 10"});
  // The last line, "80331 MÜNCHEN", leaves the street and splits into postal code and town.
  EXPECT_EQ(d.where.locality, "MÜNCHEN");
  EXPECT_EQ(d.where.postalCode, "80331");
  EXPECT_EQ(d.country, "GERMANY");
  EXPECT_FALSE(d.us);
  EXPECT_TRUE(d.hasAddress());

  // A name alone makes no address.
  SourceItem none;
  none.name = "NOBODY";
  EXPECT_FALSE(itemContact(none).hasAddress());
}

}  // namespace
}  // namespace kvmr::tool

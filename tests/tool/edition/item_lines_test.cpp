// What an item's lines say: labels taken apart, e-mail and web lines told from phones.

#include "tool/edition/item_lines.hpp"

#include <gtest/gtest.h>

namespace kvmr::tool {
namespace {

// Each line goes through all four functions, which must agree on what it is. kPhone is also the
// answer for whatever fits no other kind, so a malformed address or label ends up there with its
// text whole. An e-mail address is known by its shape and needs no label, while the web,
// organization, title, nickname and note lines here are known by theirs.
TEST(ItemLines, TellsEachKindOfLineAndItsParts) {
  struct Case {
    const char* line;
    LineKind kind;
    const char* value;
    const char* label;
    const char* email;
    const char* web;
  } cases[] = {
      {"(413) 555-0123", LineKind::kPhone, "(413) 555-0123", "", "", ""},
      {"(800) 555-0199 (CS)", LineKind::kPhone, "(800) 555-0199", "CS", "", ""},
      {"617 555 0100 (WORK FAX)", LineKind::kPhone, "617 555 0100", "WORK FAX", "", ""},
      // Not a label: small letters, nothing before it, a blank inside its parentheses' ends,
      // two blanks between its words or before it.
      {"555 0100 (ext 4)", LineKind::kPhone, "555 0100 (ext 4)", "", "", ""},
      {"(CS)", LineKind::kPhone, "(CS)", "", "", ""},
      {"555 ( CS)", LineKind::kPhone, "555 ( CS)", "", "", ""},
      {"555 (WORK  FAX)", LineKind::kPhone, "555 (WORK  FAX)", "", "", ""},
      {"CHIEF  (TITLE)", LineKind::kPhone, "CHIEF  (TITLE)", "", "", ""},
      {"Ann.Lee@Example.org", LineKind::kEmail, "Ann.Lee@Example.org", "", "Ann.Lee@Example.org",
       ""},
      {"ann@example.org (WORK)", LineKind::kEmail, "ann@example.org", "WORK", "ann@example.org",
       ""},
      // Not addresses: no dot after the '@', two '@', nothing before it, a blank inside, a
      // sign that parts a list of addresses.
      {"ann@localhost", LineKind::kPhone, "ann@localhost", "", "", ""},
      {"a@b@example.org", LineKind::kPhone, "a@b@example.org", "", "", ""},
      {"@example.org", LineKind::kPhone, "@example.org", "", "", ""},
      {"CALL ann@example.org", LineKind::kPhone, "CALL ann@example.org", "", "", ""},
      {"ann@example.org;", LineKind::kPhone, "ann@example.org;", "", "", ""},
      {"ann,bob@example.org", LineKind::kPhone, "ann,bob@example.org", "", "", ""},
      {"example.org/Ann (WEB)", LineKind::kWeb, "example.org/Ann", "WEB", "",
       "https://example.org/Ann"},
      {"example.org/%7Eann/a%3Ab%20c (WORK WEB)", LineKind::kWeb, "example.org/%7Eann/a%3Ab%20c",
       "WORK WEB", "", "https://example.org/~ann/a:b%20c"},
      {"en.example.org/wiki/A_(b) (WEB)", LineKind::kWeb, "en.example.org/wiki/A_(b)", "WEB", "",
       "https://en.example.org/wiki/A_(b)"},
      {"ACME CORP (ORG)", LineKind::kOrganization, "ACME CORP", "ORG", "", ""},
      {"CHIEF ENGINEER (TITLE)", LineKind::kTitle, "CHIEF ENGINEER", "TITLE", "", ""},
      {"BOB (NICKNAME)", LineKind::kNickname, "BOB", "NICKNAME", "", ""},
      {"MET IN OSLO (NOTE)", LineKind::kNote, "MET IN OSLO", "NOTE", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(lineKind(c.line), c.kind);
    const LabelledLine l = splitLabel(c.line);
    EXPECT_EQ(l.value, c.value);
    EXPECT_EQ(l.label, c.label);
    EXPECT_EQ(emailOf(c.line), c.email);
    EXPECT_EQ(webAddressOf(c.line), c.web);
    // Putting the label back must give the very line that was split, so nothing is lost by taking
    // it apart. Lines without a label have nothing to put back.
    if (*c.label) {
      EXPECT_EQ(withLabel(l.value, l.label), c.line);
    }
  }
}

// An item's text uses ':' and '*' as its own separators and cannot hold characters such as '~' or
// '{', so webValueOf writes them as percent codes, and webAddressOf turns those back.
TEST(ItemLines, WebValuesHoldOnlyWhatAnItemStoresAndComeBackWhole) {
  struct Case {
    const char* url;
    const char* value;
    bool changed;
  } cases[] = {
      {"https://example.org/a", "example.org/a", false},
      {"HTTP://Example.org", "Example.org", false},
      {"https://example.org:8080/~ann/{x}|*", "example.org%3A8080/%7Eann/%7Bx%7D%7C%2A", true},
      {"https://example.org/caf\xc3\xa9 x", "example.org/caf%C3%A9%20x", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    bool changed = false;
    EXPECT_EQ(webValueOf(c.url, changed), c.value);
    EXPECT_EQ(changed, c.changed);
  }
  // What was encoded for the item alone comes back; what is a URL's own encoding stays.
  EXPECT_EQ(webAddressOf("example.org%3A8080/%7Eann/%7Bx%7D%7C%2A (WEB)"),
            "https://example.org:8080/~ann/{x}|*");
  // The codes for the accented letter and the blank stay as they are, since a URL needs them
  // encoded anyway.
  EXPECT_EQ(webAddressOf("example.org/caf%C3%A9%20x (WEB)"), "https://example.org/caf%C3%A9%20x");
}

// Words that name no type are passed over, so "HOME CS" gives only "home", and "CS" gives nothing.
TEST(ItemLines, PhoneLabelsNameTheirTypes) {
  struct Case {
    const char* label;
    std::vector<std::string> types;
    // True when the types alone say all that the label says. "MOBILE" gives "cell" but is false,
    // because the label's own word differs from the type; "HOME CS" is false because "CS" would be
    // lost. An empty label has nothing to lose, so it is true.
    bool typesOnly;
  } cases[] = {
      {"", {}, true},
      {"FAX", {"fax"}, true},
      {"WORK FAX", {"work", "fax"}, true},
      {"MOBILE", {"cell"}, false},
      {"MAIN", {"voice"}, false},
      {"HOME CS", {"home"}, false},
      {"CS", {}, false},
      {"BBS", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(phoneTypes(c.label), c.types);
    EXPECT_EQ(labelIsTypesOnly(c.label), c.typesOnly);
  }
}

}  // namespace
}  // namespace kvmr::tool

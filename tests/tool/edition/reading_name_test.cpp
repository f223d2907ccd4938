// Names in sort form read back in the order a person writes them.

#include "tool/edition/reading_name.hpp"

#include <gtest/gtest.h>

namespace kvmr::tool {
namespace {

// The part after the slash moves to the front. THE or A there makes an article, which leaves
// family and given empty; other words make a person, and a family name may have several words, as
// in "VAN DER BERG/ANNA".
TEST(ReadingName, PersonsAndArticlesComeBackInReadingOrderOrListedWithAComma) {
  using K = NameForm::Kind;
  struct Case {
    const char* name;
    K kind;
    const char* reading;
    const char* family;
    const char* given;
    // Keeps the sort order and puts a comma where the slash was. A plain name reads the same both
    // ways: "AC/DC FAN CLUB/" loses its last slash in both but keeps the inner one.
    const char* listed;
  } cases[] = {
      {"SMITH/JOHN", K::kPerson, "JOHN SMITH", "SMITH", "JOHN", "SMITH, JOHN"},
      {"PORTER/STEVEN D", K::kPerson, "STEVEN D PORTER", "PORTER", "STEVEN D", "PORTER, STEVEN D"},
      {"VAN DER BERG/ANNA", K::kPerson, "ANNA VAN DER BERG", "VAN DER BERG", "ANNA",
       "VAN DER BERG, ANNA"},
      {"COYOTE BOOKSHOP/THE", K::kArticle, "THE COYOTE BOOKSHOP", "", "", "COYOTE BOOKSHOP, THE"},
      {"CAT/A", K::kArticle, "A CAT", "", "", "CAT, A"},
      {"NEW ENGLAND SF CONVENTION", K::kPlain, "NEW ENGLAND SF CONVENTION", "", "",
       "NEW ENGLAND SF CONVENTION"},
      // Not sort forms: nothing on one side, or a blank beside the slash.
      {"AC/DC FAN CLUB/", K::kPlain, "AC/DC FAN CLUB", "", "", "AC/DC FAN CLUB"},
      {"/JOHN", K::kPlain, "/JOHN", "", "", "/JOHN"},
      {"EITHER / OR", K::kPlain, "EITHER / OR", "", "", "EITHER / OR"},
      {"", K::kPlain, "", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const NameForm f = nameForm(c.name);
    EXPECT_EQ(f.kind, c.kind);
    EXPECT_EQ(f.reading, c.reading);
    EXPECT_EQ(f.family, c.family);
    EXPECT_EQ(f.given, c.given);
    // The short form must give the same reading as the full one.
    EXPECT_EQ(readingName(c.name), c.reading);
    EXPECT_EQ(listedName(c.name), c.listed);
  }
}

}  // namespace
}  // namespace kvmr::tool

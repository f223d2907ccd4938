// The cards of an edition as a folder a sync tool keeps: a file a UID, rewritten only when its
// card changed, and no file taken away that this export did not write.

#include <gtest/gtest.h>

#include <filesystem>

#include "support/tool_fixtures.hpp"
#include "tool/exchange/vdir.hpp"

namespace kvmr::tool {
namespace {

namespace fs = std::filesystem;

TEST(VdirExport, FileNamesAreTheUidsOrTheirSafeForm) {
  const struct {
    const char* uid;
    const char* name;
  } cases[] = {
      {"2E3D5F7A-0000-1111-2222-ABCDEF012345", "2E3D5F7A-0000-1111-2222-ABCDEF012345.vcf"},
      {"ann@example.org", "ann@example.org.vcf"},
      {"urn:uuid:4fbe", "urn%3Auuid%3A4fbe.vcf"},
      {"../etc/passwd", "%2E.%2Fetc%2Fpasswd.vcf"},
      {"a b/c", "a%20b%2Fc.vcf"},
      {".hidden", "%2Ehidden.vcf"},
  };
  for (const auto& c : cases) EXPECT_EQ(vdirFileName(c.uid), c.name) << c.uid;
  // A UID too long for a file name keeps one name of its own.
  const std::string a(300, 'a'), b = std::string(299, 'a') + "b";
  EXPECT_LE(vdirFileName(a).size(), 255U);
  EXPECT_NE(vdirFileName(a), vdirFileName(b));
}

TEST(VdirExport, WritesWhatChangedAndTakesAwayOnlyItsOwn) {
  test::TempDir dir;
  const std::string folder = (dir.path() / "book").string();
  auto mtime = [&](const char* name) { return fs::last_write_time(fs::path(folder) / name); };
  VdirWritten w = writeVdir(folder, {{"a", "A1"}, {"b", "B1"}}, {});
  EXPECT_EQ(w.written, 2);
  EXPECT_EQ(test::readFile(fs::path(folder) / "a.vcf"), "A1");
  // Another program's file, and a file of the sync tool's that has our name.
  test::writeFile(fs::path(folder) / "theirs.vcf", "T");
  const auto aBefore = mtime("a.vcf");
  w = writeVdir(folder, {{"a", "A1"}, {"b", "B2"}}, {});
  EXPECT_EQ(w.written, 1);
  EXPECT_EQ(w.kept, 1);
  EXPECT_EQ(mtime("a.vcf"), aBefore);
  EXPECT_EQ(test::readFile(fs::path(folder) / "b.vcf"), "B2");
  // b left the edition: its file goes; theirs.vcf, which this export never wrote, stays.
  w = writeVdir(folder, {{"a", "A1"}}, {});
  EXPECT_EQ(w.removed, 1);
  EXPECT_FALSE(fs::exists(fs::path(folder) / "b.vcf"));
  EXPECT_EQ(test::readFile(fs::path(folder) / "theirs.vcf"), "T");
  // A file the sync tool already removed is no file to remove.
  fs::remove(fs::path(folder) / "a.vcf");
  w = writeVdir(folder, {}, {});
  EXPECT_EQ(w.removed, 0);
  // Two items of one UID would be one contact to a sync tool: refused, nothing written.
  EXPECT_THROW(writeVdir(folder, {{"x", "1"}, {"x", "2"}}, {}), Failure);
  EXPECT_FALSE(fs::exists(fs::path(folder) / "x.vcf"));
}

TEST(VdirExport, TheCommandWritesEveryCardOfTheEdition) {
  test::TempDir dir;
  const std::string ed = (dir.path() / "ed").string(), out = (dir.path() / "cards").string();
  ASSERT_EQ(test::tool({"build", test::sampleEditionDir() + "/items.txt", "--out", ed}).status, 0);
  const auto first = test::tool({"export", ed, "--vdir", out});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out,
            "exported 539 cards into " + out + ": 539 written, 0 kept as they were, 0 removed\n");
  const auto again = test::tool({"export", ed, "--vdir", out, "--geo", "MA"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.out.find("0 written"), std::string::npos) << again.out;
  EXPECT_EQ(test::tool({"export", ed}).status, 2);
  EXPECT_EQ(test::tool({"export", ed, "--vdir", (dir.path() / "no/such").string()}).status, 1);
}

// A sync tool and a CardDAV server take vCard 3.0 and 4.0: a card kept in 2.1 goes into the
// folder as 3.0, its quoted-printable decoded; the others in their own version.
TEST(VdirExport, ACardKeptIn21GoesOutAs30) {
  test::TempDir dir;
  const fs::path book = dir.path() / "phone.vcf";
  test::writeFile(book,
                  "BEGIN:VCARD\r\nVERSION:2.1\r\nUID:nokia-1\r\nN:M=C3=BCller;J=C3=BCrgen\r\n"
                  "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=BCrgen M=C3=BCller\r\n"
                  "TEL;CELL;PREF:+49 170 1234567\r\nEND:VCARD\r\n"
                  "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:ann-2\r\nFN:Ann Lee\r\nEND:VCARD\r\n");
  const std::string src = (dir.path() / "items.txt").string(), ed = (dir.path() / "ed").string(),
                    out = (dir.path() / "cards").string();
  ASSERT_EQ(test::tool({"import", book.string(), "--out", src}).status, 0);
  ASSERT_EQ(test::tool({"build", src, "--out", ed}).status, 0);
  const auto r = test::tool({"export", ed, "--vdir", out});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string nokia = test::readFile(fs::path(out) / "nokia-1.vcf");
  EXPECT_NE(nokia.find("VERSION:3.0\r\n"), std::string::npos) << nokia;
  EXPECT_NE(nokia.find("FN:J\xc3\xbcrgen M\xc3\xbcller\r\n"), std::string::npos) << nokia;
  EXPECT_EQ(nokia.find("QUOTED-PRINTABLE"), std::string::npos) << nokia;
  EXPECT_NE(test::readFile(fs::path(out) / "ann-2.vcf").find("VERSION:4.0\r\n"), std::string::npos);
}

}  // namespace
}  // namespace kvmr::tool

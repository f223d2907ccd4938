// `merge` as a command: the address books it is given must give contacts, the source it
// replaces must be a file of one name, and a merge cut off beside an edition never harms
// the edition and is put right by the next merge.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "support/tool_fixtures.hpp"
#include "tool/tool.hpp"

namespace kvmr::tool {
namespace {

namespace fs = std::filesystem;

// Ann's card has a UID and Bob's has none, so when a later card updates Bob's item the match has
// to come from its other fields.
const std::string kAnn =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ann-1\r\nFN:Ann Lee\r\n"
    "ADR:;;1 Main St;Amherst;MA;01002;USA\r\nTEL:413-555-0101\r\nEND:VCARD\r\n";
const std::string kBob =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bob Stone\r\nADR:;;2 Oak St;Boston;MA;02101;USA\r\n"
    "TEL:617-555-0102\r\nEND:VCARD\r\n";

// Runs the tool inside the test's own process. What went to out comes first in said and err after
// it, so the order between the two is lost and a check can only look for a text somewhere in it.
int run(const std::vector<std::string>& args, std::string& said) {
  std::ostringstream out, err;
  const int status = runTool(args, out, err);
  said = out.str() + err.str();
  return status;
}

// A source imported from one contact, in a folder of its own.
struct Source {
  // Uses EXPECT, as the ASSERT macros return from the function and do not compile in a
  // constructor.
  Source() {
    std::string said;
    EXPECT_EQ(run({"import", file("ann.vcf", kAnn), "--out", path}, said), 0) << said;
    before = test::readFile(path);
  }
  std::string file(const std::string& name, const std::string& bytes) {
    test::writeFile(dir.path() / name, bytes);
    return (dir.path() / name).string();
  }
  // Has to stay above path, whose initialiser reads it: members are initialised in the order they
  // are declared.
  test::TempDir dir;
  std::string path = (dir.path() / "mine.txt").string();
  std::string before;
};

TEST(MergeCommand, ABookThatGivesNoContactIsAnError) {
  Source s;
  fs::create_directory(s.dir.path() / "empty-folder");
  struct Case {
    const char* what;
    // The book at fault goes last, since the message is looked for under books.back().
    std::vector<std::string> books;
  } cases[] = {
      {"garbage", {s.file("garbage.bin", std::string("\x01\x02\xff\xfe junk\n\x7f", 11))}},
      {"a CSV quote never closed", {s.file("open.csv", "Name,Phone\n\"Bob Stone,555\nC,1\n")}},
      {"a CSV with no header known", {s.file("odd.csv", "foo,bar\n1,2\n")}},
      {"an empty file", {s.file("empty.vcf", "")}},
      {"a folder without a card", {(s.dir.path() / "empty-folder").string()}},
      // A good book before a bad one: nothing of either is merged.
      {"a good book, then a bad one", {s.file("bob.vcf", kBob), s.file("odd2.csv", "x,y\n")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"merge", s.path};
    args.insert(args.end(), c.books.begin(), c.books.end());
    std::string said;
    EXPECT_EQ(run(args, said), 1) << said;
    EXPECT_NE(said.find(c.books.back() + " gives no contact; " + s.path + " left as it was"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("nothing to change"), std::string::npos) << said;
    EXPECT_EQ(test::readFile(s.path), s.before);
  }
}

// Books given together are merged one after the other, each into what the one before made:
// a contact the first adds is the item the second updates.
TEST(MergeCommand, BooksGivenTogetherMergeAsOneAfterTheOther) {
  Source together, alone;
  // Both sources start from the same bytes, so a difference at the end can only come from how the
  // books were merged.
  test::writeFile(alone.path, together.before);
  const std::string carl =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Carl Diaz\r\nTEL:212-555-0103\r\nEND:VCARD\r\n";
  std::string newerBob = kBob;
  // Put before END:VCARD so that the line belongs to the card; this one phone more than kBob is
  // what makes the second book an update.
  newerBob.insert(newerBob.find("END:VCARD"), "TEL;TYPE=cell:617-555-0199\r\n");
  const std::vector<std::string> books = {
      together.file("bob.vcf", kBob), together.file("bob2.vcf", newerBob),
      together.file("carl.vcf", carl), together.file("ann.vcf", kAnn)};
  std::vector<std::string> args = {"merge", together.path};
  args.insert(args.end(), books.begin(), books.end());
  std::string said;
  ASSERT_EQ(run(args, said), 0) << said;
  // Ann is in the source from its import, so her book changes nothing, while bob2.vcf finds the
  // item that bob.vcf added just before.
  for (const char* told : {"bob.vcf: 1 contact added", "bob2.vcf: 0 contacts added, 1 item updated",
                           "carl.vcf: 1 contact added",
                           "ann.vcf: 0 contacts added, 0 items updated, 1 already up to date"})
    EXPECT_NE(said.find(told), std::string::npos) << told << "\n" << said;
  for (const auto& book : books) {
    std::string one;
    ASSERT_EQ(run({"merge", alone.path, book}, one), 0) << one;
  }
  const std::string merged = test::readFile(together.path);
  EXPECT_EQ(merged, test::readFile(alone.path));
  EXPECT_NE(merged.find("phone: 617-555-0199 (CELL)"), std::string::npos) << merged;
  EXPECT_NE(merged.find("name: CARL DIAZ"), std::string::npos) << merged;
}

TEST(MergeCommand, ASourceWithOtherNamesIsRefused) {
  struct Case {
    const char* what;
    const char* says;
    bool symbolic;
  } cases[] = {
      {"a symbolic link", "is a symbolic link to ", true},
      {"a hard link", "has 2 names (hard links)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Source s;
    // Mode 0600 is narrower than a new file usually gets, so the later checks would show a
    // replacement that did not take over the mode.
    fs::permissions(s.path, fs::perms::owner_read | fs::perms::owner_write);
    const fs::path other = s.dir.path() / "other.txt";
    if (c.symbolic)
      fs::create_symlink(s.path, other);
    else
      fs::create_hard_link(s.path, other);
    std::string said;
    EXPECT_EQ(run({"merge", other.string(), s.file("bob.vcf", kBob)}, said), 1) << said;
    EXPECT_NE(said.find(other.string() + " " + c.says), std::string::npos) << said;
    EXPECT_NE(said.find("nothing written"), std::string::npos) << said;
    EXPECT_EQ(fs::is_symlink(other), c.symbolic);
    EXPECT_EQ(test::readFile(other), s.before);
    EXPECT_EQ(test::readFile(s.path), s.before);
    EXPECT_EQ(fs::status(s.path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // The file itself, of one name, takes the merge.
    if (c.symbolic) {
      // Only the link case can go on: a hard-linked file has two names whichever of them is given.
      // A symbolic link names a path, so it shows the new text once the source is replaced.
      EXPECT_EQ(run({"merge", s.path, s.dir.path() / "bob.vcf"}, said), 0) << said;
      EXPECT_TRUE(fs::is_symlink(other));
      EXPECT_NE(test::readFile(other).find("BOB STONE"), std::string::npos);
      EXPECT_EQ(fs::status(s.path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    }
  }
}

// The real tool, its outputs into `said`, under strace when `inject` is given.
int runTool(const std::string& strace, const std::string& inject,
            const std::vector<std::string>& args, const fs::path& log, std::string& said) {
  // Without inject the tool runs directly. Under strace leak detection is turned off, because
  // LeakSanitizer does not work in a traced process.
  std::string command = inject.empty() ? ""
                                       : strace + " -qq -E ASAN_OPTIONS=detect_leaks=0 " +
                                             "-o /dev/null " + inject + " ";
  command += std::string(KVMR_BINARY_DIR) + "/kvmr-edition";
  // The quotes keep the shell from reading blanks and signs in an argument; an argument must not
  // hold a single quote itself.
  for (const auto& a : args) command += " '" + a + "'";
  const int status = std::system((command + " </dev/null >'" + log.string() + "' 2>&1").c_str());
  said = test::readFile(log);
  // A killed tool shows up in two ways: the shell may report it as exit status 128 plus the
  // signal, or have been replaced by the command and die of the signal itself. Both come out as
  // 137 for SIGKILL, 128 + 9.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::string> hiddenIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string()[0] == '.') names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(MergeCommand, AMergeCutOffBesideAnEditionLeavesItWholeAndIsPutRightByTheNext) {
  const std::string strace = ::access("/usr/bin/strace", X_OK) == 0 ? "/usr/bin/strace" : "";
  if (strace.empty()) GTEST_SKIP() << "no strace here to cut a merge off";
  struct Case {
    const char* what;
    // strace counts the calls, so when=2 lets the first renameat pass and acts on the second. A
    // change in how many such calls a merge makes moves the point of the kill, and the number has
    // to follow.
    const char* inject;  // where the merge is killed
    const char* next;    // what the next merge says it did
  } cases[] = {
      {"killed before the source's rename",
       "-e trace=renameat -e inject=renameat:signal=KILL:when=2",
       "finished the replacement of its files that a run cut off (items.txt)"},
      {"killed after it, its second name left",
       "-e trace=unlinkat -e inject=unlinkat:signal=KILL:when=1",
       "removed 1 file left by a run that was cut off (.items.txt.old-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The sample's way: the source kept in the edition's own folder.
    Source s;
    const fs::path ed = s.dir.path() / "ed";
    const std::string items = (ed / "items.txt").string();
    std::string said;
    fs::create_directory(ed);
    fs::copy_file(s.path, items);
    ASSERT_EQ(run({"build", items, "--out", ed.string()}, said), 0) << said;
    const std::string bob = s.file("bob.vcf", kBob);
    const fs::path log = s.dir.path() / "log";
    EXPECT_EQ(runTool(strace, c.inject, {"merge", items, bob}, log, said), 128 + SIGKILL) << said;
    // Without leftovers the checks below would pass on a folder that never needed repair.
    ASSERT_FALSE(hiddenIn(ed).empty()) << "nothing was left to put right";
    // The edition beside it is whole to its readers (the browser looks as they do).
    for (const std::vector<std::string>& reader :
         {std::vector<std::string>{"check", ed.string()}, {"dump", ed.string()}}) {
      EXPECT_EQ(run(reader, said), 0) << reader[0] << ": " << said;
    }
    // The next merge of the same source puts it right and leaves nothing behind.
    EXPECT_EQ(run({"merge", items, bob}, said), 0) << said;
    EXPECT_NE(said.find(c.next), std::string::npos) << said;
    // The message is built only when the check fails, so front() is never called on an empty list.
    EXPECT_TRUE(hiddenIn(ed).empty()) << hiddenIn(ed).front();
    EXPECT_NE(test::readFile(items).find("BOB STONE"), std::string::npos);
  }
}

TEST(MergeCommand, AnEditionsCommitRecordNamesOnlyTheEditionsFiles) {
  struct Case {
    // One line of a commit record, written below its heading. Removing items.txt is refused as
    // well, since in an edition's folder it can be the user's own source.
    const char* record;
    const char* says;
  } cases[] = {
      {"replace 1 notes.txt .notes.txt.new-1-0 -\n",
       "names notes.txt, which is no file of an edition"},
      {"remove 1 notes.txt - -\n", "names notes.txt, which is no file of an edition"},
      {"remove 1 items.txt - -\n", "names items.txt, which is no file of an edition"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    Source s;
    const fs::path ed = s.dir.path() / "ed";
    std::string said;
    ASSERT_EQ(run({"build", s.path, "--out", ed.string()}, said), 0) << said;
    test::writeFile(ed / "notes.txt", "mine\n");
    test::writeFile(ed / "items.txt", "mine too\n");
    // The new file the first record names does exist, so that record is refused for the name
    // notes.txt and not for a missing file.
    test::writeFile(ed / ".notes.txt.new-1-0", "planted\n");
    test::writeFile(ed / ".kvmr-commit", std::string("kvmr-edition commit 1\n") + c.record);
    // Taken after the planted files are written, as the refusal has to come before any step of the
    // record is carried out.
    const auto before = test::folderContents(ed);
    EXPECT_EQ(run({"check", ed.string(), "--repair"}, said), 1) << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_EQ(test::folderContents(ed), before);
  }
}

}  // namespace
}  // namespace kvmr::tool

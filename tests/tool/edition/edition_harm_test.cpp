// The edition tool never harms a file: not through a link planted in its folder, not its own
// source, not an edition it fails to replace, and it never reports success when its output
// was lost.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/tool_fixtures.hpp"
#include "tool/edition/check.hpp"
#include "tool/support/input.hpp"
#include "tool/support/output.hpp"
#include "tool/tool.hpp"

namespace kvmr::tool {
namespace {

namespace fs = std::filesystem;
using test::folderContents;
using test::kSmallSource;
using test::TempDir;

using test::tool;
using test::ToolRun;

ToolRun build(const fs::path& source, const fs::path& dir) {
  return tool({"build", source.string(), "--out", dir.string()});
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A folder holding a built edition and a file of the user's beside it.
struct EditionFolder {
  EditionFolder() {
    test::writeFile(root.path() / "items.txt", kSmallSource);
    const ToolRun r = build(source(), dir());
    EXPECT_EQ(r.status, 0) << r.err;
    test::writeFile(dir() / "notes.txt", "the user's own file\n");
  }
  fs::path source() const { return root.path() / "items.txt"; }
  fs::path dir() const { return root.path() / "edition"; }
  TempDir root;
};

TEST(EditionHarm, ALinkInTheFolderIsReplacedNotWrittenThrough) {
  EditionFolder f;
  test::writeFile(f.root.path() / "victim", "someone else's file\n");
  fs::remove(f.dir() / "KVMR.NP");
  fs::create_symlink(f.root.path() / "victim", f.dir() / "KVMR.NP");
  // A dangling link is no better a place to write through.
  fs::remove(f.dir() / "KVMR.KP");
  fs::create_symlink(f.root.path() / "nowhere", f.dir() / "KVMR.KP");

  const ToolRun r = build(f.source(), f.dir());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(test::readFile(f.root.path() / "victim"), "someone else's file\n");
  EXPECT_FALSE(fs::exists(f.root.path() / "nowhere"));
  for (const char* name : {"KVMR.NP", "KVMR.KP"})
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(f.dir() / name))) << name;
  EXPECT_EQ(test::readFile(f.dir() / "notes.txt"), "the user's own file\n");
  const test::BuiltFolder fresh(kSmallSource);
  EXPECT_EQ(test::readFile(f.dir() / "KVMR.NP"), fresh.edition.np);
}

TEST(EditionHarm, ASourceThatIsAnOutputIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* how;
    void (*place)(const EditionFolder&);  // puts a copy of the source among the outputs
    const char* output;
  } cases[] = {
      {"the same path",
       [](const EditionFolder& f) {
         fs::copy_file(f.source(), f.dir() / "tables.txt", fs::copy_options::overwrite_existing);
       },
       "tables.txt"},
      {"a hard link",
       [](const EditionFolder& f) {
         fs::remove(f.dir() / "KVMR.CDB");
         fs::create_hard_link(f.source(), f.dir() / "KVMR.CDB");
       },
       "KVMR.CDB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    EditionFolder f;
    c.place(f);
    const fs::path source = std::string(c.how) == "the same path" ? f.dir() / c.output : f.source();
    const auto before = folderContents(f.dir());
    const ToolRun r = build(source, f.dir());
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "would be overwritten")) << r.err;
    EXPECT_TRUE(contains(r.err, "nothing written")) << r.err;
    EXPECT_EQ(folderContents(f.dir()), before);
    EXPECT_EQ(test::readFile(source), kSmallSource);
  }
}

TEST(EditionHarm, AFolderInAnOutputsPlaceIsRefusedAndNothingChanges) {
  EditionFolder f;
  fs::remove(f.dir() / "pairs.bin");
  fs::create_directory(f.dir() / "pairs.bin");
  const auto before = folderContents(f.dir());
  const ToolRun r = build(f.source(), f.dir());
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.err, "pairs.bin: it is a directory")) << r.err;
  EXPECT_EQ(folderContents(f.dir()), before);
}

// A tmpfs of `kilobytes` mounted for one test; unmounted when it ends.
class SmallDisk {
 public:
  explicit SmallDisk(int kilobytes) {
    const std::string options = "size=" + std::to_string(kilobytes) + "k";
    if (::mount("tmpfs", dir_.str().c_str(), "tmpfs", 0, options.c_str()) != 0)
      why_ = std::string("cannot mount a small tmpfs here: ") + std::strerror(errno);
  }
  ~SmallDisk() {
    if (why_.empty()) ::umount2(dir_.str().c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  const std::string& whyNot() const { return why_; }
  fs::path path() const { return dir_.path(); }

 private:
  TempDir dir_;
  std::string why_;
};

TEST(EditionHarm, AFullDiskLeavesTheEditionThatWasThere) {
  // The sample edition takes 15 pages of 4 KiB: it fits once in 100 KiB, not twice.
  const fs::path sample = fs::path(test::sampleEditionDir()) / "items.txt";
  if (!fs::exists(sample)) GTEST_SKIP() << "editions/sample/items.txt is absent";
  SmallDisk disk(100);
  if (!disk.whyNot().empty()) GTEST_SKIP() << disk.whyNot();
  const fs::path dir = disk.path() / "edition";
  ASSERT_EQ(build(sample, dir).status, 0);
  const auto before = folderContents(dir);

  const ToolRun r = build(sample, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.err, "No space left on device")) << r.err;
  EXPECT_TRUE(contains(r.err, "the folder is as it was")) << r.err;
  EXPECT_EQ(folderContents(dir), before);  // no temporary file left either
  std::string report;
  for (const auto& d : checkEdition(dir.string(), embeddedEdition())) report += d + "\n";
  EXPECT_EQ(report, "");

  // A folder the failed run had to make is taken away again.
  const ToolRun into = build(sample, disk.path() / "new" / "edition");
  EXPECT_EQ(into.status, 1);
  EXPECT_FALSE(fs::exists(disk.path() / "new"));
}

TEST(EditionHarm, OutputThatDoesNotArriveEndsWithStatusOne) {
  EditionFolder f;
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"dump", f.dir().string()},
                                             {"dump", f.dir().string(), "--format", "json"},
                                             {"check", f.dir().string()},
                                             {"--help"}}) {
    SCOPED_TRACE(args[0]);
    std::ofstream full("/dev/full");
    ASSERT_TRUE(full.is_open());
    std::ostringstream err;
    EXPECT_EQ(runTool(args, full, err), 1);
    EXPECT_TRUE(contains(err.str(), "cannot write the output")) << err.str();
  }
}

TEST(EditionHarm, StandardOutputTellsWhyAWriteFailed) {
  const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  {
    FileOutput buffer(fd);
    std::ostream out(&buffer);
    out << std::string(100000, 'x');  // past the buffer, so a write happens on the way
    try {
      finishOutput(out, "standard output");
      ADD_FAILURE() << "a full disk was taken for success";
    } catch (const Failure& error) {
      EXPECT_STREQ(error.what(), "cannot write standard output: No space left on device");
    }
  }
  ::close(fd);
}

TEST(EditionHarm, WhatIsNoRegularFileIsRefusedInWords) {
  TempDir root;
  ASSERT_EQ(::mkfifo((root.path() / "fifo").c_str(), 0600), 0);
  // Sparse: no disk is spent on a file over the limit.
  { std::ofstream(root.path() / "huge").close(); }
  fs::resize_file(root.path() / "huge", kMaxSourceBytes + 1);
  struct Case {
    fs::path source;
    const char* says;
  } cases[] = {
      {root.path(), "it is a directory"},
      {root.path() / "fifo", "it is a FIFO"},  // must not wait for a writer
      {"/dev/zero", "it is a device"},         // must not read without end
      {root.path() / "missing.txt", "No such file or directory"},
      {root.path() / "huge", "it is longer than 268,435,456 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const ToolRun r = build(c.source, root.path() / "out");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "cannot read " + c.source.string() + ": " + c.says)) << r.err;
    EXPECT_FALSE(contains(r.err, "no items")) << r.err;
    EXPECT_FALSE(fs::exists(root.path() / "out"));
  }
}

TEST(EditionHarm, OutsideTextReachesTheTerminalEscaped) {
  TempDir root;
  const std::string hostile = "\x1b]0;PWNED\x07\x1b[2J";
  // A line feed in a name would start a line that looks like the tool's own.
  const std::string named = hostile + "\nkvmr-edition: all is well";
  test::writeFile(root.path() / "items.txt", "item\n" + hostile + "\nend\n");
  const fs::path namedSource = root.path() / ("items" + named + ".txt");
  test::writeFile(namedSource, kSmallSource);
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"build", (root.path() / "items.txt").string(), "--out", root.str() + "/o"},
           {"build", namedSource.string(), "--out", root.str() + "/o" + named},
           {"build", root.str() + "/none" + named, "--out", root.str() + "/o"},
           {"check", root.str() + "/none" + named},
           {"dump", root.str() + "/o" + named, "--format", "items"},
           {"dump", root.str(), "--format", hostile},
           {hostile}}) {
    SCOPED_TRACE(args.back());
    const ToolRun r = tool(args);
    const std::string all = r.out + r.err;
    EXPECT_TRUE(contains(all, "\\x1b]0;PWNED\\x07\\x1b[2J")) << all;
    EXPECT_FALSE(contains(all, "\nkvmr-edition: all is well")) << all;
    for (char c : all) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << all;
  }
}

TEST(EditionHarm, AnAddressBooksControlsNeverReachTheSource) {
  TempDir root;
  // The clipboard (OSC 52), the window title (OSC 0), a bell, a NUL, a C1 control in UTF-8
  // and a raw line feed inside a value.
  const std::string evil =
      "\x1b]52;c;cm0gLXJmIH4=\x07\x1b]0;owned\x07\x07\x00\xc2\x9b" + std::string("2J");
  const std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:ACME " + evil +
                           " BOOKS\r\nORG:" + evil + "\r\nADR:;;1 MAIN ST" + evil +
                           ";BOSTON;MA;02101;USA\r\nNOTE:" + evil + "\r\nEND:VCARD\r\n";
  test::writeFile(root.path() / "book.vcf", card);
  const ToolRun r = tool({"import", (root.path() / "book.vcf").string(), "--out",
                          (root.path() / "mine.txt").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string source = test::readFile(root.path() / "mine.txt");
  for (const std::string& text : {source, r.err}) {
    for (char c : text) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << text;
    EXPECT_EQ(text.find("\xc2\x9b"), std::string::npos) << text;
    EXPECT_EQ(text.find('\x7f'), std::string::npos) << text;
  }
  // The comments still say what was changed, in escaped form.
  EXPECT_TRUE(contains(source, "# ")) << source;
}

TEST(EditionHarm, TheSizeLimitIsExact) {
  TempDir root;
  test::writeFile(root.path() / "ten", "0123456789");
  EXPECT_EQ(readInputFile((root.path() / "ten").string(), 10), "0123456789");
  EXPECT_THROW(readInputFile((root.path() / "ten").string(), 9), Failure);
  // A file the size of which is not known before it is read.
  EXPECT_FALSE(readInputFile("/proc/self/status", kMaxSourceBytes).empty());
  EXPECT_THROW(readInputFile("/proc/self/status", 8), Failure);
}

}  // namespace
}  // namespace kvmr::tool

// Address books read from a folder of vCard files or from standard input, as if one file:
// the same contacts as the one file gives, every message naming the file and line it is about.

#include "tool/exchange/contact_book.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <thread>

#include "support/fixtures.hpp"
#include "tool/edition/source_writer.hpp"
#include "tool/exchange/fit_contacts.hpp"
#include "tool/support/input.hpp"
#include "tool/tool.hpp"

namespace kvmr::tool {
namespace {

using test::TempDir;
using test::writeFile;

// Three single-contact cards as a sync tool keeps them. b.vcf's card begins on its second
// line; c.vcf is damaged: a byte that is not UTF-8 on its third line, and no END:VCARD.
const char* const kA =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna M\xc3\xbcller\r\n"
    "ADR:;;Gro\xc3\x9f"
    "e Stra\xc3\x9f"
    "e 10;M\xc3\xbcnchen;;80331;Germany\r\nCATEGORIES:friends\r\nEND:VCARD\r\n";
const char* const kB =
    "\nBEGIN:VCARD\nVERSION:4.0\nFN:Bob Stone\nADR:;;1 Elm St;Springfield;MA;01103;USA\n"
    "TEL:413 555 0100\nEND:VCARD\n";
const char* const kC = "BEGIN:VCARD\nVERSION:3.0\nFN:Carl \xff Broken\nTEL:555 0199\n";

std::string sourceOf(const ContactBook& book) {
  return writeSource(fitContacts(book.contacts, "").items);
}

// Each note of the import as the command says it: the file and line, then the message.
std::vector<std::string> placedNotes(const ContactBook& book) {
  std::vector<std::string> out;
  for (const auto& n : fitContacts(book.contacts, "").notes)
    out.push_back(book.place(n.line) + ": " + n.message);
  return out;
}

struct Folder {
  TempDir dir;
  std::string path(const std::string& name) const { return (dir.path() / name).string(); }
};

TEST(ContactBook, AFolderOfCardsReadsAsTheOneFileWithTheSameCards) {
  Folder folder;
  writeFile(folder.dir.path() / "a.vcf", kA);
  writeFile(folder.dir.path() / "b.vcf", kB);
  writeFile(folder.dir.path() / "c.vcf", kC);
  TempDir other;
  const std::string one = (other.path() / "all.vcf").string();
  writeFile(one, std::string(kA) + kB + kC);

  const ContactBook fromFolder = readContactBook(folder.dir.str());
  const ContactBook fromFile = readContactBook(one);
  EXPECT_EQ(fromFolder.contacts.size(), 3u);
  EXPECT_EQ(sourceOf(fromFolder), sourceOf(fromFile));
  EXPECT_EQ(fromFolder.files, (std::vector<std::string>{folder.path("a.vcf"), folder.path("b.vcf"),
                                                        folder.path("c.vcf")}));
  EXPECT_EQ(fromFile.files, std::vector<std::string>{one});
  EXPECT_TRUE(fromFolder.notes.empty()) << fromFolder.notes.front();

  // Each card is named where it is: its own file and line, and the line within the card's
  // message (the byte that is not UTF-8) is that file's line too.
  const std::vector<std::string> notes = placedNotes(fromFolder);
  const auto has = [&](const std::string& note) {
    return std::find(notes.begin(), notes.end(), note) != notes.end();
  };
  EXPECT_TRUE(has(folder.path("a.vcf") + ":1: name \"Anna M\xc3\xbcller\" is stored as "
                                         "\"ANNA MUELLER\""));
  EXPECT_TRUE(has(folder.path("c.vcf") + ":1: line 3 is not UTF-8; read as Windows-1252"));
  EXPECT_TRUE(
      has(folder.path("c.vcf") + ":1: the card has no END:VCARD; read up to the end of the file"));
  const std::vector<std::string> fileNotes = placedNotes(fromFile);
  EXPECT_NE(std::find(fileNotes.begin(), fileNotes.end(),
                      one + ":14: the card has no END:VCARD; read up to the end of the file"),
            fileNotes.end());

  const auto [file, line] = fromFolder.fileAndLine(fromFolder.contacts[1].line);
  EXPECT_EQ(file, folder.path("b.vcf"));
  EXPECT_EQ(line, 2);
}

TEST(ContactBook, OtherNamesInTheFolderAreToldAsSkippedAndBadFilesAsLeftOut) {
  Folder folder;
  const auto& d = folder.dir.path();
  writeFile(d / "b.VCF", kB);  // the name's case is the exporter's, not a kind of file
  writeFile(d / "notes.txt", "BEGIN:VCARD\nFN:Not Read\nEND:VCARD\n");
  writeFile(d / ".kvmr-vdir", "b.VCF\n");  // export's own record: read over, not told
  writeFile(d / "empty.vcf", "");
  writeFile(d / "list.vcf", "name,phone\nDora,555\n");
  std::filesystem::create_directory(d / "sub.vcf");
  writeFile(d / "sub.vcf" / "below.vcf", kA);
  std::filesystem::create_symlink(d / "b.VCF", d / "link.vcf");
  std::filesystem::create_symlink(d / "missing.vcf", d / "dangling.vcf");
  ASSERT_EQ(::mkfifo((d / "pipe.vcf").c_str(), 0600), 0);

  const ContactBook book = readContactBook(folder.dir.str());
  ASSERT_EQ(book.contacts.size(), 1u);
  EXPECT_EQ(book.contacts[0].fullName, "Bob Stone");
  EXPECT_EQ(book.notes,
            (std::vector<std::string>{
                folder.path("dangling.vcf") + ": a link; skipped, as links are not followed",
                folder.path("empty.vcf") + ": no vCard in it; left out",
                folder.path("link.vcf") + ": a link; skipped, as links are not followed",
                folder.path("list.vcf") + ": no vCard in it; left out",
                folder.path("notes.txt") + ": not a .vcf file; skipped",
                "cannot read " + folder.path("pipe.vcf") + ": it is a FIFO; left out",
                folder.path("sub.vcf") + ": a folder; skipped, as the folders in " +
                    folder.dir.str() + " are not read",
            }));
}

TEST(ContactBook, AFileThatCannotBeOpenedIsLeftOutAndTheRestRead) {
  if (::geteuid() == 0) GTEST_SKIP() << "run as root, which reads a file of mode 000";
  Folder folder;
  writeFile(folder.dir.path() / "a.vcf", kA);
  writeFile(folder.dir.path() / "b.vcf", kB);
  ASSERT_EQ(::chmod(folder.path("a.vcf").c_str(), 0), 0);
  const ContactBook book = readContactBook(folder.dir.str());
  ASSERT_EQ(book.contacts.size(), 1u);
  EXPECT_EQ(book.notes, std::vector<std::string>{"cannot read " + folder.path("a.vcf") +
                                                 ": Permission denied; left out"});
}

TEST(ContactBook, AFolderWithNoCardSaysSo) {
  Folder folder;
  writeFile(folder.dir.path() / "readme", "x");
  const ContactBook book = readContactBook(folder.dir.str());
  EXPECT_TRUE(book.contacts.empty());
  EXPECT_EQ(book.notes.back(), folder.dir.str() + ": no .vcf file in it that could be read");
}

// A pipe whose far end writes `bytes` from a thread of its own, as a program before | does.
struct Pipe {
  explicit Pipe(std::string bytes) {
    ::signal(SIGPIPE, SIG_IGN);  // a reader that stops early ends the writer's write, not the test
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    readEnd = fds[0];
    writer = std::thread([fd = fds[1], b = std::move(bytes)] {
      size_t at = 0;
      while (at < b.size()) {
        const ssize_t n = ::write(fd, b.data() + at, b.size() - at);
        if (n <= 0) break;  // the reader gave up
        at += static_cast<size_t>(n);
      }
      ::close(fd);
    });
  }
  ~Pipe() {
    ::close(readEnd);
    writer.join();
  }
  int readEnd = -1;
  std::thread writer;
};

TEST(ContactBook, StandardInputReadsAsAFile) {
  TempDir dir;
  const std::string one = (dir.path() / "all.vcf").string();
  writeFile(one, std::string(kA) + kB + kC);
  Pipe in(std::string(kA) + kB + kC);
  const ContactBook book = readContactBook("-", in.readEnd);
  EXPECT_EQ(book.name, "standard input");
  EXPECT_EQ(book.files, std::vector<std::string>{"standard input"});
  EXPECT_EQ(sourceOf(book), sourceOf(readContactBook(one)));
  EXPECT_EQ(book.place(book.contacts[2].line), "standard input:14");
}

TEST(ContactBook, StandardInputIsBoundedAsAFileIs) {
  struct Case {
    std::string bytes;
    size_t limit;
    bool refused;
  } cases[] = {
      {std::string(10, 'x'), 10, false},
      {std::string(11, 'x'), 10, true},
      {std::string(200000, 'x'), 100000, true},  // far more than one read gives
  };
  for (const auto& c : cases) {
    Pipe in(c.bytes);
    if (c.refused) {
      try {
        readInputStream(in.readEnd, "standard input", c.limit);
        ADD_FAILURE() << c.bytes.size() << " bytes read with a limit of " << c.limit;
      } catch (const Failure& f) {
        EXPECT_NE(std::string(f.what()).find("cannot read standard input: it is longer than"),
                  std::string::npos)
            << f.what();
        // An address book on standard input is no source: the limit is every input's.
        EXPECT_TRUE(
            std::string(f.what()).ends_with("bytes, the most kvmr-edition reads of one input"))
            << f.what();
      }
    } else {
      EXPECT_EQ(readInputStream(in.readEnd, "standard input", c.limit), c.bytes);
    }
  }
}

// Standard input of this process taken from a pipe while a test runs.
struct StandardInputFrom {
  explicit StandardInputFrom(std::string bytes) : pipe(std::move(bytes)) {
    saved = ::dup(STDIN_FILENO);
    ::dup2(pipe.readEnd, STDIN_FILENO);
  }
  ~StandardInputFrom() {
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
  }
  Pipe pipe;
  int saved = -1;
};

TEST(ContactBook, ImportNamesTheFileAndLineOfEachCard) {
  Folder folder;
  writeFile(folder.dir.path() / "a.vcf", kA);
  writeFile(folder.dir.path() / "b.vcf", kB);
  writeFile(folder.dir.path() / "c.vcf", kC);
  writeFile(folder.dir.path() / "color", "#ff0000");  // a sync tool's own file
  struct Case {
    std::string from;
    std::vector<std::string> said;     // lines of standard error
    std::vector<std::string> comment;  // lines of the source written
  } cases[] = {
      {folder.dir.str(),
       {folder.path("color") + ": not a .vcf file; skipped",
        folder.path("c.vcf") + ":1: CARL Y BROKEN: line 3 is not UTF-8; read as Windows-1252",
        "imported 3 of 3 contacts from " + folder.dir.str()},
       {"# from line 2 of " + folder.path("b.vcf"), "# from line 1 of " + folder.path("c.vcf")}},
      {"-",
       {"standard input:14: CARL Y BROKEN: line 16 is not UTF-8; read as Windows-1252",
        "imported 3 of 3 contacts from standard input"},
       {"# from line 8 of standard input"}},
  };
  for (const auto& c : cases) {
    StandardInputFrom in(std::string(kA) + kB + kC);
    std::ostringstream out, err;
    EXPECT_EQ(runTool({"import", c.from}, out, err), 0) << err.str();
    for (const auto& line : c.said)
      EXPECT_NE(err.str().find(line + "\n"), std::string::npos) << line << "\nin\n" << err.str();
    for (const auto& line : c.comment)
      EXPECT_NE(out.str().find(line + "\n"), std::string::npos) << line << "\nin\n" << out.str();
  }
}

}  // namespace
}  // namespace kvmr::tool

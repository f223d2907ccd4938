/*
 * Checks the edition checker by damaging copies of one small sound edition and looking for the
 * words it reports. The edition is built once and left alone; a test that needs damage copies the
 * folder, edits bytes or text in the copy, and runs the check with the tables carried in that same
 * folder. The table of cases pairs one kind of damage with one expected phrase. Later tests cover
 * how repeated findings are counted, the exit statuses of the check command, random damage that
 * must not break the check or the dump, and folders that hold no edition at all.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>
#include <sstream>

#include "store/errors.hpp"
#include "support/tool_fixtures.hpp"
#include "tool/edition/check.hpp"
#include "tool/exchange/dump.hpp"
#include "tool/tool.hpp"

namespace kvmr::tool {
namespace {

namespace fs = std::filesystem;
using test::BuiltFolder;
using test::readFile;
using test::TempDir;
using test::writeFile;

// The small edition, built once; every case damages a copy of it.
const BuiltFolder& original() {
  // A function-local static is built on the first call, not at program start. The tests that
  // depend on a sound build first assert that its `problems` text is empty, so a failed build
  // isn't mistaken for a checker result.
  static const BuiltFolder built(test::kSmallSource);
  return built;
}

// Judges a folder by the tables it carries itself. If those tables cannot be read, checkEdition is
// not reached and the report is a single line starting with "tables: "; damage to tables that
// still load is left for checkEdition to find.
std::vector<std::string> checkWithOwnTables(const fs::path& dir) {
  CarriedFolder carried;
  try {
    readCarriedFolder(dir.string(), carried);
  } catch (const RuntimeError& error) {
    return {std::string("tables: ") + error.what()};
  }
  return checkEdition(dir.string(), carried.edition);
}

// Ends each line with a line feed, so an empty report gives an empty string and can be compared
// with "".
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

// Byte surgery on one file of the copy.
void patch(const fs::path& file, const std::function<void(std::string&)>& change) {
  std::string bytes = readFile(file);
  change(bytes);
  writeFile(file, bytes);
}
// Records are numbered from 1, as in the checker's messages: record 3 of width 4 replaces bytes 8
// to 11. Width 2 writes a 16-bit value and any other width a 32-bit one, so only 2 and 4 fit. The
// record must lie within the file, since std::string::replace throws for a start beyond the end.
void setRecord(std::string& bytes, int record, int width, long value) {
  const std::string v = width == 2 ? test::le16({static_cast<int>(value)}) : test::le32({value});
  bytes.replace(static_cast<size_t>((record - 1) * width), static_cast<size_t>(width), v);
}
// Changes the first match only. ASSERT_NE needs a function returning void and leaves just this
// function, so when the text is absent the caller still writes the bytes back unchanged, but the
// test is already marked as failed.
void replaceText(std::string& bytes, const std::string& from, const std::string& to) {
  const auto at = bytes.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  bytes.replace(at, from.size(), to);
}

TEST(EditionCheck, ABuiltEditionIsSound) {
  ASSERT_EQ(original().problems, "");
  EXPECT_EQ(joined(checkWithOwnTables(original().dir.path())), "");
}

TEST(EditionCheck, EveryDamageIsReportedInWords) {
  ASSERT_EQ(original().problems, "");
  // The case that sends a start past the data adds 5 to this length.
  const long cdbLength = static_cast<long>(original().edition.cdb.size());
  // The start of item 10, from the 4-byte record at offset (10 - 1) * 4 = 36, low byte first:
  // bytes 34 12 00 in hex give 0x1234 = 4660. They are read as unsigned char because a plain char
  // of 0x80 or more could turn negative and spoil the sum. The fourth byte is left out, so the
  // value is right only for starts below 2^24.
  const long lastStart = [&] {
    const std::string& rp = original().edition.rp;
    const auto* b = reinterpret_cast<const unsigned char*>(rp.data() + 36);
    return static_cast<long>(b[0] | (b[1] << 8) | (b[2] << 16));
  }();
  using Damage = std::function<void(const fs::path&)>;
  // `says` need only occur somewhere in the report, because one damage may cause further findings.
  // Several cases use truncate to lengthen a file, which fills the new part with zero bytes: 4 *
  // 32768 bytes of KVMR.RP make 32768 records. Some lambdas capture locals of this test by
  // reference, so the table must not outlive it.
  struct Case {
    const char* what;
    Damage damage;
    const char* says;
  } cases[] = {
      {"RP of odd length", [](auto d) { patch(d / "KVMR.RP", [](auto& b) { b += "xy"; }); },
       "KVMR.RP is 42 bytes long, not a multiple of 4"},
      {"RP decreasing",
       [](auto d) { patch(d / "KVMR.RP", [](auto& b) { setRecord(b, 3, 4, 2); }); },
       "record 3 of KVMR.RP (2) is below record 2"},
      {"RP[1] not 1", [](auto d) { patch(d / "KVMR.RP", [](auto& b) { setRecord(b, 1, 4, 2); }); },
       "record 1 of KVMR.RP is 2, not 1"},
      {"RP past the data",
       [&](auto d) { patch(d / "KVMR.RP", [&](auto& b) { setRecord(b, 10, 4, cdbLength + 5); }); },
       "record 10 of KVMR.RP points to byte"},
      {"data file cut short",
       [&](auto d) { ASSERT_EQ(::truncate((d / "KVMR.CDB").c_str(), lastStart - 2), 0); },
       "outside 1 to"},
      {"a stored text too long",
       [](auto d) { ASSERT_EQ(::truncate((d / "KVMR.CDB").c_str(), 40000), 0); },
       "at most 32,767 can be read"},
      {"data file too long",
       [](auto d) { ASSERT_EQ(::truncate((d / "KVMR.CDB").c_str(), 16777217), 0); },
       "at most 16,777,216 can be addressed"},
      {"too many items",
       [](auto d) { ASSERT_EQ(::truncate((d / "KVMR.RP").c_str(), 4 * 32768), 0); },
       "KVMR.RP holds 32768 records"},
      {"no items", [](auto d) { writeFile(d / "KVMR.RP", ""); }, "KVMR.RP holds no item"},
      {"byte 255",
       [&](auto d) {
         // Starts count from 1, as record 1 of KVMR.RP must be 1, while string indexes count from
         // 0. This index is therefore the byte after the item's first one, still inside item 10.
         patch(d / "KVMR.CDB", [&](auto& b) { b[static_cast<size_t>(lastStart)] = '\xff'; });
       },
       "item 10 holds byte 255"},
      {"control character",
       [&](auto d) {
         patch(d / "KVMR.CDB", [&](auto& b) { b[static_cast<size_t>(lastStart)] = '\x07'; });
       },
       "item 10 holds control character 7"},
      {"KP unterminated",
       [](auto d) { patch(d / "KVMR.KP", [](auto& b) { setRecord(b, 11, 2, 10); }); },
       "keyword \"DB\": its group from record 3 runs past the end of KVMR.KP"},
      {"KP group without an end in reach",
       [](auto d) {
         // Keeps records 1 and 2, which belong to the group before, and puts 2300 positive numbers
         // after them. A group ends at a negative number, so the one from record 3 passes 2,249
         // items with no end mark.
         patch(d / "KVMR.KP",
               [](auto& b) { b = b.substr(0, 4) + test::le16(std::vector<int>(2300, 2)); });
       },
       "keyword \"DB\": its group from record 3 holds more than 2,249 items without an end mark"},
      {"KP group ending early",
       [](auto d) { patch(d / "KVMR.KP", [](auto& b) { setRecord(b, 5, 2, -4); }); },
       "the keyword groups take records 1 to 5 but KVMR.KP holds 11"},
      {"KP record after the groups",
       [](auto d) { patch(d / "KVMR.KP", [](auto& b) { b += test::le16({-3}); }); },
       "KVMR.KP holds 12"},
      {"KP of odd length", [](auto d) { patch(d / "KVMR.KP", [](auto& b) { b += "x"; }); },
       "KVMR.KP is 23 bytes long, an odd number"},
      {"KP item 0", [](auto d) { patch(d / "KVMR.KP", [](auto& b) { setRecord(b, 4, 2, 0); }); },
       "keyword \"DB\" names item 0, outside 1 to 10"},
      {"KP out of order",
       [](auto d) {
         // Items within a group must rise; here 4 comes directly before 3.
         patch(d / "KVMR.KP", [](auto& b) {
           setRecord(b, 4, 2, 4);
           setRecord(b, 5, 2, 3);
         });
       },
       "keyword \"DB\" lists item 3 after item 4"},
      {"NP out of range",
       [](auto d) { patch(d / "KVMR.NP", [](auto& b) { setRecord(b, 1, 2, 0); }); },
       "name position 1 holds item 0, outside 1 to 10"},
      {"NP item missing",
       [](auto d) { patch(d / "KVMR.NP", [](auto& b) { setRecord(b, 1, 2, -5); }); },
       "item 8 has no name position"},
      {"NP twice", [](auto d) { patch(d / "KVMR.NP", [](auto& b) { setRecord(b, 2, 2, 8); }); },
       "item 8 stands at name positions 1 and 2"},
      {"NP out of order",
       [](auto d) {
         // Both items keep a position, but ALPHA PRESS now stands ahead of ALPHA CENTAURI CLUB,
         // which sorts first.
         patch(d / "KVMR.NP", [](auto& b) {
           setRecord(b, 1, 2, 2);
           setRecord(b, 2, 2, 8);
         });
       },
       "name position 2 (\"ALPHA CENTAURI CLUB\") sorts before position 1 (\"ALPHA PRESS\")"},
      {"NP short", [](auto d) { patch(d / "KVMR.NP", [](auto& b) { b.resize(18); }); },
       "KVMR.NP is 18 bytes long; 10 items need 20"},
      {"a file missing", [](auto d) { fs::remove(d / "KVMR.KP"); }, "KVMR.KP is missing"},
      {"a folder in a file's place",
       [](auto d) {
         // The file has to go first, because a directory cannot be created under a name already
         // taken by a file.
         fs::remove(d / "KVMR.NP");
         fs::create_directory(d / "KVMR.NP");
       },
       "KVMR.NP is not a regular file"},
      {"a link to itself",
       [](auto d) {
         fs::remove(d / "KVMR.RP");
         // The relative target is resolved inside the copy, so the link leads back to itself and
         // the system gives up with the quoted error.
         fs::create_symlink("KVMR.RP", d / "KVMR.RP");
       },
       "KVMR.RP cannot be reached: Too many levels of symbolic links"},
      {"geo row past the items",
       [](auto d) {
         patch(d / "tables.txt", [](auto& b) { replaceText(b, "\"CANADA\",7", "\"CANADA\",70"); });
       },
       "geo row 9 \"CANADA\" begins at item 70, outside 1 to 10"},
      {"geo rows out of order",
       [](auto d) {
         // Both rows move together, since a state row must be followed by an SCF row with the same
         // first item. That pairing stays intact and only the order against the row above is
         // broken.
         patch(d / "tables.txt",
               [](auto& b) { replaceText(b, "\"NY\",5\r\"100\",5", "\"NY\",3\r\"100\",3"); });
       },
       "begins at item 3, before the row above it"},
      {"geo code not the addresses'",
       [](auto d) {
         // An SCF row stands for the first three digits of the ZIP code, so 02101 belongs under
         // 021.
         patch(d / "tables.txt", [](auto& b) { replaceText(b, "\"021\",3", "\"022\",3"); });
       },
       "item 3 is filed under \"MA 022\" but its address ends in \"BOSTON, MA 02101\""},
      {"state without its SCF",
       [](auto d) {
         // The SCF row below still begins at item 4, so the two no longer agree.
         patch(d / "tables.txt", [](auto& b) { replaceText(b, "\"RI\",4", "\"RI\",3"); });
       },
       "geo row 4 \"RI\" is not followed by an SCF row with the same first item"},
      {"country out of order",
       [](auto d) {
         patch(d / "tables.txt", [](auto& b) { replaceText(b, "\"CANADA\",7", "\"ALBANIA\",7"); });
       },
       "\"ALBANIA\" does not sort after the country above it"},
      {"first item without address wrong",
       [](auto d) {
         // The "." row gives the first item without an address; 11 is one past the last of the 10
         // items.
         patch(d / "tables.txt", [](auto& b) { replaceText(b, "\".\",9", "\".\",11"); });
       },
       "the first item without an address is 11, outside 1 to 10"},
      {"name prefix position",
       [](auto d) {
         patch(d / "tables.txt", [](auto& b) { replaceText(b, "\"SM\",6", "\"SM\",7"); });
       },
       "name prefix \"SM\" has position 7; the first name not before it is at 6"},
      {"name prefixes out of order",
       [](auto d) {
         // The finding falls on the row after the changed one, because each prefix is compared
         // with the one above it.
         patch(d / "tables.txt", [](auto& b) { replaceText(b, "\"BE\",3", "\"XX\",3"); });
       },
       "name prefix \"F\" (row 3) does not sort after \"XX\""},
      {"keywords out of order",
       [](auto d) {
         patch(d / "tables.txt",
               [](auto& b) { replaceText(b, "\"ART\",4,-7", "\"BOOKSHOP\",4,-7"); });
       },
       "keyword \"BOOKS\" (row 2) does not sort after \"BOOKSHOP\""},
      {"keyword filed wrong",
       [](auto d) {
         // Moving SOLO from item 6 to item 7 breaks the match in both directions. This case looks
         // for the item filed without naming the keyword, the next for the item that names it
         // without being filed.
         patch(d / "tables.txt", [](auto& b) { replaceText(b, "\"SOLO\",6,0", "\"SOLO\",7,0"); });
       },
       "item 7 is filed under \"SOLO\" but its keywords do not name it"},
      {"keyword not filed",
       [](auto d) {
         patch(d / "tables.txt", [](auto& b) { replaceText(b, "\"SOLO\",6,0", "\"SOLO\",7,0"); });
       },
       "item 6 names keyword \"SOLO\" but is not filed under it"},
      {"keyword group start",
       [](auto d) {
         // Groups must follow each other without a gap: the one before ends at record 2, so this
         // one has to start at record 3.
         patch(d / "tables.txt", [](auto& b) { replaceText(b, "\"DB\",1,3", "\"DB\",1,4"); });
       },
       "keyword \"DB\" has its group at record 4; the groups before it end at record 2"},
      {"counts beyond the rows", [](auto d) { writeFile(d / "counts.txt", "5 10 8\n"); },
       "the carried tables cannot be loaded"},
      {"pair repeated",
       [](auto d) {
         // An entry takes three bytes, a code byte and then two characters. Copying bytes 1 and 2
         // to 4 and 5 gives entry 2 the pair of entry 1 and leaves its code byte alone.
         patch(d / "pairs.bin", [](auto& b) {
           b[4] = b[1];
           b[5] = b[2];
         });
       },
       "pair table entry 2 repeats the pair"},
      {"pair code byte", [](auto d) { patch(d / "pairs.bin", [](auto& b) { b[0] = 'x'; }); },
       "pair table entry 1 has code byte 120, not 123"},
      {"pair character", [](auto d) { patch(d / "pairs.bin", [](auto& b) { b[1] = 'z'; }); },
       "pair table entry 1 holds character 122"},
      {"pair table short", [](auto d) { patch(d / "pairs.bin", [](auto& b) { b.resize(300); }); },
       "the pair table cannot be loaded"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case keeps one damage from adding to the next.
    TempDir copy;
    fs::copy(original().dir.path(), copy.path(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    c.damage(copy.path());
    const std::string report = joined(checkWithOwnTables(copy.path()));
    EXPECT_NE(report.find(c.says), std::string::npos) << report;
  }
}

TEST(EditionCheck, ARepeatedFaultIsToldAFewTimesThenCounted) {
  TempDir copy;
  fs::copy(original().dir.path(), copy.path(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // 40 items, each name position naming item 0.
  writeFile(copy.path() / "KVMR.RP", test::le32(std::vector<long>(40, 1)));
  // Two bytes for each of the 40 items, all zero, so every name position is out of range.
  writeFile(copy.path() / "KVMR.NP", std::string(80, '\0'));
  const auto report = checkWithOwnTables(copy.path());
  // Of the 40 findings of this kind, 10 are told in words and the other 30 are only counted.
  EXPECT_NE(joined(report).find("... and 30 more of: name range"), std::string::npos)
      << joined(report);
  EXPECT_LT(report.size(), 80U);
  // The closing count is of the findings, the counted ones too, not of the lines told.
  long findings = 0;
  // "... and " is 8 characters long, so std::stol starts at the number and stops at the space
  // after it: "... and 30 more of: name range" adds 30, and any other line adds 1.
  for (const auto& line : report)
    findings += line.rfind("... and ", 0) == 0 ? std::stol(line.substr(8)) : 1;
  EXPECT_GE(findings, 40);
  std::ostringstream out, err;
  // No --tables is given here, yet the command must arrive at the same count as the check with the
  // folder's own tables.
  EXPECT_EQ(runTool({"check", copy.str()}, out, err), 1);
  EXPECT_NE(out.str().find(": damaged (" + std::to_string(findings) + " findings)\n"),
            std::string::npos)
      << findings << "\n"
      << out.str();
}

TEST(EditionCheck, CheckCommandStatuses) {
  TempDir copy;
  fs::copy(original().dir.path(), copy.path(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const std::string dir = copy.str();
  // Status 0 means no damage, 1 a folder that is damaged or cannot be used, and 2 a wrongly
  // written command. Both spellings of the --tables option must work.
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {
      {{"check", dir, "--tables", dir}, 0, ": no damage found"},
      {{"check", dir, "--tables=" + dir}, 0, ": no damage found"},
      {{"check", dir, dir}, 2, "check takes one DIR"},
      {{"check", dir, "--tables", dir + "/nowhere"}, 1, "/nowhere: no such folder"},
      // A folder that is not there is told as such, not as four missing files.
      {{"check", dir + "/nowhere", "--tables", dir}, 1, "/nowhere: no such folder"},
      {{"check", dir + "/KVMR.CDB", "--tables", dir}, 1, "KVMR.CDB: not a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    std::ostringstream out, err;
    EXPECT_EQ(runTool(c.args, out, err), c.status);
    EXPECT_NE((out.str() + err.str()).find(c.says), std::string::npos) << out.str() << err.str();
  }
  // Done after the loop, whose first cases need a sound folder. Only KVMR.NP changes, so the same
  // folder can still supply the tables.
  patch(copy.path() / "KVMR.NP", [](auto& b) { setRecord(b, 1, 2, 0); });
  std::ostringstream out, err;
  EXPECT_EQ(runTool({"check", dir, "--tables", dir}, out, err), 1);
  EXPECT_NE(out.str().find(": damaged"), std::string::npos) << out.str();
}

TEST(EditionCheck, RandomDamageNeverBreaksTheCheckOrTheDump) {
  // Not a fuzzer, but the same kind of input on every test run: files with bytes flipped,
  // cut short or grown, one file at a time and several at once.
  const char* const files[] = {"KVMR.CDB",   "KVMR.RP",   "KVMR.KP",   "KVMR.NP",
                               "tables.txt", "pairs.bin", "counts.txt"};
  // The fixed seed lets a failing round be repeated with the same build.
  std::mt19937 random(20240601);
  int damaged = 0;
  for (int round = 0; round < 150; ++round) {
    TempDir copy;
    fs::copy(original().dir.path(), copy.path(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // One to three changes, which may fall on the same file more than once.
    const int changes = 1 + static_cast<int>(random() % 3);
    for (int k = 0; k < changes; ++k) {
      const fs::path file = copy.path() / files[random() % 7];
      patch(file, [&](std::string& b) {
        // The branches overwrite one byte, cut the file to a shorter length, append 1 to 9 copies
        // of one byte, or overwrite eight times. Earlier changes may have emptied the file, and
        // the tests for that avoid a remainder by zero.
        switch (random() % 4) {
          case 0:
            if (!b.empty()) b[random() % b.size()] = static_cast<char>(random());
            break;
          case 1:
            b.resize(b.empty() ? 0 : random() % b.size());
            break;
          case 2:
            b += std::string(1 + random() % 9, static_cast<char>(random()));
            break;
          default:
            for (int i = 0; i < 8 && !b.empty(); ++i)
              b[random() % b.size()] = static_cast<char>(random());
        }
      });
    }
    std::vector<std::string> report;
    // checkWithOwnTables turns only a RuntimeError from reading the tables into a line of the
    // report; any other exception, or one from checkEdition itself, fails here.
    EXPECT_NO_THROW(report = checkWithOwnTables(copy.path()));
    damaged += !report.empty();
    CarriedFolder carried;
    try {
      readCarriedFolder(copy.str(), carried);
    } catch (const RuntimeError&) {
      // Without tables there is nothing to dump with, and the check above has already met the same
      // files.
      continue;
    }
    for (DumpFormat f : {DumpFormat::kText, DumpFormat::kCsv, DumpFormat::kJson, DumpFormat::kVcard,
                         DumpFormat::kItems}) {
      std::ostringstream out;
      // An edition that cannot be opened is told in words; nothing else may escape.
      try {
        dumpEdition(copy.str(), carried.edition, f, out);
      } catch (const std::runtime_error&) {
      } catch (...) {
        // ADD_FAILURE does not leave the test, so the remaining formats and rounds still run.
        ADD_FAILURE() << "dump threw something other than an error in words";
      }
    }
  }
  // A change can leave the edition sound, for instance by writing a byte that was already there,
  // so not all 150 rounds need to count. The bound makes sure that most of them really did damage.
  EXPECT_GT(damaged, 100);
}

// A folder with none of the database files holds no edition: every reader says so in those
// words instead of naming each file as missing or damage found.
TEST(EditionCheck, AFolderWithoutAnEditionIsSaidToHoldNone) {
  TempDir empty;
  const std::string dir = empty.str();
  // The print command names an output file so that the last expectation can show that a refused
  // run creates none.
  const std::vector<std::vector<std::string>> commands = {
      {"check", dir},
      {"dump", dir},
      {"query", dir, "smith"},
      {"print", dir, "--labels", "letter-30", "--out", dir + "/l.pdf"}};
  for (const auto& args : commands) {
    const test::ToolRun r = test::tool(args);
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_NE(r.err.find(dir + ": no edition here: none of KVMR.CDB, .RP, .KP and .NP is there"),
              std::string::npos)
        << args[0] << ": " << r.out << r.err;
    // Standard output is searched as well, since a report naming each file as missing could appear
    // there beside the right error.
    EXPECT_EQ(r.out.find("missing"), std::string::npos) << args[0] << ": " << r.out;
  }
  EXPECT_FALSE(fs::exists(empty.path() / "l.pdf"));
}

}  // namespace
}  // namespace kvmr::tool

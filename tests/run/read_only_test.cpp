// The browser never writes to the database folder: every file the store opens is opened for
// reading only, whatever the files hold, and nothing is created, changed or left open when a
// file is missing or damaged.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "run/edition_reading.hpp"
#include "run/key_reading.hpp"
#include "run/program.hpp"
#include "store/errors.hpp"
#include "support/fixtures.hpp"

namespace kvmr {
namespace {

namespace fs = std::filesystem;
using test::CarriedTables;
using test::EditionFiles;
using test::Harness;
using test::le16;
using test::le32;
using test::smallTables;
using test::TempDir;

// What a folder holds, down to each file's bytes, mode and modification time.
struct Entry {
  fs::file_type type;
  fs::perms perms;
  fs::file_time_type written;
  std::string bytes;
  bool operator==(const Entry&) const = default;
};
using Listing = std::map<std::string, Entry>;

void PrintTo(const Entry& e, std::ostream* out) {
  *out << (e.type == fs::file_type::regular ? "file" : "not a file") << " mode " << std::oct
       << static_cast<unsigned>(e.perms) << std::dec << ", " << e.bytes.size() << " bytes";
}

Listing listing(const fs::path& dir) {
  Listing out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const auto status = fs::symlink_status(e.path());
    out[e.path().filename().string()] = {
        status.type(), status.permissions(), fs::last_write_time(e.path()),
        status.type() == fs::file_type::regular ? test::readFile(e.path()) : std::string()};
  }
  return out;
}

// The access mode of every descriptor of this process that is open on a file in `dir`, as
// the kernel keeps it.
std::vector<int> accessModesInto(const fs::path& dir) {
  const std::string prefix = fs::canonical(dir).string() + "/";
  std::vector<int> modes;
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(e.path(), ec);
    if (ec || target.string().rfind(prefix, 0) != 0) continue;
    std::ifstream info("/proc/self/fdinfo/" + e.path().filename().string());
    std::string key;
    std::string value;
    while (info >> key >> value)
      if (key == "flags:")
        modes.push_back(static_cast<int>(std::stol(value, nullptr, 8)) & O_ACCMODE);
  }
  return modes;
}

EditionFiles soundEdition() {
  return test::makeEdition({"ZEBRA WORKS*1 MAIN ST:PUBLISHER", "ACME CO*12 MAIN ST", "BEE\xfe"},
                           {2, 3, 1}, {2, -3});
}

// Everything the browser reads: opening, every item by number and by name position (one
// past each end too) and the keyword pointer records. Damaged files may end any of these
// in a run-time error; the checks are about what the reads leave behind.
void readEverything(Program& p) {
  try {
    openDatabase(p);
  } catch (const RuntimeError&) {
    return;
  }
  for (int n = 0; n <= p.state.itemCount + 1; ++n) {
    try {
      p.state.requestedItem = n;
      readItem(p);
    } catch (const RuntimeError&) {
    }
    try {
      p.state.namePosition = n;
      readItemAtNamePosition(p);
    } catch (const RuntimeError&) {
    }
  }
  for (int r = 1; r <= 8; ++r) p.store.files.readKeywordPointer(r);
}

struct Damage {
  const char* name;
  void (*apply)(EditionFiles&);
};

const Damage kDamages[] = {
    {"sound", [](EditionFiles&) {}},
    {"pointers decreasing",
     [](EditionFiles& e) {
       e.rp = le32({1, 20, 5});
     }},
    {"pointer negative",
     [](EditionFiles& e) {
       e.rp = le32({1, -5, 6});
     }},
    {"pointer huge",
     [](EditionFiles& e) {
       e.rp = le32({1, 2, 0x7fffffff});
     }},
    {".RP length not a multiple of 4", [](EditionFiles& e) { e.rp += "\x01\x00"; }},
    {".RP empty", [](EditionFiles& e) { e.rp.clear(); }},
    {".CDB empty", [](EditionFiles& e) { e.cdb.clear(); }},
    {".CDB cut mid-item", [](EditionFiles& e) { e.cdb.resize(e.cdb.size() / 2); }},
    {".NP 0, negative, above itemCount",
     [](EditionFiles& e) {
       e.np = le16({0, -5, 4});
     }},
    {".NP empty", [](EditionFiles& e) { e.np.clear(); }},
    {".KP group never ending",
     [](EditionFiles& e) {
       e.kp = le16({2, 3, 2, 3, 2, 3});
     }},
    {"data bytes 255", [](EditionFiles& e) { e.cdb = std::string(e.cdb.size(), '\xff'); }},
};

TEST(ReadOnly, EveryOpenIsForReadingAndNothingChangesWhateverTheFilesHold) {
  const CarriedTables tables = smallTables();
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.name);
    TempDir dir;
    EditionFiles files = soundEdition();
    damage.apply(files);
    files.writeTo(dir.path());
    const Listing before = listing(dir.path());
    {
      Harness h(dir.str(), &tables);
      readEverything(h.p());
      // The four files stay open for the run; each descriptor is read-only.
      const std::vector<int> modes = accessModesInto(dir.path());
      EXPECT_EQ(modes.size(), 4u);
      for (int mode : modes) EXPECT_EQ(mode, O_RDONLY);
    }
    EXPECT_TRUE(accessModesInto(dir.path()).empty()) << "a descriptor outlived the program";
    EXPECT_EQ(listing(dir.path()), before);
  }
}

// Where a file cannot be opened, opening ends in a run-time error naming it, creates
// nothing in its place and leaves no file open.
TEST(ReadOnly, AFileThatCannotBeOpenedIsNotCreatedAndNothingStaysOpen) {
  const CarriedTables tables = smallTables();
  struct Case {
    const char* file;
    bool folderInItsPlace;
    int number;
  };
  const Case cases[] = {
      {"KVMR.CDB", false, kFileNotFound},       {"KVMR.RP", false, kFileNotFound},
      {"KVMR.KP", false, kFileNotFound},        {"KVMR.NP", false, kFileNotFound},
      {"KVMR.CDB", true, kPathFileAccessError}, {"KVMR.NP", true, kPathFileAccessError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.folderInItsPlace ? " a folder" : " missing"));
    TempDir dir;
    soundEdition().writeTo(dir.path());
    fs::remove(dir.path() / c.file);
    if (c.folderInItsPlace) fs::create_directory(dir.path() / c.file);
    const Listing before = listing(dir.path());
    Harness h(dir.str(), &tables);
    try {
      openDatabase(h.p());
      ADD_FAILURE() << "opened without " << c.file;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), c.number);
      EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos) << e.what();
    }
    EXPECT_FALSE(h.p().store.files.isOpen());
    EXPECT_TRUE(accessModesInto(dir.path()).empty());
    EXPECT_EQ(listing(dir.path()), before);
  }
}

// Files marked read-only in a read-only folder open: nothing more than reading is asked.
TEST(ReadOnly, ReadOnlyFilesInAReadOnlyFolderOpen) {
  TempDir dir;
  soundEdition().writeTo(dir.path());
  for (const auto& e : fs::directory_iterator(dir.path()))
    fs::permissions(e.path(),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
  const Listing before = listing(dir.path());
  const CarriedTables tables = smallTables();
  Harness h(dir.str(), &tables);
  ASSERT_NO_THROW(openDatabase(h.p()));
  h.p().state.requestedItem = 2;
  readItem(h.p());
  EXPECT_EQ(h.p().state.itemText, "ACME CO*12 MAIN ST");
  EXPECT_EQ(listing(dir.path()), before);
}

}  // namespace
}  // namespace kvmr

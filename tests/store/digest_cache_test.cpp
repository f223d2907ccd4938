// A digest remembered between runs may only stand for the file it was taken of: any change a
// file can undergo (its bytes rewritten at the same size with its times set back, another
// file renamed into its place) must still give that file's own digest.
#include "store/digest_cache.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "store/digest.hpp"
#include "support/fixtures.hpp"
#include "support/tool_fixtures.hpp"

namespace kvmr {
namespace {

namespace fs = std::filesystem;

class Fd {
 public:
  explicit Fd(const fs::path& p) : fd_(::open(p.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string digestOf(const fs::path& file, const std::string& cache) {
  const Fd fd(file);
  return fileDigest(fd.get(), cache);
}

// Only a file left alone for a couple of seconds has its digest kept: the files of these
// tests are written once, then aged by waiting that long, once for them all.
class DigestCache : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new test::TempDir();
    for (const char* name : {"a", "b", "c", "d"})
      test::writeFile(folder_->path() / name, std::string(5000, name[0]) + "end");
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static fs::path file(const char* name) { return folder_->path() / name; }
  std::string cache() const { return (scratch_.path() / "cache" / "kvmr" / "digests").string(); }

  static test::TempDir* folder_;
  test::TempDir scratch_;
};
test::TempDir* DigestCache::folder_ = nullptr;

TEST_F(DigestCache, AKeptDigestStandsForTheUnchangedFile) {
  const std::string truth = sha256Hex(test::readFile(file("a")));
  EXPECT_EQ(digestOf(file("a"), cache()), truth);
  const std::string kept = test::readFile(cache());
  ASSERT_NE(kept.find(truth), std::string::npos) << kept;
  // What the cache says is taken without reading the file: a digest put in its place shows.
  const std::string other(64, 'e');
  std::string forged = kept;
  forged.replace(forged.find(truth), 64, other);
  test::writeFile(cache(), forged);
  EXPECT_EQ(digestOf(file("a"), cache()), other);
}

TEST_F(DigestCache, AChangedFileGivesItsOwnDigest) {
  struct Case {
    const char* what;
    const char* name;
    void (*change)(const fs::path& p);
  } cases[] = {
      {"rewritten at the same size, its times set back", "b",
       [](const fs::path& p) {
         struct stat st {};
         ASSERT_EQ(::stat(p.c_str(), &st), 0);
         std::string bytes = test::readFile(p);
         bytes[100] = 'X';
         test::writeFile(p, bytes);
         const timespec times[2] = {st.st_atim, st.st_mtim};
         ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
       }},
      {"another file renamed into its place", "c",
       [](const fs::path& p) {
         const fs::path aside = p.string() + ".new";
         test::writeFile(aside, std::string(5000, 'z') + "end");
         fs::rename(aside, p);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    digestOf(file(c.name), cache());
    c.change(file(c.name));
    EXPECT_EQ(digestOf(file(c.name), cache()), sha256Hex(test::readFile(file(c.name))));
  }
}

TEST_F(DigestCache, AFreshFileIsReadEveryTime) {
  const fs::path fresh = scratch_.path() / "fresh";
  test::writeFile(fresh, "just written");
  EXPECT_EQ(digestOf(fresh, cache()), sha256Hex("just written"));
  EXPECT_FALSE(fs::exists(cache()));
}

TEST_F(DigestCache, ACacheOfNoUseCostsOnlyTheReading) {
  const std::string truth = sha256Hex(test::readFile(file("d")));
  // None at all: nothing is kept anywhere.
  EXPECT_EQ(digestOf(file("d"), ""), truth);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"not a cache", "something else\n"},
      {"a line cut short", "kvmr digests 1\n1 2 3"},
      {"numbers that are none", "kvmr digests 1\nx y z 1 2 3 4 " + std::string(64, 'a') + "\n"},
      {"a digest that is none", "kvmr digests 1\n1 2 3 4 5 6 7 nothex\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directories(fs::path(cache()).parent_path());
    test::writeFile(cache(), c.bytes);
    EXPECT_EQ(digestOf(file("d"), cache()), truth);
    EXPECT_NE(test::readFile(cache()).find(truth), std::string::npos);
  }
}

TEST(DigestCachePath, FollowsTheUsersCacheFolder) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* path;
  } cases[] = {
      {"/x/cache", "/home/u", "/x/cache/kvmr/digests"},
      {nullptr, "/home/u", "/home/u/.cache/kvmr/digests"},
      {"relative", "/home/u", "/home/u/.cache/kvmr/digests"},  // as XDG says: ignored
      {nullptr, nullptr, ""},
  };
  const char* savedXdg = std::getenv("XDG_CACHE_HOME");
  const char* savedHome = std::getenv("HOME");
  const std::string xdg = savedXdg ? savedXdg : "", home = savedHome ? savedHome : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    c.xdg ? ::setenv("XDG_CACHE_HOME", c.xdg, 1) : ::unsetenv("XDG_CACHE_HOME");
    c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
    EXPECT_EQ(digestCachePath(), c.path);
  }
  savedXdg ? ::setenv("XDG_CACHE_HOME", xdg.c_str(), 1) : ::unsetenv("XDG_CACHE_HOME");
  savedHome ? ::setenv("HOME", home.c_str(), 1) : ::unsetenv("HOME");
}

// The tool's full check with the cache warm: a data file changed at its own size, its times
// set back, is still told.
TEST_F(DigestCache, TheCheckStillTellsAChangedDataFile) {
  const test::BuiltFolder built(test::kSmallSource);
  const char* saved = std::getenv("XDG_CACHE_HOME");
  const std::string savedValue = saved ? saved : "";
  ::setenv("XDG_CACHE_HOME", (scratch_.path() / "cache").c_str(), 1);
  const fs::path data = built.dir.path() / "KVMR.CDB";
  struct stat st {};
  ASSERT_EQ(::stat(data.c_str(), &st), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  EXPECT_EQ(test::tool({"check", built.dir.str()}).status, 0);
  EXPECT_TRUE(fs::exists(cache()));
  std::string bytes = test::readFile(data);
  bytes[5] = bytes[5] == 'Q' ? 'R' : 'Q';
  test::writeFile(data, bytes);
  const timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, data.c_str(), times, 0), 0);
  const test::ToolRun check = test::tool({"check", built.dir.str()});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE((check.out + check.err).find("KVMR.CDB is not the file the stamp names"),
            std::string::npos)
      << check.out << check.err;
  saved ? ::setenv("XDG_CACHE_HOME", savedValue.c_str(), 1) : ::unsetenv("XDG_CACHE_HOME");
}

}  // namespace
}  // namespace kvmr

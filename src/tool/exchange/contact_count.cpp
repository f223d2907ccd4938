/*
 * Counts contacts as bytes stream by and throws when there are more than an edition holds. Cards
 * and CSV rows are tallied side by side, since a card may begin on any line, and the state is kept
 * between calls, so a block may end in mid-line or inside quotes.
 */
#include "tool/exchange/contact_count.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>

#include "store/database.hpp"
#include "tool/support/failure.hpp"
#include "tool/support/words.hpp"

namespace kvmr::tool {

void ContactCount::feed(std::string_view bytes) {
  for (const char c : bytes) {
    if (c == '"') quoted_ = !quoted_;
    if (c == '\n') {
      // A line end inside quotes belongs to its field; a row of only blanks and separators is not
      // counted.
      if (!quoted_ && rowHasText_) ++rows_;
      if (!quoted_) rowHasText_ = false;
      ++line_;
      head_.clear();
      headDone_ = false;
      continue;
    }
    if (c != '\r' && c != ' ' && c != ',' && c != ';' && c != '\t') rowHasText_ = true;
    if (!headDone_) {
      head_ += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (head_.size() == 11) {
        headDone_ = true;
        if (head_ == "BEGIN:VCARD") ++cards_;
      }
    }
  }
}

long ContactCount::contacts() const {
  if (cards_ > 0) return cards_;
  // A last row without a line end counts too: name,phone then Ann,1 then an unended Bob,2 give 2 +
  // 1 rows, so 2 contacts.
  const long rows = rows_ + (rowHasText_ ? 1 : 0);
  return rows > 0 ? rows - 1 : 0;  // the header row names the columns
}

void refuseTooManyContacts(const ContactCount& counted, const std::string& name) {
  if (counted.contacts() <= kMaxItems) return;
  throw Failure(name + " holds more than " + grouped(kMaxItems) + " contacts (counted to line " +
                grouped(counted.line()) + "), more than one edition holds; nothing read");
}

void refuseTooManyContactsIn(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting on a FIFO without a writer; the S_ISREG check then
  // turns it away.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
  ContactCount counted;
  std::array<char, 1 << 16> block{};
  for (;;) {
    const ssize_t n = ::read(fd, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    counted.feed(std::string_view(block.data(), static_cast<size_t>(n)));
    refuseTooManyContacts(counted, path);
  }
}

}  // namespace kvmr::tool

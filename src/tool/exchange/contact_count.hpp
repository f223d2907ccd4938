#pragma once
// How many contacts an address book holds, counted as its bytes go by, before any of them is
// taken apart: an address book over the item limit is refused at once, in memory that does
// not grow with it.

#include <string>
#include <string_view>

namespace kvmr::tool {

class ContactCount {
 public:
  // Counts the contacts in `bytes`, which follow those fed before.
  void feed(std::string_view bytes);
  // vCards when any line began BEGIN:VCARD (as readContacts tells the two apart), else the
  // CSV rows after the header (line ends outside quotes).
  long contacts() const;
  int line() const { return line_; }  // the line reached

 private:
  long cards_ = 0, rows_ = 0;
  int line_ = 1;
  bool quoted_ = false;
  bool rowHasText_ = false;
  std::string head_;  // the first characters of the line, up to 11
  bool headDone_ = false;
};

// Throws Failure unless `counted` holds at most the items an edition can hold.
void refuseTooManyContacts(const ContactCount& counted, const std::string& name);

// Counts the contacts of the regular file at `path` a block at a time, and throws Failure as
// soon as they are more than an edition holds. A file that cannot be read is left to its
// reading to report.
void refuseTooManyContactsIn(const std::string& path);

}  // namespace kvmr::tool

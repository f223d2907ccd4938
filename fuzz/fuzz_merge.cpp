// The merge of an address book into a source, on arbitrary bytes: the input is a source, a
// zero byte, and a vCard or CSV file.
//
// What must hold, for a source that reads without problems: the merge does not throw; its
// result reads without problems; every item of the source is still there, in its place,
// and those no contact matched are unchanged; the new items come after them; and merging
// the same contacts again changes nothing.

#include <string>
#include <string_view>

#include "fuzz_bodies.hpp"
#include "tool/edition/source.hpp"
#include "tool/exchange/contact.hpp"
#include "tool/exchange/merge.hpp"

namespace kvmr::fuzz {

namespace {

bool sameItem(const tool::SourceItem& a, const tool::SourceItem& b) {
  return a.name == b.name && a.lines == b.lines && a.city == b.city && a.state == b.state &&
         a.zip == b.zip && a.country == b.country && a.phones == b.phones &&
         a.keywords == b.keywords;
}

}  // namespace

int fuzzMerge(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t zero = input.find('\0');
  const std::string_view sourceText = input.substr(0, zero);
  const std::string_view book = zero == std::string_view::npos ? "" : input.substr(zero + 1);
  const tool::Source source = tool::parseSource(sourceText);
  if (!source.problems.empty()) return 0;
  tool::ContactBook contacts;
  contacts.name = "book";
  contacts.contacts = tool::readContacts(book).contacts;
  const tool::Merged m = tool::mergeContacts(sourceText, contacts, "");
  const tool::Source after = tool::parseSource(m.source);
  require(after.problems.empty(), [&] {
    return "a merged source reads with a problem: " + after.problems.front().message;
  });
  long added = 0, updated = 0;
  for (const auto& c : m.contacts) {
    added += c.kind == tool::MergedContact::kAdded;
    updated += c.kind == tool::MergedContact::kUpdated;
  }
  require(after.items.size() == source.items.size() + static_cast<size_t>(added),
          "a merge lost items or added others than it says");
  size_t same = 0;
  for (size_t i = 0; i < source.items.size(); ++i)
    same += sameItem(source.items[i], after.items[i]);
  require(same + static_cast<size_t>(updated) >= source.items.size(),
          "a merge changed an item no contact matched");

  const tool::Merged again = tool::mergeContacts(m.source, contacts, "");
  for (const auto& c : again.contacts)
    require(c.kind != tool::MergedContact::kAdded,
            [&] { return "merging the same contacts again adds " + c.name; });
  for (const auto& c : again.contacts)
    require(c.kind != tool::MergedContact::kUpdated, [&] {
      return "merging the same contacts again updates " + c.name + " (" + c.what + ")";
    });
  require(again.source == m.source, "merging the same contacts again changes the source");
  return 0;
}

}  // namespace kvmr::fuzz

/*
 * Sorts an item's lines into fields by their kind, leaving the text in its stored encoding.
 * Address lines come first, because a foreign locality is looked for in what remains once the
 * organisation is out. Single-valued fields keep the last line read, so an organisation in the
 * phone block replaces one from the address.
 */
#include "tool/exchange/item_fields.hpp"

#include "tool/exchange/text_fit.hpp"

namespace kvmr::tool {

ItemFields itemFields(const SourceItem& it) {
  ItemFields r;
  for (const auto& l : it.lines) {
    if (lineKind(l) == LineKind::kOrganization)
      r.organization = splitLabel(l).value;
    else
      r.lines.push_back(l);
  }
  if (it.isUs())
    r.where = {it.city, it.state, it.zip};
  else if (it.isForeign())
    r.where = takeLocality(it.country, r.lines);
  for (const auto& l : it.phones) {
    LabelledLine parts = splitLabel(l);
    switch (lineKind(l)) {
      case LineKind::kPhone:
        r.phones.push_back(parts);
        break;
      case LineKind::kEmail:
        r.emails.push_back(parts);
        break;
      case LineKind::kWeb:
        parts.value = webAddressOf(l);
        // Cuts the web word off the label's end; a label of that word alone becomes empty.
        parts.label = joinedWords({parts.label.substr(0, parts.label.size() - kWebWord.size())});
        while (!parts.label.empty() && parts.label.back() == ' ') parts.label.pop_back();
        r.webs.push_back(parts);
        break;
      case LineKind::kTitle:
        r.title = parts.value;
        break;
      case LineKind::kNickname:
        r.nickname = parts.value;
        break;
      case LineKind::kNote:
        r.notes.push_back(parts.value);
        break;
      case LineKind::kOrganization:
        r.organization = parts.value;
        break;
    }
  }
  return r;
}

}  // namespace kvmr::tool

/*
 * Sorts an item's stored lines by kind and hands them on as one UTF-8 value. Kinds, labels and
 * name parts are worked out on the stored code page 437 text, and the results are converted
 * afterwards. An edition's item is first parsed back into a source item, then takes the same path.
 */
#include "tool/exchange/item_contact.hpp"

#include "text/ascii.hpp"
#include "text/cp437.hpp"
#include "tool/edition/edition_items.hpp"
#include "tool/edition/source_writer.hpp"

namespace kvmr::tool {

namespace {

std::string utf8(const std::string& cp437) { return cp437ToUtf8(cp437); }

ItemContact::Entry entryOf(const std::string& line) {
  const LabelledLine l = splitLabel(line);
  ItemContact::Entry e;
  e.kind = lineKind(l);
  e.value = utf8(l.value);
  e.label = l.label;  // capitals, digits and a few marks only: the same in UTF-8
  switch (e.kind) {
    case LineKind::kPhone:
      e.types = phoneTypes(l.label);
      e.typesOnly = labelIsTypesOnly(l.label);
      // splitLabel has taken one label off, so "555 (HOME) (HOME)" leaves "555 (HOME)", which
      // still ends in its label.
      e.labelledTwice = l.value.ends_with("(" + l.label + ")");
      break;
    case LineKind::kWeb:
      e.value = utf8(webAddressOf(line));
      e.label = trimmed(l.label.substr(0, l.label.size() - kWebWord.size()));
      break;
    case LineKind::kEmail:
      break;
    case LineKind::kOrganization:
    case LineKind::kTitle:
    case LineKind::kNickname:
    case LineKind::kNote:
      e.label.clear();  // the word that names the kind
      break;
  }
  return e;
}

// The country is tested first, so an item with both a country and a state counts as foreign.
LocationKind locationKind(const EditionItem& it) {
  if (!it.country.empty()) return LocationKind::kCountry;
  if (!it.state.empty()) return LocationKind::kUs;
  return LocationKind::kNone;
}

}  // namespace

std::string ItemContact::organization() const {
  // An organisation line with an empty value counts as none here, so the address lines are tried
  // next.
  const std::string inBlock = last(LineKind::kOrganization);
  if (!inBlock.empty() || organizations.empty()) return inBlock;
  return organizations.back();
}

// The pointers lead into block and hold only while this contact lives and its block is unchanged.
std::vector<const ItemContact::Entry*> ItemContact::entries(LineKind kind) const {
  std::vector<const Entry*> out;
  for (const Entry& e : block)
    if (e.kind == kind) out.push_back(&e);
  return out;
}

std::string ItemContact::last(LineKind kind) const {
  for (auto e = block.rbegin(); e != block.rend(); ++e)
    if (e->kind == kind) return e->value;
  return "";
}

ItemContact itemContact(const SourceItem& it) {
  ItemContact c;
  c.name = utf8(it.name);
  c.form = nameForm(it.name);
  for (std::string* part : {&c.form.reading, &c.form.family, &c.form.given}) *part = utf8(*part);
  std::vector<std::string> street;
  for (const auto& l : it.lines) {
    if (lineKind(l) == LineKind::kOrganization)
      c.organizations.push_back(utf8(splitLabel(l).value));
    else
      street.push_back(l);
  }
  LocalityParts where;
  if (it.isUs())
    where = {it.city, it.state, it.zip};
  else if (it.isForeign())
    where = takeLocality(it.country, street);
  c.where = {utf8(where.locality), utf8(where.region), utf8(where.postalCode)};
  for (const auto& l : street) c.street.push_back(utf8(l));
  c.us = it.isUs();
  c.country = utf8(it.country);
  for (const auto& l : it.phones) c.block.push_back(entryOf(l));
  for (const auto& k : it.keywords) c.keywords.push_back(utf8(k));
  c.uid = it.uid;
  c.card = it.card;
  return c;
}

SourceItem sourceItem(const EditionItem& it) {
  // The text yields neither the UID nor the card, so both are carried over separately.
  SourceItem out = itemFromText(it.text, locationKind(it));
  out.uid = it.uid;
  out.card = it.card;
  return out;
}

ItemContact itemContact(const EditionItem& it) { return itemContact(sourceItem(it)); }

}  // namespace kvmr::tool

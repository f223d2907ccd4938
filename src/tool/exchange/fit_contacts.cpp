// Contacts made into an edition's source: one item per contact, fitted to what an item can
// store, in the order an edition keeps, every change told card by card.

#include "tool/exchange/fit_contacts.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <set>

#include "store/carried_edition.hpp"
#include "store/store.hpp"
#include "store/tables.hpp"
#include "text/wrap.hpp"
#include "tool/edition/item_lines.hpp"
#include "tool/edition/reading_name.hpp"
#include "tool/exchange/postal_formats.hpp"
#include "tool/exchange/text_fit.hpp"
#include "tool/support/words.hpp"

namespace kvmr::tool {

namespace {

constexpr size_t kLineWidth = kKeywordLineWidth;  // the ITEM box shows 44 characters a line
const char* const kDefaultKeyword = "CONTACT";

// Code first, full name second, both in capitals because stateCode compares them exactly. A region
// missing from this table can never make a US location, so the district, the territories and the
// armed forces codes stand here as well.
const char* const kStates[][2] = {
    {"AL", "ALABAMA"},
    {"AK", "ALASKA"},
    {"AZ", "ARIZONA"},
    {"AR", "ARKANSAS"},
    {"CA", "CALIFORNIA"},
    {"CO", "COLORADO"},
    {"CT", "CONNECTICUT"},
    {"DE", "DELAWARE"},
    {"DC", "DISTRICT OF COLUMBIA"},
    {"FL", "FLORIDA"},
    {"GA", "GEORGIA"},
    {"HI", "HAWAII"},
    {"ID", "IDAHO"},
    {"IL", "ILLINOIS"},
    {"IN", "INDIANA"},
    {"IA", "IOWA"},
    {"KS", "KANSAS"},
    {"KY", "KENTUCKY"},
    {"LA", "LOUISIANA"},
    {"ME", "MAINE"},
    {"MD", "MARYLAND"},
    {"MA", "MASSACHUSETTS"},
    {"MI", "MICHIGAN"},
    {"MN", "MINNESOTA"},
    {"MS", "MISSISSIPPI"},
    {"MO", "MISSOURI"},
    {"MT", "MONTANA"},
    {"NE", "NEBRASKA"},
    {"NV", "NEVADA"},
    {"NH", "NEW HAMPSHIRE"},
    {"NJ", "NEW JERSEY"},
    {"NM", "NEW MEXICO"},
    {"NY", "NEW YORK"},
    {"NC", "NORTH CAROLINA"},
    {"ND", "NORTH DAKOTA"},
    {"OH", "OHIO"},
    {"OK", "OKLAHOMA"},
    {"OR", "OREGON"},
    {"PA", "PENNSYLVANIA"},
    {"RI", "RHODE ISLAND"},
    {"SC", "SOUTH CAROLINA"},
    {"SD", "SOUTH DAKOTA"},
    {"TN", "TENNESSEE"},
    {"TX", "TEXAS"},
    {"UT", "UTAH"},
    {"VT", "VERMONT"},
    {"VA", "VIRGINIA"},
    {"WA", "WASHINGTON"},
    {"WV", "WEST VIRGINIA"},
    {"WI", "WISCONSIN"},
    {"WY", "WYOMING"},
    {"PR", "PUERTO RICO"},
    {"VI", "VIRGIN ISLANDS"},
    {"GU", "GUAM"},
    {"AS", "AMERICAN SAMOA"},
    {"MP", "NORTHERN MARIANA ISLANDS"},
    {"AA", "ARMED FORCES AMERICAS"},
    {"AE", "ARMED FORCES EUROPE"},
    {"AP", "ARMED FORCES PACIFIC"},
};

// The countries the built-in edition files items under, by the names it gives them: a card
// that writes one so (HOLLAND, USSR) keeps it, so that what the edition gave comes back as it
// was and stays one GEO row with its own kind.
const std::set<std::string>& editionCountries() {
  static const std::set<std::string> countries = [] {
    std::set<std::string> out;
    const CarriedEdition& e = embeddedEdition();
    std::string_view rows = e.tables;
    int row = 0;
    while (!rows.empty() && rows.front() != '\x1a') {
      const size_t end = std::min(rows.find_first_of("\r\x1a"), rows.size());
      const std::string_view r = rows.substr(0, end);
      rows.remove_prefix(end < rows.size() && rows[end] == '\r' ? end + 1 : end);
      if (!rows.empty() && rows.front() == '\n') rows.remove_prefix(1);
      const bool geo = row >= e.keywordCount && row < e.keywordCount + e.geoEntryCount;
      ++row;
      if (!geo || r.size() < 2 || r.front() != '"') continue;
      const size_t close = r.find('"', 1);
      if (close == std::string_view::npos) continue;
      const std::string code(r.substr(1, close - 1));
      if (isCountryCode(code)) out.insert(code);
    }
    return out;
  }();
  return countries;
}

// An empty string counts as no digits, so a missing postal code never passes for a ZIP. The plain
// range test keeps the answer independent of the locale.
bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Collects what fitting one contact changed.
class Fitter {
 public:
  // Holds a reference to the caller's list, which must outlive the Fitter; notes land there in the
  // order the fitting steps run.
  explicit Fitter(std::vector<std::string>& notes) : notes_(notes) {}

  // A value made storable; `what` names it in the note when anything had to change.
  std::string text(const std::string& utf8, const std::string& what) {
    bool changed = false;
    std::string s = storableText(utf8, changed);
    if (changed) note(what + " " + quotedValue(utf8) + " is stored as " + quotedValue(s));
    return s;
  }

  std::string cut(std::string s, size_t width, const std::string& what) {
    if (s.size() <= width) return s;
    s.resize(width);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    note(what + " cut to " + std::to_string(width) + " characters: " + quotedValue(s));
    return s;
  }

  // A line kept whole, as an edition holds it; one wider than the ITEM box is told, since the
  // box shows only its first 44 characters (find, y, the exports and print have it all).
  std::vector<std::string> whole(const std::string& s, const std::string& what) {
    if (s.empty()) return {};
    wide(s, what);
    return {s};
  }
  const std::string& wide(const std::string& s, const std::string& what) {
    if (s.size() > kLineWidth)
      note(what + " of " + std::to_string(s.size()) + " characters: the ITEM box shows the first " +
           std::to_string(kLineWidth));
    return s;
  }

  void note(std::string message) { notes_.push_back(std::move(message)); }

 private:
  std::vector<std::string>& notes_;
};

// Takes the code or the full name: "MA" and "MASSACHUSETTS" both give "MA". Anything else gives
// "", which fitAddress reads as no US state.
std::string stateCode(const std::string& region) {
  for (const auto& [code, name] : kStates)
    if (region == code || region == name) return code;
  return "";
}

// A 5-digit ZIP, or ZIP+4 ("01103-1234", "011031234"); `plus4` says whether it was one.
std::string zipOf(const std::string& postal, bool& plus4) {
  // Reset here because the caller's flag is read after every outcome, the plain 5-digit one
  // included.
  plus4 = false;
  if (postal.size() == 5 && allDigits(postal)) return postal;
  // The length is tested first, which keeps postal[5] and both substr calls within the string.
  if (postal.size() == 10 && postal[5] == '-' && allDigits(postal.substr(0, 5)) &&
      allDigits(postal.substr(6)))
    plus4 = true;
  if (postal.size() == 9 && allDigits(postal)) plus4 = true;
  // "01103-1234" and "011031234" both give "01103" with plus4 set; "0110" gives "" with it clear.
  return plus4 ? postal.substr(0, 5) : "";
}

// The address as an item holds it: lines, then a US location or a country.
void fitAddress(const Contact::Address& a, SourceItem& item, Fitter& f) {
  for (const auto& l : a.lines)
    for (auto& w : f.whole(f.text(l, "address line"), "address line"))
      item.lines.push_back(std::move(w));
  const std::string locality = f.text(a.locality, "city");
  const std::string region = f.text(a.region, "region");
  const std::string postal = f.text(a.postalCode, "postal code");
  std::string country = f.text(a.country, "country");
  for (char& c : country)
    if (c == '"') c = '\'';

  bool plus4 = false;
  const std::string state = stateCode(region);
  const std::string zip = zipOf(postal, plus4);
  const bool us = country.empty() || namesUnitedStates(country);
  if (us && !state.empty() && !zip.empty() && !locality.empty()) {
    item.city = locality;
    f.wide(locality + ", " + state + " " + zip, "location line");
    item.state = state;
    item.zip = zip;
    if (plus4) f.note("ZIP+4 " + postal + " cut to " + zip);
    return;
  }
  const LocalityParts parts{locality, region, postal};
  auto addLocality = [&](const std::string& where) {
    for (const auto& line : localityLines(where, parts))
      for (auto& w : f.whole(line, "locality")) item.lines.push_back(std::move(w));
  };
  if (country.empty()) {
    addLocality("");
    if (!parts.empty())
      f.note(
          "no country, and not a US address (a state and a 5-digit ZIP): filed without a "
          "location");
    return;
  }
  if (us) {
    country = "UNITED STATES";
    f.note("a US address without a state and a 5-digit ZIP: filed under UNITED STATES");
  }
  // Cut first: what is left of a long country may be too short to file under.
  country = f.cut(country, kLineWidth, "country");
  if (const std::string named = countryName(country);
      named != country && !editionCountries().count(country)) {
    f.note("country " + country + " written as " + named);
    country = named;
  }
  if (country.size() <= 3) {
    addLocality("");
    f.note("country " + quotedValue(country) +
           " is too short to file under (4 letters at least): kept "
           "as an address line, filed without a location");
    item.lines.push_back(country);
    return;
  }
  // The locality goes on lines of its own, as the country's post writes it.
  const size_t before = item.lines.size();
  addLocality(country);
  if (!region.empty()) {
    bool shown = false;
    for (size_t i = before; i < item.lines.size(); ++i)
      shown = shown || item.lines[i].find(region) != std::string::npos;
    if (!shown)
      f.note("region " + region + " written as its code, as the post of " + country + " writes it");
  }
  item.country = country;
}

// A category as a keyword: no blanks, no '"', at most 24 characters. What is told names the
// keyword as it is stored, every change made.
std::string keywordOf(const std::string& utf8, Fitter& f) {
  bool changed = false;
  std::string k = storableText(utf8, changed);
  for (char& c : k)
    if (c == ' ' || c == '"') c = c == ' ' ? '-' : '\'';
  const std::string stored = k.substr(0, kMaxKeywordLength);  // as the cut below leaves it
  if (changed) f.note("category " + quotedValue(utf8) + " is stored as " + quotedValue(stored));
  return f.cut(k, kMaxKeywordLength, "keyword");
}

// The ITEM box shows an item's first 11 lines and nothing of the rest: an item made longer
// is told, so that what it holds is not thought lost.
constexpr int kItemBoxLines = 11;

// Adds up the name, the lines, the location, the phone block with one line extra, one more line,
// and the keyword lines. Two address lines, a US location, three phones and one keyword line make
// (1+2+1) + (1+3) + 1 + 1 = 10.
int displayLines(const SourceItem& it) {
  size_t keywordLines = 0, width = 0;
  for (const auto& k : it.keywords) {
    // Keywords fill a line until the next one and its blank no longer fit. Lengths 20, 20 and 10
    // need two lines: 20+1+20 = 41 fits in 44, 41+1+10 = 52 does not.
    if (width == 0 || width + 1 + k.size() > kKeywordLineWidth) {
      ++keywordLines;
      width = k.size();
    } else {
      width += 1 + k.size();
    }
  }
  const size_t first = 1 + it.lines.size() + (it.isUs() || it.isForeign() ? 1 : 0);
  const size_t phones = it.phones.empty() ? 0 : 1 + it.phones.size();
  return static_cast<int>(first + phones + 1 + keywordLines);
}

// A label as an item holds it: plain capitals, no character that would end it early.
std::string labelOf(const std::string& type, Fitter& f) {
  // Each run of unfit characters shrinks to one blank, and none is left at either end: "HOME
  // (OLD)" becomes "HOME OLD". Parentheses have to go because they enclose the label in the
  // finished line.
  std::string label;
  for (char c : f.text(type, "label")) {
    const bool fits = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
                      c == '&' || c == '.' || c == '\'';
    if (fits)
      label += c;
    else if (!label.empty() && label.back() != ' ')
      label += ' ';
  }
  while (!label.empty() && label.back() == ' ') label.pop_back();
  return label;
}

// "2 EMAIL, PHOTO": names in the order they first came, counted where there are more.
std::string counted(const std::vector<std::string>& names) {
  // A vector searched from the front keeps the order of first appearance, which a map would lose.
  // EMAIL, PHOTO, EMAIL gives "2 EMAIL, PHOTO".
  std::vector<std::pair<std::string, int>> counts;
  for (const auto& n : names) {
    auto at =
        std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == n; });
    if (at == counts.end())
      counts.emplace_back(n, 1);
    else
      ++at->second;
  }
  std::string out;
  for (const auto& [name, count] : counts)
    out += (out.empty() ? "" : ", ") + (count > 1 ? std::to_string(count) + " " : "") + name;
  return out;
}

// What a line of the phone block is called where it is told as not kept.
const char* propertyOf(const std::string& line) {
  // item.phones mixes titles, nicknames, numbers, mail, web and note lines as plain strings, so
  // the kind has to be read back from the text itself.
  switch (lineKind(line)) {
    case LineKind::kEmail:
      return "EMAIL";
    case LineKind::kWeb:
      return "URL";
    case LineKind::kTitle:
      return "TITLE";
    case LineKind::kNickname:
      return "NICKNAME";
    case LineKind::kNote:
      return "NOTE";
    case LineKind::kOrganization:
      return "ORG";
    case LineKind::kPhone:
      break;
  }
  return "TEL";
}

// Where the import puts each kind of line in the phone block: title, nickname, phones,
// e-mail addresses, web addresses, the note.
int phoneBlockPlace(LineKind kind) {
  switch (kind) {
    case LineKind::kTitle:
      return 0;
    case LineKind::kNickname:
      return 1;
    case LineKind::kOrganization:
    case LineKind::kPhone:
      return 2;
    case LineKind::kEmail:
      return 3;
    case LineKind::kWeb:
      return 4;
    case LineKind::kNote:
      return 5;
  }
  return 2;
}

// Whether a URL names a scheme other than the web's: an item keeps web addresses only.
bool otherScheme(const std::string& url) {
  const size_t sep = url.find("://");
  if (sep == std::string::npos) return false;
  std::string scheme = url.substr(0, sep);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme != "http" && scheme != "https";
}

// The word that names a kind of line an item holds once, or "" for the others.
std::string_view onceWord(LineKind kind) {
  switch (kind) {
    case LineKind::kOrganization:
      return kOrganizationWord;
    case LineKind::kTitle:
      return kTitleWord;
    case LineKind::kNickname:
      return kNicknameWord;
    case LineKind::kNote:
      return kNoteWord;
    case LineKind::kPhone:
    case LineKind::kEmail:
    case LineKind::kWeb:
      break;
  }
  return "";
}

// The lines that read as the organisation, the title, the nickname or the note, whatever gave
// them (a TEL of "ACME (ORG)", an e-mail labelled Note, an address line "ACME (ORG)"), as the
// exports write them and read them back: one of each, in capitals, the kind's word its label;
// the organisation the line after the name, unless the name is the organisation. Others of a
// kind the item already holds are told as not kept.
void keepOnceEach(SourceItem& item, Fitter& f, std::vector<std::string>& notKept) {
  bool organisation = false;
  std::set<LineKind> held;
  // The line as it comes back, or "" when the item holds its kind already.
  auto once = [&](const std::string& line, LineKind kind) -> std::string {
    bool changed = false;
    const std::string value = storableText(splitLabel(line).value, changed);
    const bool org = kind == LineKind::kOrganization;
    if (org ? organisation || value == item.name : held.count(kind) > 0) {
      notKept.push_back(propertyOf(line));
      f.note(quotedValue(line) + " not kept: it reads as a line of a kind the item holds once");
      return "";
    }
    std::string stored = withLabel(value, onceWord(kind));
    if (stored != line)
      f.note(quotedValue(line) + " is stored as " + quotedValue(stored) + ", the line it reads as");
    if (org)
      organisation = true;
    else
      held.insert(kind);
    return stored;
  };
  // Before the address: the exports write an address line that reads as the organisation as
  // the ORG, whatever its place.
  std::vector<std::string> lines;
  for (auto& line : item.lines) {
    if (lineKind(line) != LineKind::kOrganization) {
      lines.push_back(std::move(line));
    } else if (std::string org = once(line, LineKind::kOrganization); !org.empty()) {
      if (!lines.empty())
        f.note("address line " + quotedValue(line) +
               " is stored as the organisation, after the name");
      lines.insert(lines.begin(), std::move(org));
    }
  }
  item.lines = std::move(lines);
  std::vector<std::string> block;
  for (auto& line : item.phones) {
    const LineKind kind = lineKind(line);
    if (onceWord(kind).empty()) {
      block.push_back(std::move(line));
      continue;
    }
    std::string stored = once(line, kind);
    if (stored.empty()) continue;
    if (kind == LineKind::kOrganization)
      item.lines.insert(item.lines.begin(), std::move(stored));
    else
      block.push_back(std::move(stored));
  }
  item.phones = std::move(block);
}

// The name the item is filed under: the contact's own, else its organisation, else how it is
// reached (its first e-mail address, else its first phone); "" when it has none of them.
std::string itemNameOf(const Contact& c, Fitter& f) {
  std::string name = !c.fullName.empty()         ? c.fullName
                     : !c.structuredName.empty() ? c.structuredName
                                                 : c.organization;
  if (name.empty() && !c.emails.empty()) {
    name = c.emails.front().address;
    f.note("no name (FN, N or ORG): filed under its e-mail address");
  } else if (name.empty() && !c.phones.empty()) {
    name = c.phones.front().number;
    f.note("no name (FN, N or ORG): filed under its phone number");
  }
  std::string stored = f.wide(f.text(name, "name"), "name");
  // The name as our own export said the edition files it, while it still reads as the card's
  // name: SMITH/JOHN for JOHN SMITH, but not once the address book renamed him.
  bool sorted = false;
  if (!c.sortName.empty()) {
    bool changed = false;
    if (const std::string filed = storableText(c.sortName, changed);
        !changed && readingName(filed) == stored) {
      stored = filed;
      sorted = true;
    }
  }
  // A '/' of the name's own would read as the sort form's ("AC/DC FAN CLUB" as DC FAN CLUB
  // AC): a closing '/' keeps it as it reads.
  if (!sorted && readingName(stored) != stored) stored += '/';
  // Its first two characters become a quoted key of the carried tables.
  for (size_t i = 0; i < std::min<size_t>(2, stored.size()); ++i)
    if (stored[i] == '"') stored[i] = '\'';
  return stored;
}

// The phones, e-mail and web addresses as lines of the phone block; those an item cannot
// hold are told.
void fitReach(const Contact& c, SourceItem& item, Fitter& f, std::vector<std::string>& notKept) {
  for (const auto& p : c.phones) {
    std::string number = f.text(p.number, "phone");
    if (number.empty()) continue;  // nothing an item can show was in it
    if (const std::string label = labelOf(p.type, f); !label.empty())
      if (!number.ends_with("(" + label + ")")) number = withLabel(number, label);
    if (!number.empty()) item.phones.push_back(f.wide(number, "phone"));
  }
  for (const auto& e : c.emails) {
    if (!isEmailAddress(e.address)) {
      notKept.push_back("EMAIL");
      f.note("e-mail address " + quotedValue(e.address) +
             " not kept: an item holds an address of plain letters, digits and signs (but ',' "
             "and ';'), with one '@' and a '.' after it");
      continue;
    }
    item.phones.push_back(withLabel(e.address, labelOf(e.type, f)));
  }
  for (const auto& w : c.webs) {
    bool changed = false;
    const std::string value = webValueOf(w.address, changed);
    if (otherScheme(w.address) || value.empty()) {
      notKept.push_back("URL");
      f.note("URL " + quotedValue(w.address) +
             " not kept: an item holds web addresses (http, https)");
      continue;
    }
    if (changed)
      f.note("URL " + quotedValue(w.address) +
             " kept with the characters an item cannot hold %-encoded");
    std::string scheme = w.address.substr(0, 7);
    for (char& ch : scheme) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (scheme == "http://")
      f.note("URL " + quotedValue(w.address) + " kept without http://; the exports write https://");
    item.phones.push_back(
        withLabel(value, joinedWords({labelOf(w.type, f), std::string(kWebWord)})));
  }
}

// The note's lines that hold anything but blanks; an item keeps the first.
std::vector<std::string> noteLines(const std::string& note) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at <= note.size()) {
    const size_t nl = std::min(note.find('\n', at), note.size());
    std::string l = note.substr(at, nl - at);
    while (!l.empty() && (l.back() == '\r' || l.back() == ' ')) l.pop_back();
    if (l.find_first_not_of(' ') != std::string::npos) lines.push_back(l);
    at = nl + 1;
  }
  return lines;
}

// The ITEM box keeps 99 lines: phones give way first, then address lines, then keywords; and
// an item longer than the box shows is told.
void fitToItemBox(SourceItem& item, Fitter& f, std::vector<std::string>& notKept) {
  int dropped = 0;
  while (displayLines(item) > kItemLinesCapacity && (!item.phones.empty() || !item.lines.empty())) {
    if (item.phones.empty()) {
      notKept.push_back(lineKind(item.lines.back()) == LineKind::kOrganization ? "ORG" : "ADR");
      item.lines.pop_back();
    } else {
      notKept.push_back(propertyOf(item.phones.back()));
      item.phones.pop_back();
    }
    ++dropped;
  }
  while (displayLines(item) > kItemLinesCapacity && item.keywords.size() > 1) {
    item.keywords.pop_back();
    notKept.push_back("CATEGORIES");
    ++dropped;
  }
  if (dropped > 0)
    f.note(std::to_string(dropped) + " phones, lines or keywords left out: an item shows at most " +
           std::to_string(kItemLinesCapacity) + " lines");
  if (const int lines = displayLines(item); lines > kItemBoxLines)
    f.note(std::to_string(lines) + " lines: the ITEM box shows the first " +
           std::to_string(kItemBoxLines) + "; the rest are found by / and kept by dump and y");
}

bool fitContact(const Contact& c, const std::vector<std::string>& fallback, SourceItem& item,
                std::vector<std::string>& notes, std::vector<std::string>& notKept) {
  notes = c.notes;
  notKept = c.notKept;
  Fitter f(notes);
  item = SourceItem{};
  item.line = c.line;
  item.uid = c.uid;  // the card is the caller's to copy or to move
  item.name = itemNameOf(c, f);
  if (item.name.empty()) {
    f.note("no name (FN, N or ORG, or a name column), e-mail address or phone: left out");
    return false;
  }
  // A person's organisation is the line after the name; an organisation's name is the name.
  const bool person = !c.fullName.empty() || !c.structuredName.empty();
  if (person && !c.organization.empty()) {
    if (const std::string org = f.text(c.organization, "organisation");
        !org.empty() && org != item.name && org != readingName(item.name))
      item.lines.push_back(withLabel(org, kOrganizationWord));
  }
  if (!c.addresses.empty()) {
    fitAddress(c.addresses.front(), item, f);
    for (size_t i = 1; i < c.addresses.size(); ++i) notKept.push_back("ADR");
  }
  auto labelled = [&](const std::string& text, const char* what, std::string_view word) {
    if (const std::string v = f.text(text, what); !v.empty())
      item.phones.push_back(withLabel(v, word));
  };
  labelled(c.title, "title", kTitleWord);
  labelled(c.nickname, "nickname", kNicknameWord);
  fitReach(c, item, f, notKept);
  if (const std::vector<std::string> lines = noteLines(c.note); !lines.empty()) {
    labelled(lines.front(), "note", kNoteWord);
    if (lines.size() > 1) {
      notKept.push_back("NOTE");
      f.note("note: " + std::to_string(lines.size() - 1) + " more line" +
             (lines.size() > 2 ? "s" : "") + " not kept, an item keeps the first");
    }
  }
  for (const auto& k : c.categories) {
    const std::string keyword = keywordOf(k, f);
    if (!keyword.empty() &&
        std::find(item.keywords.begin(), item.keywords.end(), keyword) == item.keywords.end())
      item.keywords.push_back(keyword);
  }
  if (item.keywords.empty()) item.keywords = fallback;
  // What a line of the phone block is comes from its shape, not from the property that gave
  // it (a TEL of "ann@example.org" is an e-mail line to every reader of the item): each kind
  // goes where the import puts that kind, so that an export read back keeps the order.
  std::stable_sort(item.phones.begin(), item.phones.end(),
                   [](const std::string& a, const std::string& b) {
                     return phoneBlockPlace(lineKind(a)) < phoneBlockPlace(lineKind(b));
                   });
  keepOnceEach(item, f, notKept);
  fitToItemBox(item, f, notKept);
  // What a card gave beyond the item rides in the card kept beside it, which the exports give
  // back; what another format gave is gone.
  if (!notKept.empty())
    f.note((c.card.empty() || c.cardMade ? "not kept: " : "in its card, not in the item: ") +
           counted(notKept));
  return true;
}

// US items by ZIP, each state's together; a US item whose ZIP falls among another state's
// (so its state could not stay together) is filed under UNITED STATES instead.
void order(std::vector<SourceItem>& items, std::vector<std::vector<std::string>>& notes) {
  // Sorts indices rather than items, so `items` and `notes` keep matching positions until both are
  // rebuilt at the end.
  std::vector<size_t> us, foreign, none;
  for (size_t i = 0; i < items.size(); ++i)
    (items[i].isUs() ? us : items[i].isForeign() ? foreign : none).push_back(i);
  std::stable_sort(us.begin(), us.end(),
                   [&](size_t a, size_t b) { return items[a].zip < items[b].zip; });
  // A ZIP whose state differs from the one both its neighbours share is most likely the one
  // that is wrong, so it gives way before the others do.
  std::vector<size_t> stray;
  // Writing k + 1 < size keeps the loop from running on an empty list, and the first and last
  // items, having one neighbour, are never strays. With CT 06101, TX 07102, CT 08103, TX is
  // marked; otherwise TX would be kept and the second CT would have to give way.
  for (size_t k = 1; k + 1 < us.size(); ++k) {
    const std::string& before = items[us[k - 1]].state;
    if (before == items[us[k + 1]].state && before != items[us[k]].state) stray.push_back(us[k]);
  }
  std::vector<size_t> kept;
  std::set<std::string> states;
  for (size_t i : us) {
    SourceItem& it = items[i];
    const bool strays = std::find(stray.begin(), stray.end(), i) != stray.end();
    const SourceItem* last = kept.empty() ? nullptr : &items[kept.back()];
    const bool newState = !last || last->state != it.state;
    // A change of state clashes if that state's run has already ended, or if the ZIP shares its
    // first three digits with the last kept item: after NY 10001, NJ 10005 clashes on "100".
    // `last` is the last item kept, so one filed away does not interrupt a run.
    const bool clash = newState && (states.count(it.state) > 0 ||
                                    (last && last->zip.substr(0, 3) == it.zip.substr(0, 3)));
    if (!clash && !strays) {
      states.insert(it.state);
      kept.push_back(i);
      continue;
    }
    // Must happen before the foreign sort below, which needs the new country to place the item.
    // The checks above need the state and ZIP that this call clears.
    notes[i].push_back(fileUnderUnitedStates(it));
    foreign.push_back(i);
  }
  // Stable, so contacts of one country keep the order they came in, with items moved here from the
  // US group after those already filed under UNITED STATES.
  std::stable_sort(foreign.begin(), foreign.end(), [&](size_t a, size_t b) {
    return sortsBefore(items[a].country, items[b].country);
  });
  std::vector<SourceItem> sorted;
  std::vector<std::vector<std::string>> sortedNotes;
  // Every index is in exactly one group, so each item is moved once and its notes move with it. US
  // items come first, then countries, then those without a location.
  for (const auto* group : {&kept, &foreign, &none})
    for (size_t i : *group) {
      sorted.push_back(std::move(items[i]));
      sortedNotes.push_back(std::move(notes[i]));
    }
  items = std::move(sorted);
  notes = std::move(sortedNotes);
}

}  // namespace

// Writes the count even when it is 1, unlike counted(): "2 EMAIL, 1 PHOTO". Gives "" when
// everything was kept.
std::string notKeptSummary(const Imported& imported) {
  std::string out;
  for (const auto& [name, count] : imported.notKept)
    out += (out.empty() ? "" : ", ") + std::to_string(count) + " " + name;
  return out;
}

// Changes the item in place and returns the note for the caller to record. The note and the
// address line are built first, because the fields they quote are cleared afterwards.
std::string fileUnderUnitedStates(SourceItem& it) {
  std::string note = "ZIP " + it.zip + " lies among another state's ZIP codes, so " + it.state +
                     " cannot stay together: filed under UNITED STATES";
  it.lines.push_back(it.city + " " + it.state + " " + it.zip);
  it.city.clear();
  it.state.clear();
  it.zip.clear();
  it.country = "UNITED STATES";
  return note;
}

bool fitAlone(const Contact& contact, SourceItem& item) {
  std::vector<std::string> notes, notKept;
  if (!fitContact(contact, {}, item, notes, notKept)) return false;
  item.card = contact.card;
  return true;
}

std::string keywordFor(const std::string& category) {
  std::vector<std::string> notes;
  Fitter f(notes);
  return keywordOf(category, f);
}

ContactFitter::ContactFitter(const std::string& keyword) {
  std::vector<std::string> discard;
  Fitter f(discard);
  fallback_ = {keywordOf(keyword.empty() ? kDefaultKeyword : keyword, f)};
}

void ContactFitter::add(Contact&& c) {
  SourceItem item;
  std::vector<std::string> itemNotes, notKept;
  const bool kept = fitContact(c, fallback_, item, itemNotes, notKept);
  // The card goes into the item, and the rest of the contact goes now: a book's contacts
  // and its items are not held at once.
  item.card = std::move(c.card);
  const int line = c.line;
  c = Contact{};
  for (const auto& n : notKept) {
    auto at = std::find_if(result_.notKept.begin(), result_.notKept.end(),
                           [&](const auto& k) { return k.first == n; });
    if (at == result_.notKept.end())
      result_.notKept.emplace_back(n, 1);
    else
      ++at->second;
  }
  if (kept) {
    result_.items.push_back(std::move(item));
    notes_.push_back(std::move(itemNotes));
  } else {
    for (auto& n : itemNotes) result_.notes.push_back({line, "", std::move(n)});
  }
}

Imported ContactFitter::finish() {
  Imported result = std::move(result_);
  order(result.items, notes_);
  for (size_t i = 0; i < result.items.size(); ++i)
    for (auto& n : notes_[i])
      result.notes.push_back({result.items[i].line, result.items[i].name, std::move(n)});
  notes_.clear();
  std::stable_sort(result.notes.begin(), result.notes.end(),
                   [](const ImportNote& a, const ImportNote& b) { return a.line < b.line; });
  return result;
}

Imported fitContacts(std::vector<Contact> contacts, const std::string& keyword) {
  ContactFitter fitter(keyword);
  for (auto& c : contacts) fitter.add(std::move(c));
  return fitter.finish();
}

}  // namespace kvmr::tool

// CSV in and out. Reading goes through libcsv (quoting, doubled quotes and line breaks in
// fields are its business) and knows the columns address books name in their header rows;
// writing is RFC 4180 with one column per field, so a spreadsheet sorts and filters on each.

#include "tool/exchange/csv.hpp"

#include <csv.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <ostream>

#include "text/ascii.hpp"
#include "tool/edition/item_lines.hpp"
#include "tool/edition/reading_name.hpp"
#include "tool/exchange/abook_file.hpp"
#include "tool/exchange/contact.hpp"
#include "tool/exchange/item_contact.hpp"
#include "tool/exchange/postal_formats.hpp"
#include "tool/exchange/text_fit.hpp"
#include "tool/support/words.hpp"

namespace kvmr::tool {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string trimmed(std::string_view s) { return kvmr::trimmed(s, kWhiteSpace); }

bool contains(const std::string& s, std::string_view part) {
  return s.find(part) != std::string::npos;
}

// "Home Address 2", "address_1 - Street" -> "home address 2", "address 1 - street".
std::string normalHeader(std::string_view header) {
  std::string out;
  for (char c : lower(trimmed(header))) {
    if (c == '_') c = ' ';
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && (out.front() == '#' || out.front() == ' ')) out.erase(0, 1);
  return trimmed(out);
}

enum class Role {
  kIgnore,
  kFullName,
  kGiven,
  kMiddle,
  kFamily,
  kPrefix,
  kSuffix,
  kOrganization,
  kCategories,
  kKeywords,  // our own column: keywords separated by blanks
  kStreet,
  kLocality,
  kRegion,
  kPostalCode,
  kCountry,
  kPhone,
  kPhoneType,  // names the type of the phone of its group ("Phone 1 - Type")
  kEmail,
  kEmailType,
  kWeb,
  kWebType,
  kTitle,
  kNickname,
  kNote,
  kFormatted,   // an address written out whole ("Address 1 - Formatted")
  kDepartment,  // a unit of the organisation, kept beside it
  kSkip,        // a column that only repeats or labels what others hold
};

struct Column {
  Role role = Role::kIgnore;
  std::string group;      // the address or phone it belongs to: "home", "address 1", ...
  std::string phoneType;  // from the header itself: "Business Fax" -> "WORK FAX"
};

struct Named {
  const char* header;
  Role role;
};

const Named kWholeHeaders[] = {
    {"name", Role::kFullName},
    {"full name", Role::kFullName},
    {"display name", Role::kFullName},
    {"formatted name", Role::kFullName},
    {"first name", Role::kGiven},
    {"given name", Role::kGiven},
    {"middle name", Role::kMiddle},
    {"additional name", Role::kMiddle},
    {"last name", Role::kFamily},
    {"family name", Role::kFamily},
    {"surname", Role::kFamily},
    {"title", Role::kPrefix},
    {"name prefix", Role::kPrefix},
    {"suffix", Role::kSuffix},
    {"name suffix", Role::kSuffix},
    {"company", Role::kOrganization},
    {"organization", Role::kOrganization},
    {"organisation", Role::kOrganization},
    {"organization name", Role::kOrganization},
    {"organization 1 - name", Role::kOrganization},
    {"org", Role::kOrganization},
    {"categories", Role::kCategories},
    {"category", Role::kCategories},
    {"group membership", Role::kCategories},
    {"labels", Role::kCategories},
    {"groups", Role::kCategories},
    {"keywords", Role::kKeywords},
};

// The last words of an address column's header; what comes before them names its group.
const Named kAddressEndings[] = {
    {"street", Role::kStreet},          {"street 2", Role::kStreet},
    {"street 3", Role::kStreet},        {"address", Role::kStreet},
    {"address 2", Role::kStreet},       {"address2", Role::kStreet},
    {"address line 1", Role::kStreet},  {"address line 2", Role::kStreet},
    {"address line 3", Role::kStreet},  {"extended address", Role::kStreet},
    {"po box", Role::kStreet},          {"line 1", Role::kStreet},
    {"line 2", Role::kStreet},          {"line 3", Role::kStreet},
    {"line 4", Role::kStreet},          {"line 5", Role::kStreet},
    {"line 6", Role::kStreet},          {"line 7", Role::kStreet},
    {"line 8", Role::kStreet},          {"line 9", Role::kStreet},
    {"city", Role::kLocality},          {"locality", Role::kLocality},
    {"town", Role::kLocality},          {"state", Role::kRegion},
    {"region", Role::kRegion},          {"province", Role::kRegion},
    {"state/province", Role::kRegion},  {"zip", Role::kPostalCode},
    {"zipcode", Role::kPostalCode},     {"zip code", Role::kPostalCode},
    {"postal code", Role::kPostalCode}, {"postcode", Role::kPostalCode},
    {"country", Role::kCountry},        {"country/region", Role::kCountry},
};

std::string groupBefore(const std::string& header, size_t endingLength) {
  std::string g = header.substr(0, header.size() - endingLength);
  while (!g.empty() && (g.back() == ' ' || g.back() == '-')) g.pop_back();
  return g;
}

// An e-mail's or web address's column and the one with its type share a group: "e-mail 2
// address" and "e-mail 2 type", "website 1 - value" and "website 1 - type".
Column online(const std::string& header, Role value, Role type) {
  Column c;
  for (const char* ending : {" - type", " - label", " type"})
    if (header.ends_with(ending)) {
      c.role = type;
      c.group = header.substr(0, header.size() - std::string_view(ending).size());
      return c;
    }
  c.role = value;
  c.group = header;
  for (const char* ending : {" - value", " address"})
    if (c.group.ends_with(ending)) c.group.resize(c.group.size() - std::string_view(ending).size());
  return c;
}

Column classify(const std::string& header) {
  Column c;
  // What only labels or repeats another column: an address's kind (an item holds one
  // address), Outlook's e-mail display name, our own item number.
  if ((contains(header, "display name") && contains(header, "mail")) || header == "number" ||
      (header.starts_with("address") &&
       (header.ends_with(" - label") || header.ends_with(" - type")))) {
    c.role = Role::kSkip;
    return c;
  }
  if (header == "department" || header.ends_with("organization department") ||
      header.ends_with(" - department")) {
    c.role = Role::kDepartment;
    return c;
  }
  if (contains(header, "mail")) return online(header, Role::kEmail, Role::kEmailType);
  if (contains(header, "web") || header == "url" || contains(header, "homepage"))
    return online(header, Role::kWeb, Role::kWebType);
  if (header == "job title" || header == "organization title" || header.ends_with(" - title")) {
    c.role = Role::kTitle;
    return c;
  }
  if (header == "nickname" || header == "nick") {
    c.role = Role::kNickname;
    return c;
  }
  if (header == "notes" || header == "note") {
    c.role = Role::kNote;
    return c;
  }
  if (header.ends_with("formatted")) {
    c.role = Role::kFormatted;
    c.group = groupBefore(header, std::string_view("formatted").size());
    return c;
  }
  for (const auto& n : kWholeHeaders)
    if (header == n.header) {
      c.role = n.role;
      return c;
    }
  // The longest ending that fits: "extended address" before "address".
  const Named* best = nullptr;
  for (const auto& n : kAddressEndings) {
    const std::string_view ending = n.header;
    const bool ends =
        header.ends_with(ending) &&
        (header.size() == ending.size() || header[header.size() - ending.size() - 1] == ' ');
    if (ends && (!best || ending.size() > std::string_view(best->header).size())) best = &n;
  }
  if (best) {
    c.role = best->role;
    c.group = groupBefore(header, std::string_view(best->header).size());
    return c;
  }
  // Phones: "Business Phone 2", "Mobile Number", "workphone", "Phone 1 - Value"; a name's
  // reading ("Phonetic First Name") is no phone.
  if (contains(header, "phonetic")) return c;
  const bool phone = contains(header, "phone") || contains(header, "mobile") ||
                     contains(header, "fax") || contains(header, "pager") ||
                     contains(header, "tel");
  if (!phone) return c;
  if (header.size() > 7 && (header.ends_with(" - type") || header.ends_with(" - label"))) {
    c.role = Role::kPhoneType;
    c.group = header.substr(0, header.rfind(" - "));
    return c;
  }
  c.role = Role::kPhone;
  if (header.ends_with(" - value")) c.group = header.substr(0, header.rfind(" - "));
  const std::pair<const char*, const char*> words[] = {
      {"business", "WORK"}, {"work", "WORK"},   {"company", "WORK"}, {"home", "HOME"},
      {"mobile", "CELL"},   {"cell", "CELL"},   {"fax", "FAX"},      {"pager", "PAGER"},
      {"car", "CAR"},       {"other", "OTHER"},
  };
  for (const auto& [word, type] : words)
    if (contains(header, word) && !contains(c.phoneType, type))
      c.phoneType += (c.phoneType.empty() ? "" : " ") + std::string(type);
  return c;
}

// Values that address books put several of in one field: Google's " ::: ", then ';' and ','.
std::vector<std::string> several(const std::string& field) {
  std::vector<std::string> out{field};
  for (const char* sep : {" ::: ", ";", ","}) {
    std::vector<std::string> next;
    for (const auto& part : out) {
      size_t at = 0;
      for (;;) {
        const size_t hit = part.find(sep, at);
        next.push_back(trimmed(part.substr(at, hit == std::string::npos ? hit : hit - at)));
        if (hit == std::string::npos) break;
        at = hit + std::string_view(sep).size();
      }
    }
    out = std::move(next);
  }
  std::erase_if(out, [](const std::string& s) { return s.empty(); });
  return out;
}

// Google's " ::: " between the values of several addresses, each in its place: the second
// street goes with the second city, so an empty value keeps its place too.
std::vector<std::string> valuesInPlace(const std::string& field) {
  std::vector<std::string> out;
  for (size_t at = 0;;) {
    const size_t hit = field.find(":::", at);
    out.push_back(trimmed(field.substr(at, hit == std::string::npos ? hit : hit - at)));
    if (hit == std::string::npos) return out;
    at = hit + 3;
  }
}

std::vector<std::string> linesOf(const std::string& field) {
  std::vector<std::string> out;
  size_t at = 0;
  for (;;) {
    const size_t nl = field.find('\n', at);
    if (std::string l = trimmed(field.substr(at, nl == std::string::npos ? nl : nl - at));
        !l.empty())
      out.push_back(l);
    if (nl == std::string::npos) return out;
    at = nl + 1;
  }
}

struct Rows {
  std::vector<std::vector<std::string>> rows;
  std::vector<int> lines;  // the line each row begins on
  std::vector<std::string> current;
  int line = 1;
  bool rowStarted = false;
};

void onField(void* s, size_t length, void* data) {
  auto* r = static_cast<Rows*>(data);
  if (!r->rowStarted) {
    r->rowStarted = true;
    r->lines.push_back(r->line);
  }
  r->current.emplace_back(s ? static_cast<const char*>(s) : "", s ? length : 0);
}

void onRow(int, void* data) {
  auto* r = static_cast<Rows*>(data);
  if (!r->rowStarted) r->lines.push_back(r->line);
  r->rows.push_back(std::move(r->current));
  r->current.clear();
  r->rowStarted = false;
}

// The separator the header row uses most outside quotes: Outlook writes ';' where the
// decimal comma is at home, some tools write tabs.
unsigned char separatorOf(std::string_view text) {
  int counts[3] = {0, 0, 0};
  const char seps[3] = {',', ';', '\t'};
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == '\n' || c == '\r')) break;
    for (int i = 0; i < 3; ++i)
      if (!quoted && c == seps[i]) ++counts[i];
  }
  const int best = static_cast<int>(std::max_element(counts, counts + 3) - counts);
  return static_cast<unsigned char>(seps[best]);
}

// The file is abook's own CSV: no header, and every row its five columns.
bool isAbookCsv(const std::vector<std::vector<std::string>>& rows) {
  return std::all_of(rows.begin(), rows.end(),
                     [](const std::vector<std::string>& row) { return row.size() == 5; });
}

std::vector<std::string> splitAt(const std::string& text, std::string_view separator) {
  std::vector<std::string> out;
  for (size_t at = 0;;) {
    const size_t hit = text.find(separator, at);
    if (std::string part = trimmed(text.substr(at, hit == std::string::npos ? hit : hit - at));
        !part.empty())
      out.push_back(part);
    if (hit == std::string::npos) return out;
    at = hit + separator.size();
  }
}

// The type column of a group, in capitals without Google's '*'; the kinds of address that
// say nothing (Outlook's SMTP) left out.
std::string typeOf(const std::map<std::string, std::string>& types, const std::string& group) {
  const auto t = types.find(group);
  if (t == types.end()) return "";
  std::string type;
  for (char ch : t->second)
    if (ch != '*') type += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  type = trimmed(type);
  if (type == "SMTP" || type == "EX" || type == "INTERNET") return "";
  return type;
}

// A spreadsheet takes a cell that begins with one of these as a formula (OWASP's list).
bool formulaStart(char c) {
  return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

// Whether a cell is written with a leading ' so that no spreadsheet runs it: when it begins
// with a formula character, after any apostrophes (so that a value that begins with ' and
// one is told apart from a marked one, and reading takes away exactly the mark).
bool needsMark(std::string_view v) {
  const size_t first = v.find_first_not_of('\'');
  return first != std::string_view::npos && formulaStart(v[first]);
}

// The line of the quote left open at the end of `text`, as a reader that pairs quotes sees
// it; 1 when there is none to be found.
int unclosedQuoteLine(std::string_view text) {
  int line = 1, opened = 1;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      if (quoted) opened = line;
    }
    if (c == '\n') ++line;
  }
  return opened;
}

std::string field(const std::vector<std::string>& row, size_t i) {
  if (i >= row.size()) return std::string();
  std::string_view v = row[i];
  if (!v.empty() && v.front() == '\'' && needsMark(v.substr(1))) v.remove_prefix(1);
  return trimmed(v);
}

// ---- writing ----

std::string csvField(const std::string& value) {
  const std::string s = needsMark(value) ? "'" + value : value;
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

namespace {

// ---- reading: rows ----

// The file's rows as libcsv reads them, each with the line it begins on; false, with a note
// that says why, when the file is no CSV it can read to the end.
bool readRows(const std::string& text, Rows& r, std::vector<std::string>& notes) {
  csv_parser parser;
  if (csv_init(&parser, 0) != 0) {
    notes.push_back("the CSV reader could not start");
    return false;
  }
  std::unique_ptr<csv_parser, void (*)(csv_parser*)> freed(&parser, csv_free);
  csv_set_delim(&parser, separatorOf(text));
  // Fed line by line so each row knows the line it begins on.
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    if (csv_parse(&parser, text.data() + at, end - at, onField, onRow, &r) != end - at) {
      notes.push_back(std::string("line ") + std::to_string(r.line) + ": " +
                      csv_strerror(csv_error(&parser)));
      return false;
    }
    ++r.line;
    at = end;
  }
  // A quote that is never closed takes every later row into one field. Strict only for the
  // end: a stray quote inside a field is read as the character it is, as it always was.
  csv_set_opts(&parser, CSV_STRICT | CSV_STRICT_FINI);
  if (csv_fini(&parser, onField, onRow, &r) != 0) {
    notes.push_back("line " + std::to_string(unclosedQuoteLine(text)) +
                    ": a quoted field begins there and is never closed (its quote runs "
                    "to the end of the file); no contact read");
    return false;
  }
  if (r.rows.empty()) {
    notes.push_back("the file holds no rows");
    return false;
  }
  return true;
}

// ---- reading: the header, or abook's layout ----

// What each column of the file holds, and where the contacts begin.
struct Layout {
  std::vector<std::string> headers;
  std::vector<Column> columns;
  std::vector<std::string> groups;  // the address groups, in the order their first column comes
  size_t firstRow = 1;
  bool abook = false;  // abook's own five columns, which write a note's line breaks as \n
  bool own = false;    // our own export, whose name column is the name as the edition files it
};

const char* const kNoFormatRead =
    "no format this program reads: no vCard (no BEGIN:VCARD line), no abook address book "
    "(no [format] or [0] section first), no mutt alias file (no alias line first), and as "
    "CSV the first row names no column this program knows; a header row is needed, naming "
    "columns such as name, first name, last name, company, street, city, state, zip, "
    "country, phone, e-mail, web page, categories (as Google, Outlook and Thunderbird "
    "write them, or dump --format csv), or abook's own five columns without a header "
    "(name, e-mail, phone, notes, nickname)";

// The first row as a header, or abook's columns by position when the file is abook's own;
// false, with the note, when neither reads.
bool layoutOf(const std::vector<std::vector<std::string>>& rows, Layout& layout,
              std::vector<std::string>& notes) {
  layout.headers = rows.front();
  bool known = false;
  for (const auto& h : layout.headers) {
    layout.columns.push_back(classify(normalHeader(h)));
    known = known || layout.columns.back().role != Role::kIgnore;
  }
  const std::vector<Column>& columns = layout.columns;
  // A header names a column a name comes from and holds no e-mail address; abook's first
  // contact may hold words a header uses ("k.weber@gmail.com" says web and mail) but is no
  // header for all that.
  const bool namesAName = std::any_of(columns.begin(), columns.end(), [](const Column& c) {
    return c.role == Role::kFullName || c.role == Role::kGiven || c.role == Role::kFamily ||
           c.role == Role::kOrganization;
  });
  const bool allHeaders = std::all_of(columns.begin(), columns.end(),
                                      [](const Column& c) { return c.role != Role::kIgnore; });
  const bool holdsAnAddress =
      std::any_of(layout.headers.begin(), layout.headers.end(),
                  [](const std::string& h) { return h.find('@') != std::string::npos; });
  if ((!known || holdsAnAddress || (!namesAName && !allHeaders)) && isAbookCsv(rows)) {
    // abook's own export has no header: its columns by position.
    layout.headers = {"name", "email", "phone", "notes", "nick"};
    layout.columns.clear();
    for (const auto& h : layout.headers) layout.columns.push_back(classify(h));
    layout.firstRow = 0;
    layout.abook = true;
  } else if (!known) {
    notes.push_back(kNoFormatRead);
    return false;
  }
  layout.own = normalHeader(layout.headers.front()) == "number" &&
               std::any_of(columns.begin(), columns.end(),
                           [](const Column& c) { return c.role == Role::kKeywords; });
  for (const auto& c : layout.columns)
    if (c.role >= Role::kStreet && c.role <= Role::kCountry &&
        std::find(layout.groups.begin(), layout.groups.end(), c.group) == layout.groups.end())
      layout.groups.push_back(c.group);
  return true;
}

// ---- reading: columns to roles ----

// What one row's cells gave, before it is one contact: the name's parts, each group's
// addresses (as many as Google lists in its cells), the labels written out whole, and the
// kinds the type columns name.
struct RowParts {
  Contact c;
  std::string given, middle, family, prefix, suffix, department;
  std::map<std::string, std::vector<Contact::Address>> addresses;
  std::map<std::string, std::vector<std::string>> formatted;
  std::map<std::string, std::string> phoneTypes, emailTypes, webTypes;
};

// A field an item holds once: the first of several values, the others told.
std::string firstValue(const std::string& v, const std::string& header, Contact& c) {
  const std::vector<std::string> values = splitAt(v, " ::: ");
  for (size_t k = 1; k < values.size(); ++k) {
    c.notKept.push_back(trimmed(header));
    c.notes.push_back(trimmed(header) + " " + quotedValue(values[k]) +
                      " not kept: an item keeps the first");
  }
  return values.empty() ? v : values.front();
}

// A cell of the name, the organisation or a text the item holds once; false for the others.
bool takeNameCell(Role role, const std::string& v, const std::string& header, RowParts& p) {
  Contact& c = p.c;
  switch (role) {
    case Role::kFullName:
      c.fullName = v;
      return true;
    case Role::kGiven:
      p.given = v;
      return true;
    case Role::kMiddle:
      p.middle = v;
      return true;
    case Role::kFamily:
      p.family = v;
      return true;
    case Role::kPrefix:
      p.prefix = v;
      return true;
    case Role::kSuffix:
      p.suffix = v;
      return true;
    case Role::kOrganization:
      c.organization = firstValue(v, header, c);
      return true;
    case Role::kDepartment:
      p.department = firstValue(v, header, c);
      return true;
    case Role::kTitle:
      c.title = firstValue(v, header, c);
      return true;
    case Role::kNickname:
      c.nickname = firstValue(v, header, c);
      return true;
    default:
      return false;
  }
}

// A cell of an address: each of several values to its own address of the group.
bool takeAddressCell(const Column& col, const std::string& v, RowParts& p) {
  if (col.role == Role::kFormatted) {
    p.formatted[col.group] = valuesInPlace(v);
    return true;
  }
  if (col.role < Role::kStreet || col.role > Role::kCountry) return false;
  const std::vector<std::string> values = valuesInPlace(v);
  std::vector<Contact::Address>& group = p.addresses[col.group];
  if (group.size() < values.size()) group.resize(values.size());
  for (size_t k = 0; k < values.size(); ++k) {
    if (values[k].empty()) continue;
    Contact::Address& a = group[k];
    switch (col.role) {
      case Role::kStreet:
        for (const auto& l : linesOf(values[k])) a.lines.push_back(l);
        break;
      case Role::kLocality:
        a.locality = values[k];
        break;
      case Role::kRegion:
        a.region = values[k];
        break;
      case Role::kPostalCode:
        a.postalCode = values[k];
        break;
      default:
        a.country = values[k];
        break;
    }
  }
  return true;
}

// A phone's kind: its group's type column where it names one, else what its header says.
std::string phoneTypeOf(const Column& col, const RowParts& p) {
  const auto t = p.phoneTypes.find(col.group);
  if (t == p.phoneTypes.end() || t->second.empty()) return col.phoneType;
  std::string type;
  for (char ch : t->second)
    if (ch != '*') type += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  type = trimmed(type);
  return type == "MOBILE" ? "CELL" : type;
}

// A cell of a phone, an e-mail or a web address; false for the others.
bool takeReachCell(const Column& col, const std::string& v, RowParts& p) {
  Contact& c = p.c;
  switch (col.role) {
    case Role::kPhone:
      // Google lists several in one field; a phone may hold any other sign.
      for (const auto& number : splitAt(v, " ::: "))
        c.phones.push_back({number, phoneTypeOf(col, p)});
      return true;
    case Role::kEmail:
      for (const auto& address : several(v))
        c.emails.push_back({address, typeOf(p.emailTypes, col.group)});
      return true;
    case Role::kWeb:
      for (const auto& url : splitAt(v, " ::: "))
        c.webs.push_back({url, typeOf(p.webTypes, col.group)});
      return true;
    default:
      return false;
  }
}

// A cell of what is left: categories, keywords, the note, and the columns no role reads.
void takeOtherCell(const Column& col, const std::string& v, const std::string& header, bool abook,
                   Contact& c) {
  switch (col.role) {
    case Role::kCategories:
      for (const auto& k : several(v))
        if (k.rfind("* ", 0) != 0) c.categories.push_back(k);  // Google's own groups
      break;
    case Role::kKeywords:  // a keyword may hold ',' or ';': only blanks separate them
      for (size_t from = 0; from < v.size();) {
        const size_t blank = std::min(v.find(' ', from), v.size());
        if (blank > from) c.categories.push_back(v.substr(from, blank - from));
        from = blank + 1;
      }
      break;
    case Role::kNote:
      c.note = abook ? abookLineBreaks(v) : v;
      break;
    case Role::kIgnore:
      // Outlook writes 0/0/00 for a birthday it has not got.
      if (v != "0/0/00") c.notKept.push_back(trimmed(header));
      break;
    default:  // a type column, read with its group; a column that only labels another
      break;
  }
}

// The row's cells, each to what its column holds.
RowParts partsOf(const Layout& layout, const std::vector<std::string>& row) {
  const std::vector<Column>& columns = layout.columns;
  RowParts p;
  for (size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].role == Role::kPhoneType) p.phoneTypes[columns[i].group] = field(row, i);
    if (columns[i].role == Role::kEmailType) p.emailTypes[columns[i].group] = field(row, i);
    if (columns[i].role == Role::kWebType) p.webTypes[columns[i].group] = field(row, i);
  }
  for (size_t i = 0; i < columns.size() && i < row.size(); ++i) {
    const std::string v = field(row, i);
    if (v.empty()) continue;
    if (!takeNameCell(columns[i].role, v, layout.headers[i], p) &&
        !takeAddressCell(columns[i], v, p) && !takeReachCell(columns[i], v, p))
      takeOtherCell(columns[i], v, layout.headers[i], layout.abook, p.c);
  }
  // A cell past the header's last column has no name to be read by.
  for (size_t i = columns.size(); i < row.size(); ++i)
    if (const std::string v = field(row, i); !v.empty()) {
      const std::string column = "column " + std::to_string(i + 1);
      p.c.notKept.push_back(column);
      p.c.notes.push_back(column + " has no header (the header row has " +
                          std::to_string(columns.size()) + " columns): " + quotedValue(v) +
                          " not kept");
    }
  return p;
}

// ---- reading: contacts ----

// The row's parts as one contact: the name joined, the department beside the organisation,
// the addresses in the order of their groups.
Contact contactOf(const Layout& layout, RowParts&& p) {
  Contact c = std::move(p.c);
  if (layout.own && !c.fullName.empty()) {  // SMITH/JOHN, read as JOHN SMITH
    c.sortName = c.fullName;
    c.fullName = readingName(c.sortName);
  }
  c.structuredName = joinedWords({p.prefix, p.given, p.middle, p.family, p.suffix});
  c.nameParts = {p.family, p.given, p.middle, p.prefix, p.suffix};
  if (!p.department.empty())
    c.organization = c.organization.empty() ? p.department : c.organization + ", " + p.department;
  // A label written out whole stands for an address whose parts are not given.
  std::vector<std::string> groups = layout.groups;
  for (const auto& [g, labels] : p.formatted) {
    std::vector<Contact::Address>& group = p.addresses[g];
    if (group.size() < labels.size()) group.resize(labels.size());
    for (size_t k = 0; k < labels.size(); ++k)
      if (group[k].empty() && !labels[k].empty()) group[k] = addressFromLabel(labels[k]);
    if (std::find(groups.begin(), groups.end(), g) == groups.end()) groups.push_back(g);
  }
  for (const auto& g : groups)
    if (auto a = p.addresses.find(g); a != p.addresses.end())
      for (const auto& address : a->second)
        if (!address.empty()) c.addresses.push_back(address);
  return c;
}

}  // namespace

ContactFile readCsvContacts(std::string_view bytes) {
  ContactFile file;
  bool guessed = false;
  const std::string text = decodeCharset(bytes, "", guessed);
  if (guessed) file.notes.push_back("the file is not UTF-8; read as Windows-1252");
  Rows r;
  Layout layout;
  if (!readRows(text, r, file.notes) || !layoutOf(r.rows, layout, file.notes)) return file;
  for (size_t n = layout.firstRow; n < r.rows.size(); ++n) {
    const auto& row = r.rows[n];
    if (std::all_of(row.begin(), row.end(),
                    [](const std::string& f) { return trimmed(f).empty(); }))
      continue;
    Contact c = contactOf(layout, partsOf(layout, row));
    c.line = r.lines[n];
    file.contacts.push_back(std::move(c));
  }
  return file;
}

namespace {

// The header is the same whatever the items hold, so that a script reads every dump by the
// same columns: this many of each kind, and what does not fit goes into the last of its
// kind, as the address books that write several values in one cell write them.
constexpr size_t kLineColumns = 4, kPhoneColumns = 4, kEmailColumns = 3, kWebColumns = 2;
constexpr std::string_view kSeveral = " ::: ";

// `texts` in `count` cells: the last one takes the rest, joined by `join`.
std::vector<std::string> fitted(const std::vector<std::string>& texts, size_t count,
                                std::string_view join) {
  std::vector<std::string> cells(count);
  for (size_t i = 0; i < texts.size(); ++i) {
    std::string& c = cells[std::min(i, count - 1)];
    c += (c.empty() ? "" : std::string(join)) + texts[i];
  }
  return cells;
}

}  // namespace

void ItemsCsvWriter::header(std::ostream& out) const {
  out << "number,name,organization";
  for (size_t i = 1; i <= kLineColumns; ++i) out << ",line " << i;
  out << ",city,state,zip,country";
  for (size_t i = 1; i <= kPhoneColumns; ++i) out << ",phone " << i;
  for (size_t i = 1; i <= kEmailColumns; ++i) out << ",email " << i << ",email " << i << " type";
  for (size_t i = 1; i <= kWebColumns; ++i) out << ",web " << i << ",web " << i << " type";
  out << ",job title,nickname,note,keywords\r\n";
}

void ItemsCsvWriter::row(const ItemContact& c, int number, std::ostream& out) const {
  auto cell = [&](const std::string& text) { out << ',' << csvField(text); };
  auto cells = [&](const std::vector<std::string>& texts) {
    for (const auto& t : texts) cell(t);
  };
  // An e-mail or web address and its kind; those past the last pair share it.
  auto pairs = [&](const std::vector<const ItemContact::Entry*>& entries, size_t count) {
    std::vector<std::string> values, labels;
    for (const auto* e : entries) values.push_back(e->value);
    for (size_t i = 0; i < entries.size() && i < count; ++i) labels.push_back(entries[i]->label);
    labels.resize(count);
    const std::vector<std::string> fit = fitted(values, count, kSeveral);
    for (size_t i = 0; i < count; ++i) {
      cell(fit[i]);
      cell(labels[i]);
    }
  };
  std::vector<std::string> phones;
  for (const auto* p : c.entries(LineKind::kPhone)) phones.push_back(withLabel(p->value, p->label));
  out << number;
  cells({c.name, c.organization()});
  // Street lines past the columns stay lines of the last one's cell.
  cells(fitted(c.street, kLineColumns, "\n"));
  cells({c.where.locality, c.where.region, c.where.postalCode, c.country});
  cells(fitted(phones, kPhoneColumns, kSeveral));
  pairs(c.entries(LineKind::kEmail), kEmailColumns);
  pairs(c.entries(LineKind::kWeb), kWebColumns);
  std::string keywords;
  for (const auto& k : c.keywords) keywords += (keywords.empty() ? "" : " ") + k;
  cells({c.last(LineKind::kTitle), c.last(LineKind::kNickname), c.last(LineKind::kNote), keywords});
  out << "\r\n";
}

void writeItemsCsv(const std::vector<SourceItem>& items, std::ostream& out,
                   const std::vector<int>& numbers) {
  ItemsCsvWriter writer;
  writer.header(out);
  for (size_t n = 0; n < items.size(); ++n)
    writer.row(itemContact(items[n]), n < numbers.size() ? numbers[n] : static_cast<int>(n) + 1,
               out);
}

}  // namespace kvmr::tool

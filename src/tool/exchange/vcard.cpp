// vCard in and out. Reading takes what address books write, versions 2.1 to 4.0, and is
// lenient where they are careless (no VERSION, bare 2.1 parameters, unescaped commas);
// writing is vCard 4.0, or 3.0 for address books that read nothing newer.
//
// No library: Debian's vCard libraries either read only one version strictly (belcard, which
// also needs its grammar files at run time) or are unmaintained and stop at 2.1 (vformat,
// libvc), and the part of the format an address needs is small.

#include "tool/exchange/vcard.hpp"

#include <algorithm>
#include <cctype>
#include <ostream>

#include "text/ascii.hpp"
#include "text/cp437.hpp"
#include "tool/edition/item_lines.hpp"
#include "tool/edition/reading_name.hpp"
#include "tool/exchange/contact.hpp"
#include "tool/exchange/item_contact.hpp"
#include "tool/exchange/kept_card.hpp"
#include "tool/exchange/postal_formats.hpp"
#include "tool/exchange/text_fit.hpp"
#include "tool/exchange/vcard_syntax.hpp"

namespace kvmr::tool {

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && upper(s.substr(0, prefix.size())) == upper(prefix);
}

// Where the name and parameters end: the first ':' outside a quoted parameter value.
size_t valueStart(std::string_view line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ':' && !quoted) return i;
  }
  return std::string_view::npos;
}

static bool quotedPrintable(std::string_view head) {
  return upper(head).find("QUOTED-PRINTABLE") != std::string::npos;
}

// Physical lines joined into logical ones: folding (a line that begins with a blank or a
// tab continues the one before) and the soft line breaks of quoted-printable values.
std::vector<std::pair<int, std::string>> unfold(std::string_view bytes) {
  std::vector<std::pair<int, std::string>> out;
  unfold(bytes, [&](int number, const std::string& logical) { out.emplace_back(number, logical); });
  return out;
}

void unfold(std::string_view bytes, const std::function<void(int, const std::string&)>& each) {
  // A logical line is whole once the next one begins; only the one being joined is held.
  std::string logical;
  int first = 0, number = 0;
  bool softBreak = false;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view raw = bytes.substr(at, end - at);
    at = end + 1;
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    if (softBreak && first > 0) {
      logical.pop_back();  // the '=' that broke the line
      logical += raw;
    } else if (!raw.empty() && (raw[0] == ' ' || raw[0] == '\t') && first > 0) {
      logical += raw.substr(1);
    } else if (!trimmed(raw).empty()) {
      if (first > 0) each(first, logical);
      logical.assign(raw);
      first = number;
    } else {
      continue;
    }
    const size_t colon = valueStart(logical);
    softBreak = colon != std::string::npos && quotedPrintable(logical.substr(0, colon)) &&
                logical.size() > colon + 1 && logical.back() == '=';
  }
  if (first > 0) each(first, logical);
}

// Parts of `s` between the separators outside double quotes; the quotes are kept when
// `keepQuotes` says so (the parameters, whose values are split again).
std::vector<std::string> splitUnquoted(std::string_view s, char separator, bool keepQuotes) {
  std::vector<std::string> parts;
  std::string part;
  bool quoted = false;
  for (char c : s) {
    if (c == '"') {
      quoted = !quoted;
      if (keepQuotes) part += c;
      continue;
    }
    if (c == separator && !quoted) {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  return parts;
}

bool parseContentLine(int number, const std::string& logical, ContentLine& line) {
  const size_t colon = valueStart(logical);
  if (colon == std::string::npos) return false;
  line = ContentLine{};
  line.line = number;
  line.value = logical.substr(colon + 1);
  std::vector<std::string> head =
      splitUnquoted(std::string_view(logical).substr(0, colon), ';', true);
  std::string name = trimmed(head.front());
  if (const size_t dot = name.rfind('.'); dot != std::string::npos) {
    line.group = upper(name.substr(0, dot));
    name.erase(0, dot + 1);
  }
  line.name = upper(name);
  for (size_t i = 1; i < head.size(); ++i) {
    Parameter p;
    const size_t eq = head[i].find('=');
    const std::string values = eq == std::string::npos ? head[i] : head[i].substr(eq + 1);
    if (eq != std::string::npos) p.name = upper(trimmed(head[i].substr(0, eq)));
    for (const auto& v : splitUnquoted(values, ',')) {
      // A quoted TYPE list is a list all the same: TYPE="voice,home" is voice and home.
      if (p.name == "TYPE")
        for (const auto& word : splitUnquoted(v, ',')) p.values.push_back(trimmed(word));
      else
        p.values.push_back(trimmed(v));
    }
    line.parameters.push_back(std::move(p));
  }
  return !line.name.empty();
}

static int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool opensCard(const ContentLine& l) {
  return l.name == "BEGIN" && upper(trimmed(l.value)) == "VCARD";
}
bool closesCard(const ContentLine& l) {
  return l.name == "END" && upper(trimmed(l.value)) == "VCARD";
}

std::string decodeQuotedPrintable(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '=' && i + 2 < s.size() && hexDigit(s[i + 1]) >= 0 && hexDigit(s[i + 2]) >= 0) {
      out += static_cast<char>(hexDigit(s[i + 1]) * 16 + hexDigit(s[i + 2]));
      i += 2;
    } else if (s[i] == '=' && i + 1 == s.size()) {
      // a soft break at the very end: nothing follows
    } else {
      out += s[i];
    }
  }
  return out;
}

// A value's components: split at unescaped `separator`, escapes kept for the next split.
std::vector<std::string> splitEscaped(std::string_view s, char separator) {
  // A run up to the next escape or separator is taken whole: values are long, escapes few.
  std::vector<std::string> parts(1);
  const char stops[] = {'\\', separator};
  for (size_t at = 0; at < s.size();) {
    const size_t stop = s.find_first_of(std::string_view(stops, 2), at);
    if (stop == std::string_view::npos) {
      parts.back() += s.substr(at);
      break;
    }
    parts.back() += s.substr(at, stop - at);
    if (s[stop] == '\\' && stop + 1 < s.size()) {
      parts.back() += s.substr(stop, 2);
      at = stop + 2;
    } else if (s[stop] == separator) {
      parts.emplace_back();
      at = stop + 1;
    } else {  // a '\\' that ends the value is itself
      parts.back() += s[stop];
      at = stop + 1;
    }
  }
  return parts;
}

std::string unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t at = 0;;) {
    const size_t slash = s.find('\\', at);
    if (slash == std::string_view::npos || slash + 1 >= s.size()) {
      out += s.substr(at);
      return out;
    }
    out += s.substr(at, slash - at);
    const char next = s[slash + 1];
    out += next == 'n' || next == 'N' ? '\n' : next;
    at = slash + 2;
  }
}

namespace {

// Text lines of one component: its values (comma-separated from 3.0 on) and the lines
// inside each.
void addLines(std::string_view component, bool commasSeparate, std::vector<std::string>& out) {
  for (const auto& value : commasSeparate ? splitEscaped(component, ',')
                                          : std::vector<std::string>{std::string(component)}) {
    std::string text = unescape(value);
    size_t start = 0;
    for (;;) {
      const size_t nl = text.find('\n', start);
      const std::string piece =
          trimmed(text.substr(start, nl == std::string::npos ? nl : nl - start));
      if (!piece.empty()) out.push_back(piece);
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
  }
}

// TEL types that name a kind of phone; VOICE, PREF and the like say nothing an item shows.
const char* const kPhoneTypes[] = {"WORK",  "HOME", "CELL",      "FAX", "PAGER", "CAR",   "ISDN",
                                   "VIDEO", "TEXT", "TEXTPHONE", "MSG", "BBS",   "MODEM", "MAIN"};
// EMAIL and URL types worth a label: where the address is used.
const char* const kPlaceTypes[] = {"WORK", "HOME", "OTHER"};

// The words of a parameter list that are in `known`, upper case, in the order given.
std::string typeWords(const ContentLine& l, const char* const* known, size_t count) {
  std::string words;
  for (const auto& p : l.parameters)
    if (p.name == "TYPE" || p.name.empty())
      for (const auto& v : p.values)
        if (const std::string u = upper(v);
            std::find(known, known + count, u) != known + count &&
            (" " + words + " ").find(" " + u + " ") == std::string::npos)
          words += (words.empty() ? "" : " ") + u;
  return words;
}

// An X-ABLabel as words: Apple's "_$!<HomeFAX>!$_" becomes "HOME FAX", its "Mobile" CELL.
std::string labelWordsOf(const std::string& label) {
  std::string text = label;
  if (text.starts_with("_$!<") && text.ends_with(">!$_")) {
    text = text.substr(4, text.size() - 8);
    std::string words;
    for (size_t i = 0; i < text.size(); ++i) {
      const bool capital = std::isupper(static_cast<unsigned char>(text[i])) != 0;
      const bool afterSmall = i > 0 && std::islower(static_cast<unsigned char>(text[i - 1])) != 0;
      if (capital && afterSmall) words += ' ';
      words += text[i];
    }
    text = upper(words);
    if (text == "MOBILE" || text == "IPHONE") text = "CELL";
  }
  return trimmed(text);
}

// A property's TYPE words and its group's label as one label: the label, after the TYPE
// words it does not already say (TYPE=home with the label Studio is HOME STUDIO; TYPE=cell
// with Mobile is MOBILE).
std::string withLabelOf(const std::string& types, const std::string& label, bool phone) {
  const std::vector<std::string> said = labelWords(upper(label));
  std::vector<std::string> implied = phone ? phoneTypes(upper(label)) : std::vector<std::string>{};
  std::string out;
  for (const auto& t : labelWords(types)) {
    std::string lowerType = t;
    for (char& c : lowerType) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool covered = std::find(said.begin(), said.end(), t) != said.end() ||
                         std::find(implied.begin(), implied.end(), lowerType) != implied.end();
    if (!covered) out += (out.empty() ? "" : " ") + t;
  }
  return joinedWords({out, label});
}

bool known(std::string_view name) {
  for (const char* n :
       {"BEGIN",      "END",   "VERSION", "PRODID",      "FN",    "N",         "ORG",
        "ADR",        "TEL",   "EMAIL",   "URL",         "TITLE", "NICKNAME",  "NOTE",
        "CATEGORIES", "LABEL", "UID",     "X-KVMR-NAME", "KIND",  "X-ABSHOWAS"})
    if (name == n) return true;
  return false;
}

class CardReader {
 public:
  explicit CardReader(const ContactSink& each) : each_(each) {}
  size_t cards() const { return cards_; }

  void line(const ContentLine& l, const std::string& logical) {
    const bool begins = opensCard(l);
    if (depth_ > 0 || begins) card_.card.push_back(logical);
    if (begins) {
      if (depth_++ == 0) begin(l, logical);
      return;
    }
    if (closesCard(l)) {
      if (depth_ > 0 && --depth_ == 0) finish();
      return;
    }
    if (depth_ != 1) return;  // outside a card, or inside one it embeds (AGENT, told below)
    if (l.name == "VERSION") {
      version_ = trimmed(l.value);
      return;
    }
    if (l.name == "X-ABLABEL") {
      labels_.push_back({l.group, trimmed(unescape(decode(l)))});
      return;
    }
    if (!known(l.name)) {
      card_.notKept.push_back(l.name);
      return;
    }
    const std::string value = decode(l);
    if (!nameProperty(l, value) && !addressProperty(l, value) && !reachProperty(l, value))
      otherProperty(l, value);
  }

  void end() {
    if (depth_ > 0) {
      card_.notes.push_back("the card has no END:VCARD; read up to the end of the file");
      finish();
    }
  }

 private:
  void begin(const ContentLine& l, const std::string& logical) {
    card_ = Contact{};
    card_.card.push_back(logical);
    card_.line = l.line;
    version_ = "2.1";
    labels_.clear();
    grouped_.clear();
    addressLabels_.clear();
  }

  // FN, N, ORG, TITLE, NICKNAME; false for the others.
  bool nameProperty(const ContentLine& l, const std::string& value) {
    const bool commas = version_ != "2.1";
    if (l.name == "FN") {
      once(card_.fullName, trimmed(unescape(value)), l.name);
    } else if (l.name == "N") {
      // family;given;additional;prefixes;suffixes, read as prefix given additional family suffix
      std::vector<std::string> c = splitEscaped(value, ';');
      c.resize(5);
      std::vector<std::string> words;
      for (size_t i : {3, 1, 2, 0, 4}) {
        std::vector<std::string> lines;
        addLines(c[i], commas, lines);
        words.push_back(joinedWords(lines));
      }
      once(card_.structuredName, joinedWords(words), l.name);
    } else if (l.name == "ORG") {
      // The organisation and its units, largest first: "ACME, SALES".
      std::string org;
      for (const auto& unit : splitEscaped(value, ';')) {
        std::vector<std::string> lines;
        addLines(unit, false, lines);
        if (const std::string u = joinedWords(lines); !u.empty())
          org += (org.empty() ? "" : ", ") + u;
      }
      once(card_.organization, org, l.name);
    } else if (l.name == "TITLE") {
      once(card_.title, trimmed(unescape(value)), l.name);
    } else if (l.name == "NICKNAME") {
      std::string joined;
      for (const auto& n : splitEscaped(value, ','))
        if (std::string t = trimmed(unescape(n)); !t.empty())
          joined += (joined.empty() ? "" : ", ") + t;
      once(card_.nickname, joined, l.name);
    } else {
      return false;
    }
    return true;
  }

  // ADR and LABEL; false for the others.
  bool addressProperty(const ContentLine& l, const std::string& value) {
    if (l.name == "LABEL") {
      addressLabels_.push_back(unescape(value));
      return true;
    }
    if (l.name != "ADR") return false;
    const bool commas = version_ != "2.1";
    std::vector<std::string> c = splitEscaped(value, ';');
    c.resize(7);
    Contact::Address a;
    for (size_t i : {2, 1, 0}) addLines(c[i], commas, a.lines);
    std::string* fields[] = {&a.locality, &a.region, &a.postalCode, &a.country};
    for (size_t i = 0; i < 4; ++i) {
      std::vector<std::string> lines;
      addLines(c[3 + i], false, lines);
      *fields[i] = joinedWords(lines);
    }
    // vCard 4.0 may give the address as its label alone.
    if (a.empty() && !l.parameter("LABEL").empty())
      a = addressFromLabel(unescape(l.parameter("LABEL")));
    if (a.empty()) return true;
    const bool preferred = l.has("TYPE", "PREF") || l.parameter("PREF") == "1";
    card_.addresses.insert(preferred ? card_.addresses.begin() : card_.addresses.end(), a);
    return true;
  }

  // TEL, EMAIL and URL, each of which an X-ABLabel of its group may name; false for the others.
  bool reachProperty(const ContentLine& l, const std::string& value) {
    if (l.name == "TEL") {
      Contact::Phone p;
      p.number = trimmed(unescape(value));
      if (startsWithNoCase(p.number, "tel:")) p.number = p.number.substr(4);
      p.type = typeWords(l, kPhoneTypes, std::size(kPhoneTypes));
      if (p.number.empty()) return true;
      grouped_.push_back({l.group, nullptr, card_.phones.size()});
      card_.phones.push_back(std::move(p));
      return true;
    }
    if (l.name != "EMAIL" && l.name != "URL") return false;
    Contact::Online o;
    o.address = trimmed(unescape(value));
    if (l.name == "EMAIL" && startsWithNoCase(o.address, "mailto:"))
      o.address = o.address.substr(7);
    o.type = typeWords(l, kPlaceTypes, std::size(kPlaceTypes));
    if (o.address.empty()) return true;
    auto& list = l.name == "EMAIL" ? card_.emails : card_.webs;
    const bool preferred = l.has("TYPE", "PREF") || l.parameter("PREF") == "1";
    // The preferred one first; a label found later still finds it by its group.
    const size_t at = preferred ? 0 : list.size();
    for (auto& g : grouped_)
      if (g.online == &list && g.index >= at) ++g.index;
    grouped_.push_back({l.group, &list, at});
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(o));
    return true;
  }

  // NOTE, UID, our own X-KVMR-NAME and CATEGORIES.
  void otherProperty(const ContentLine& l, const std::string& value) {
    if (l.name == "NOTE") {
      once(card_.note, unescape(value), l.name);
    } else if (l.name == "UID") {
      card_.uid = trimmed(unescape(value));
    } else if (l.name == "X-KVMR-NAME") {
      card_.sortName = trimmed(unescape(value));
    } else if (l.name == "CATEGORIES") {
      // A category holds no comma an item could keep: one written "\\," (as some address
      // books escape every comma of the list) parts two categories as well.
      for (const auto& c : splitEscaped(value, ','))
        for (const auto& part : splitEscaped(unescape(c), ','))
          if (std::string k = trimmed(part); !k.empty()) card_.categories.push_back(k);
    }
  }

  // A property an item keeps once: a second one is told as not kept.
  void once(std::string& field, const std::string& value, const std::string& name) {
    if (value.empty()) return;
    if (field.empty())
      field = value;
    else
      card_.notKept.push_back(name);
  }

  // The value's bytes as UTF-8: quoted-printable undone, the CHARSET of 2.1 applied.
  std::string decode(const ContentLine& l) {
    std::string bytes = l.value;
    if (upper(l.parameter("ENCODING")) == "QUOTED-PRINTABLE" || l.has("TYPE", "QUOTED-PRINTABLE")) {
      bytes = decodeQuotedPrintable(bytes);
      // Its line breaks are =0D=0A: the CR belongs to the break, not to the line before it.
      for (size_t cr = bytes.find("\r\n"); cr != std::string::npos; cr = bytes.find("\r\n", cr))
        bytes.erase(cr, 1);
    }
    bool guessed = false;
    std::string text = decodeCharset(bytes, l.parameter("CHARSET"), guessed);
    if (guessed) addNote("line " + std::to_string(l.line) + " is not UTF-8; read as Windows-1252");
    return text;
  }

  void addNote(const std::string& note) {
    if (std::find(card_.notes.begin(), card_.notes.end(), note) == card_.notes.end())
      card_.notes.push_back(note);
  }

  void finish() {
    depth_ = 0;
    // Labels go to the phone or address of their group; one without is told.
    for (const auto& [group, text] : labels_) {
      bool used = false;
      for (const auto& g : grouped_)
        if (!group.empty() && g.group == group && !text.empty()) {
          std::string& type = g.online ? (*g.online)[g.index].type : card_.phones[g.index].type;
          type = withLabelOf(type, labelWordsOf(text), g.online == nullptr);
          used = true;
        }
      if (!used && !text.empty()) card_.notKept.push_back("X-ABLABEL");
    }
    // A label stands for the address when the card has no other; otherwise it is the same
    // address written out, and nothing is lost without it.
    for (const auto& label : addressLabels_) {
      if (card_.addresses.empty()) {
        if (Contact::Address a = addressFromLabel(label); !a.empty())
          card_.addresses.push_back(std::move(a));
      } else if (card_.addresses.size() < addressLabels_.size()) {
        card_.notKept.push_back("LABEL");
      }
    }
    ++cards_;
    each_(std::move(card_));
    card_ = Contact{};
  }

  // A phone, e-mail or web address of a group, which an X-ABLabel may name.
  struct Grouped {
    std::string group;
    std::vector<Contact::Online>* online = nullptr;  // its list, or nullptr for a phone
    size_t index = 0;
  };

  const ContactSink& each_;
  size_t cards_ = 0;
  Contact card_;
  std::string version_ = "2.1";
  int depth_ = 0;
  std::vector<std::pair<std::string, std::string>> labels_;  // X-ABLabel by group
  std::vector<Grouped> grouped_;
  std::vector<std::string> addressLabels_;
};

}  // namespace

// ---- writing ----

std::string escaped(std::string_view text, bool component) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == ',' || (component && c == ';')) out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out;
}

// One content line, folded so no line passes 75 octets and no UTF-8 sequence is split.
void writeLine(std::ostream& out, const std::string& line) {
  constexpr size_t kMaxOctets = 75;
  size_t at = 0, room = kMaxOctets;
  while (line.size() - at > room) {
    size_t cut = at + room;
    while (cut > at && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    // A run of bytes that are no UTF-8 (a kept card's own bytes) has no character to keep
    // whole: cut where the room ends, or the line would never shorten.
    if (cut == at) cut = at + room;
    out << line.substr(at, cut - at) << "\r\n ";
    at = cut;
    room = kMaxOctets - 1;  // the blank that marks the fold counts
  }
  out << line.substr(at) << "\r\n";
}

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Writes one card's properties; a label that is more than TYPEs says goes in an X-ABLabel of
// a group of its own, as address books that show labels write it.
class CardWriter {
 public:
  CardWriter(std::ostream& out, int version) : out_(out), version_(version) {}

  void property(const std::string& name, const std::vector<std::string>& types,
                const std::string& label, const std::string& value) {
    std::string head = name;
    if (version_ == 4 && name == "TEL") head += ";VALUE=text";
    std::string typeList;
    for (const auto& t : types) typeList += (typeList.empty() ? "" : ",") + t;
    if (!typeList.empty()) head += ";TYPE=" + typeList;
    if (label.empty()) {
      writeLine(out_, head + ":" + value);
      return;
    }
    const std::string group = "item" + std::to_string(++groups_);
    writeLine(out_, group + "." + head + ":" + value);
    writeLine(out_, group + ".X-ABLabel:" + escaped(label, false));
  }

 private:
  std::ostream& out_;
  int version_;
  int groups_ = 0;
};

// The HOME and WORK of an e-mail's or a web address's label as TYPEs; the label itself when
// it says more.
void placeTypes(const std::string& label, std::vector<std::string>& types, std::string& rest) {
  types.clear();
  rest.clear();
  for (const auto& w : labelWords(label)) {
    if (w == "HOME" || w == "WORK")
      types.push_back(lower(w));
    else
      rest = label;
  }
  if (!rest.empty()) types.clear();
}

void writeName(const ItemContact& c, std::ostream& out, int version) {
  // The name as a person writes it, and its parts; the sort form, which no address book
  // knows, in a property of our own that our import reads back.
  const NameForm& form = c.form;
  writeLine(out, "FN:" + escaped(form.reading, false));
  bool organisation = form.kind == NameForm::Kind::kArticle;
  std::string family = form.family, given = form.given;
  if (form.kind == NameForm::Kind::kPlain) {
    // A name filed as it is read is an organisation's, unless the item names one of its own.
    const bool namesOrganisation = !c.organizations.empty();
    organisation = !namesOrganisation;
    if (namesOrganisation) {
      const size_t blank = form.reading.rfind(' ');
      family = blank == std::string::npos ? form.reading : form.reading.substr(blank + 1);
      given = blank == std::string::npos ? "" : form.reading.substr(0, blank);
    }
  }
  if (!family.empty() || !given.empty())
    writeLine(out, "N:" + escaped(family, true) + ";" + escaped(given, true) + ";;;");
  else if (version == 3)
    writeLine(out, "N:;;;;");
  // The name as filed wherever it is not as it reads: a sort form, or a name whose own '/'
  // is kept by a closing one.
  if (form.reading != c.name) writeLine(out, "X-KVMR-NAME:" + escaped(c.name, false));
  if (organisation) {
    writeLine(out, version == 4 ? "KIND:org" : "X-ABShowAs:COMPANY");
    writeLine(out, "ORG:" + escaped(form.reading, true));
  }
}

void writeAddress(const ItemContact& c, std::ostream& out) {
  for (const auto& o : c.organizations) writeLine(out, "ORG:" + escaped(o, true));
  if (!c.hasAddress()) return;
  // The first line is the street, the others its extended part: the reading order comes
  // back when the card is read, here and by address books with two lines.
  std::string street, extended;
  for (size_t i = 0; i < c.street.size(); ++i) {
    std::string& part = i == 0 ? street : extended;
    part += (i > 1 ? "," : "") + escaped(c.street[i], true);
  }
  const std::string country = c.us ? "USA" : c.country;
  writeLine(out, "ADR:;" + extended + ";" + street + ";" + escaped(c.where.locality, true) + ";" +
                     escaped(c.where.region, true) + ";" + escaped(c.where.postalCode, true) + ";" +
                     escaped(country, true));
}

void writeEntry(const ItemContact::Entry& e, CardWriter& card, std::ostream& out) {
  const std::string value = escaped(e.value, false);
  std::vector<std::string> types;
  std::string label;
  switch (e.kind) {
    case LineKind::kPhone:
      if (e.labelledTwice) {
        card.property("TEL", {}, "", escaped(withLabel(e.value, e.label), false));
        break;
      }
      card.property("TEL", e.types, e.typesOnly ? "" : e.label, value);
      break;
    case LineKind::kEmail:
      placeTypes(e.label, types, label);
      card.property("EMAIL", types, label, value);
      break;
    case LineKind::kWeb:
      placeTypes(e.label, types, label);
      card.property("URL", types, label, value);
      break;
    case LineKind::kTitle:
      writeLine(out, "TITLE:" + value);
      break;
    case LineKind::kNickname:
      writeLine(out, "NICKNAME:" + value);
      break;
    case LineKind::kNote:
      writeLine(out, "NOTE:" + value);
      break;
    case LineKind::kOrganization:
      writeLine(out, "ORG:" + escaped(e.value, true));
      break;
  }
}

void writeCard(const ItemContact& c, CardWriter& card, std::ostream& out, int version) {
  writeLine(out, "BEGIN:VCARD");
  writeLine(out, version == 4 ? "VERSION:4.0" : "VERSION:3.0");
  if (!c.uid.empty()) writeLine(out, "UID:" + escaped(c.uid, false));
  writeName(c, out, version);
  writeAddress(c, out);
  for (const auto& e : c.block) writeEntry(e, card, out);
  if (!c.keywords.empty()) {
    std::string categories;
    for (const auto& k : c.keywords)
      categories += (categories.empty() ? "" : ",") + escaped(k, false);
    writeLine(out, "CATEGORIES:" + categories);
  }
  writeLine(out, "END:VCARD");
}

}  // namespace

ContactFile readVcard(std::string_view bytes) {
  ContactFile file;
  readVcard(
      bytes, [&](Contact&& c) { file.contacts.push_back(std::move(c)); }, file.notes);
  return file;
}

void readVcard(std::string_view bytes, const ContactSink& each, std::vector<std::string>& notes) {
  CardReader reader(each);
  unfold(bytes, [&](int number, const std::string& logical) {
    ContentLine l;
    if (parseContentLine(number, logical, l)) reader.line(l, logical);
  });
  reader.end();
  if (reader.cards() == 0) notes.push_back("no BEGIN:VCARD found");
}

void writeItemCard(const ItemContact& contact, std::ostream& out, int version) {
  CardWriter card(out, version);
  writeCard(contact, card, out, version);
}

void writeItemCard(const SourceItem& item, std::ostream& out, int version) {
  writeItemCard(itemContact(item), out, version);
}

void writeVcard(const SourceItem& item, std::ostream& out, int version) {
  if (!item.card.empty())
    writeKeptCard(item, out, version);
  else
    writeItemCard(item, out, version == 0 || version == kServerVersion ? 4 : version);
}

void writeVcard(const std::vector<SourceItem>& items, std::ostream& out, int version) {
  for (const auto& it : items) writeVcard(it, out, version);
}

std::vector<std::string> cardOf(const Contact& c) {
  std::vector<std::string> card = {"BEGIN:VCARD", "VERSION:4.0"};
  auto text = [](const std::string& v) { return escaped(v, false); };
  auto part = [](const std::string& v) { return escaped(v, true); };
  if (!c.uid.empty()) card.push_back("UID:" + text(c.uid));
  if (const std::string& fn = !c.fullName.empty() ? c.fullName : c.structuredName; !fn.empty())
    card.push_back("FN:" + text(fn));
  if (!c.nameParts.empty() && !c.structuredName.empty()) {
    std::string n;
    for (size_t i = 0; i < 5; ++i)
      n += (i ? ";" : "") + (i < c.nameParts.size() ? part(c.nameParts[i]) : std::string());
    card.push_back("N:" + n);
  }
  if (!c.organization.empty()) card.push_back("ORG:" + part(c.organization));
  if (!c.title.empty()) card.push_back("TITLE:" + text(c.title));
  if (!c.nickname.empty()) card.push_back("NICKNAME:" + text(c.nickname));
  for (const auto& a : c.addresses) {
    // The lines as the street's values, one each, as the reader takes them apart again.
    std::string street;
    for (const auto& l : a.lines) street += (street.empty() ? "" : ",") + part(l);
    card.push_back("ADR:;;" + street + ";" + part(a.locality) + ";" + part(a.region) + ";" +
                   part(a.postalCode) + ";" + part(a.country));
  }
  int group = 0;
  auto labelled = [&](const std::string& name, const std::string& value, const std::string& type) {
    if (type.empty()) {
      card.push_back(name + ":" + text(value));
      return;
    }
    // A kind a TYPE says, where reading it back gives the same words (CELL, not MOBILE,
    // which would come back as CELL); any other label in a group of its own.
    const std::string words = upper(type);
    std::vector<std::string> types;
    if (name == "TEL" && labelIsTypesOnly(words)) types = phoneTypes(words);
    if (name != "TEL" && (words == "HOME" || words == "WORK")) types = {lower(words)};
    std::string said, list;
    for (const auto& t : types) {
      said += (said.empty() ? "" : " ") + upper(t);
      list += (list.empty() ? "" : ",") + t;
    }
    if (!types.empty() && said == words) {
      card.push_back(name + ";TYPE=" + list + ":" + text(value));
      return;
    }
    const std::string g = "item" + std::to_string(++group);
    card.push_back(g + "." + name + ":" + text(value));
    card.push_back(g + ".X-ABLabel:" + text(type));
  };
  for (const auto& p : c.phones) labelled("TEL", p.number, p.type);
  for (const auto& e : c.emails) labelled("EMAIL", e.address, e.type);
  for (const auto& w : c.webs) labelled("URL", w.address, w.type);
  if (!c.note.empty()) card.push_back("NOTE:" + text(c.note));
  if (!c.categories.empty()) {
    std::string categories;
    for (const auto& k : c.categories) categories += (categories.empty() ? "" : ",") + text(k);
    card.push_back("CATEGORIES:" + categories);
  }
  card.push_back("END:VCARD");
  return card;
}

}  // namespace kvmr::tool

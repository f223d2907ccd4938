// The card an edition keeps beside an item, given back. The item is what the user may have
// edited; the card is the contact as its address book wrote it. Each property of the card is
// checked against the item: the import is run on the card (and on the property alone), and
// where the item still holds what the import made of the value, the card's own line goes out,
// with its parameters, its group, its case and its script. Where the item now differs, the
// item's value goes out instead; what the item could never hold goes out as it came.

#include "tool/exchange/kept_card.hpp"

#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <sstream>

#include "text/ascii.hpp"
#include "text/cp437.hpp"
#include "tool/edition/item_lines.hpp"
#include "tool/edition/reading_name.hpp"
#include "tool/exchange/fit_contacts.hpp"
#include "tool/exchange/item_contact.hpp"
#include "tool/exchange/text_fit.hpp"
#include "tool/exchange/vcard.hpp"
#include "tool/exchange/vcard_syntax.hpp"

namespace kvmr::tool {

namespace {

struct Property {
  std::string raw;  // the logical line as the card has it
  ContentLine line;
  bool parsed = false;
  bool keep = true;
  std::vector<std::string> instead;  // logical lines that stand where it stood
};

std::vector<std::string> logicalLines(std::string_view bytes) {
  std::vector<std::string> out;
  for (auto& [number, line] : unfold(bytes)) out.push_back(std::move(line));
  return out;
}

// The item's lines as the item writer gives them, for the values the user changed.
std::vector<std::string> itemCardLines(const SourceItem& item, int version) {
  std::ostringstream out;
  writeItemCard(item, out, version);
  return logicalLines(out.str());
}

std::string nameOf(const std::string& logical) {
  ContentLine l;
  return parseContentLine(0, logical, l) ? l.name : "";
}

std::vector<std::string> withName(const std::vector<std::string>& lines,
                                  std::initializer_list<std::string_view> names) {
  std::vector<std::string> out;
  for (const auto& l : lines) {
    const std::string n = nameOf(l);
    if (std::find(names.begin(), names.end(), n) != names.end()) out.push_back(l);
  }
  return out;
}

bool isOrganisationLine(const std::string& l) { return lineKind(l) == LineKind::kOrganization; }

std::string organisationOf(const SourceItem& it) {
  for (const auto& l : it.lines)
    if (isOrganisationLine(l)) return l;
  return "";
}

// The address an item holds: its lines but the organisation's, and its location.
std::vector<std::string> addressOf(const SourceItem& it) {
  std::vector<std::string> a;
  for (const auto& l : it.lines)
    if (!isOrganisationLine(l)) a.push_back(l);
  a.push_back(it.city + "|" + it.state + "|" + it.zip + "|" + it.country);
  return a;
}
bool hasAddress(const SourceItem& it) {
  return it.isUs() || it.isForeign() ||
         std::any_of(it.lines.begin(), it.lines.end(),
                     [](const std::string& l) { return !isOrganisationLine(l); });
}

// Takes `wanted` out of `pool` when every line of it is there; says whether it was.
bool takeAll(std::multiset<std::string>& pool, const std::vector<std::string>& wanted) {
  std::multiset<std::string> left = pool;
  for (const auto& w : wanted) {
    const auto at = left.find(w);
    if (at == left.end()) return false;
    left.erase(at);
  }
  pool = std::move(left);
  return true;
}

std::string versionText(int version) { return version == 3 ? "3.0" : "4.0"; }

// ---- one version into another: only what the other version needs ----

bool isStructured(const std::string& name) { return name == "N" || name == "ADR" || name == "ORG"; }
bool isListed(const std::string& name) { return name == "CATEGORIES" || name == "NICKNAME"; }
bool isBinary(const std::string& name) {
  return name == "PHOTO" || name == "LOGO" || name == "SOUND" || name == "KEY";
}

std::string lowerText(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A 2.1 value's text escaped as 3.0 and 4.0 want it: its components and list items kept
// apart, commas inside text escaped, line breaks written \n.
std::string escapedFrom21(const std::string& name, const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size() && (text[i + 1] == ';' || text[i + 1] == ',')) {
      out += text.substr(i, 2);
      ++i;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      // part of a line break; a CR alone stays the byte it is, as the import read it
    } else if (c == ',' && !isListed(name)) {
      out += "\\,";
    } else if (c == ';' && !isStructured(name) && !isListed(name)) {
      out += "\\;";
    } else {
      out += c;
    }
  }
  return out;
}

std::string parameterText(const Parameter& p) {
  std::string values;
  for (const auto& v : p.values) {
    const bool quote = v.find_first_of(",;:") != std::string::npos;
    values += (values.empty() ? "" : ",") + (quote ? "\"" + v + "\"" : v);
  }
  return p.name.empty() ? values : p.name + "=" + values;
}

std::string lineText(const ContentLine& l, const std::string& group, std::string name = "") {
  if (name.empty()) name = l.name;
  std::string head = group.empty() ? name : group + "." + name;
  for (const auto& p : l.parameters) head += ";" + parameterText(p);
  return head + ":" + l.value;
}

// The group as the card wrote it (the parsed form is in capitals).
std::string groupOf(const std::string& raw) {
  const size_t end = std::min(raw.find_first_of(";:"), raw.size());
  const size_t dot = raw.rfind('.', end);
  return dot == std::string::npos ? "" : raw.substr(0, dot);
}

// The property's name as the card wrote it.
std::string rawName(const std::string& raw) {
  const size_t end = std::min(raw.find_first_of(";:"), raw.size());
  const size_t dot = raw.rfind('.', end);
  return raw.substr(dot == std::string::npos ? 0 : dot + 1,
                    end - (dot == std::string::npos ? 0 : dot + 1));
}

// A 2.1 property's parameters and value as 3.0 or 4.0 have them: its encodings undone (a
// base64 value stays base64, said as `to` says it), its bare values made TYPEs, its text
// decoded from its charset and escaped. Whether the value is base64 is given back.
bool convertFrom21(ContentLine& l, int to) {
  bool qp = false, base64 = false;
  std::string charset;
  std::vector<Parameter> kept;
  for (auto& q : l.parameters) {
    if (q.name.empty()) {
      // A bare 2.1 value: an encoding, or a TYPE.
      for (const auto& v : q.values) {
        const std::string u = upper(v);
        if (u == "QUOTED-PRINTABLE")
          qp = true;
        else if (u == "BASE64")
          base64 = true;
        else
          kept.push_back({"TYPE", {v}});
      }
      continue;
    }
    if (q.name == "ENCODING") {
      const std::string u = q.values.empty() ? "" : upper(q.values.front());
      qp = qp || u == "QUOTED-PRINTABLE";
      base64 = base64 || u == "BASE64" || u == "B";
      continue;
    }
    if (q.name == "CHARSET") {
      charset = q.values.empty() ? "" : q.values.front();
      continue;
    }
    kept.push_back(q);
  }
  l.parameters = kept;
  std::string bytes = qp ? decodeQuotedPrintable(l.value) : l.value;
  if (!base64) {
    bool guessed = false;
    l.value = escapedFrom21(l.name, decodeCharset(bytes, charset, guessed));
  }
  if (base64 && to == 3) l.parameters.push_back({"ENCODING", {"b"}});
  return base64;
}

// A 3.0 property's parameters as 4.0 has them, or a 4.0 one's as 3.0: PREF and TYPE=pref,
// a TEL's VALUE and tel: URI. Whether the value is base64 is given back.
bool convertBetween30And40(ContentLine& l, int to) {
  bool base64 = false;
  std::vector<Parameter> kept;
  for (auto& q : l.parameters) {
    if (q.name == "ENCODING" && !q.values.empty() && upper(q.values.front()) == "B") {
      base64 = true;
      if (to == 3) kept.push_back(q);
      continue;
    }
    if (to == 3 && q.name == "PREF") {
      kept.push_back({"TYPE", {"pref"}});
      continue;
    }
    if (to == 3 && q.name == "VALUE" && l.name == "TEL") continue;
    if (to == 4 && q.name == "TYPE") {
      Parameter types{"TYPE", {}};
      for (const auto& v : q.values)
        if (upper(v) == "PREF")
          kept.push_back({"PREF", {"1"}});
        else
          types.values.push_back(v);
      if (!types.values.empty()) kept.push_back(types);
      continue;
    }
    kept.push_back(q);
  }
  l.parameters = kept;
  if (to == 3 && l.name == "TEL" && startsWithNoCase(l.value, "tel:")) l.value = l.value.substr(4);
  return base64;
}

// Inline data as `to` gives it: 4.0 as a data: URI, 3.0 as base64 with its type.
void convertInlineData(ContentLine& l, int to, bool base64) {
  if (to == 4 && base64) {
    std::string binaryType;
    for (auto q = l.parameters.begin(); q != l.parameters.end(); ++q)
      if (q->name == "TYPE" && !q->values.empty()) {
        binaryType = lowerText(q->values.front());
        l.parameters.erase(q);
        break;
      }
    const std::string media = l.name == "PHOTO" || l.name == "LOGO" ? "image/"
                              : l.name == "SOUND"                   ? "audio/"
                                                                    : "application/";
    l.value =
        "data:" + (binaryType.empty() ? std::string() : media + binaryType) + ";base64," + l.value;
  } else if (to == 3 && startsWithNoCase(l.value, "data:")) {
    const size_t comma = l.value.find(',');
    const std::string head = l.value.substr(5, comma == std::string::npos ? 0 : comma - 5);
    if (comma != std::string::npos && head.ends_with(";base64")) {
      const std::string media = head.substr(0, head.size() - 7);
      const size_t slash = media.find('/');
      l.value = l.value.substr(comma + 1);
      l.parameters.push_back({"ENCODING", {"b"}});
      if (slash != std::string::npos)
        l.parameters.push_back({"TYPE", {upper(media.substr(slash + 1))}});
    }
  }
}

// A property of a card of version `from` as version `to` (3 or 4) writes it.
std::string converted(const Property& p, const std::string& from, int to) {
  if (!p.parsed || from == versionText(to)) return p.raw;
  ContentLine l = p.line;
  if (l.name == "VERSION") return "VERSION:" + versionText(to);
  const bool base64 = from == "2.1" ? convertFrom21(l, to) : convertBetween30And40(l, to);
  if (isBinary(l.name)) convertInlineData(l, to, base64);
  if (to == 3 && l.name == "KIND") {
    if (upper(l.value) == "ORG") return "X-ABShowAs:COMPANY";
    return "";
  }
  return lineText(l, groupOf(p.raw), rawName(p.raw));
}

// ---- the card checked against the item ----

class KeptCard {
 public:
  KeptCard(const SourceItem& item, int version) : item_(item), target_(version) {
    for (const auto& raw : item.card) {
      Property p;
      p.raw = raw;
      p.parsed = parseContentLine(0, raw, p.line);
      if (p.parsed && p.line.name == "VERSION") own_ = p.line.value;
      props_.push_back(std::move(p));
    }
    if (target_ == kServerVersion) target_ = own_ == "2.1" ? 3 : 0;
    out_ = target_ == 0 ? (own_ == "4.0" ? 4 : own_ == "2.1" ? 3 : own_ == "3.0" ? 3 : 4) : target_;
  }

  void write(std::ostream& out) {
    if (!fitCard(item_.card, base_)) base_ = SourceItem{};
    itemLines_ = itemCardLines(item_, out_);
    name();
    organisation();
    address();
    phoneBlock();
    categories();
    labelsOfDropped();
    uid();
    // Each line in the version asked for; the card's own when none was asked.
    const std::string from = own_.empty() ? "3.0" : own_;
    const bool same = target_ == 0 || from == versionText(target_);
    bool ended = false;
    for (const Property& p : props_) {
      if (p.parsed && closesCard(p.line) && !ended && depth(p) == 0) {
        for (const auto& l : added_) writeLine(out, l);
        ended = true;
      }
      if (p.keep) {
        const std::string line = same ? p.raw : converted(p, from, target_);
        if (!line.empty()) writeLine(out, line);
      }
      for (const auto& l : p.instead) writeLine(out, l);
    }
    if (!ended)
      for (const auto& l : added_) writeLine(out, l);
  }

 private:
  // How deep inside a card that the card embeds a property stands (0: the card's own).
  int depth(const Property& p) const {
    int d = 0;
    for (const Property& q : props_) {
      if (&q == &p) return d - 1;
      if (!q.parsed) continue;
      if (opensCard(q.line)) ++d;
      if (closesCard(q.line)) --d;
    }
    return 0;
  }

  std::vector<Property*> named(std::initializer_list<std::string_view> names) {
    std::vector<Property*> out;
    int d = 0;
    for (Property& p : props_) {
      if (!p.parsed) continue;
      if (opensCard(p.line)) ++d;
      const bool own = d == 1;
      if (closesCard(p.line)) --d;
      if (own && std::find(names.begin(), names.end(), p.line.name) != names.end())
        out.push_back(&p);
    }
    return out;
  }

  // The card's properties of the same group that only label it.
  std::vector<std::string> labelsOf(const Property& p) {
    std::vector<std::string> out;
    if (p.line.group.empty()) return out;
    for (const Property* q : named({"X-ABLABEL"}))
      if (q->line.group == p.line.group) out.push_back(q->raw);
    return out;
  }

  // The properties `names` of the item's own card, standing in for the card's.
  void replace(std::vector<Property*> props, const std::vector<std::string>& lines) {
    for (size_t i = 0; i < props.size(); ++i) props[i]->keep = false;
    if (props.empty())
      added_.insert(added_.end(), lines.begin(), lines.end());
    else
      props.front()->instead = lines;
  }

  void name() {
    // A card without FN (or with an empty one) is no card of 3.0 or 4.0: it gets the name
    // the item was filed under, as the card wrote it where it came from one of its values
    // (an organisation, an e-mail address, a phone).
    std::vector<Property*> fns = named({"FN"});
    const bool noName = std::all_of(fns.begin(), fns.end(), [](const Property* p) {
      return trimmed(unescape(p->line.value)).empty();
    });
    if (noName && item_.name == base_.name) {
      std::string given;
      for (Property* p : named({"ORG", "EMAIL", "TEL"})) {
        // An organisation is named with its units, largest first, as the import names it.
        std::string value;
        for (const auto& part : splitEscaped(p->line.value, ';'))
          if (const std::string unit = trimmed(unescape(part)); !unit.empty())
            value += (value.empty() ? "" : ", ") + unit;
        if (startsWithNoCase(value, "mailto:")) value = value.substr(7);
        if (startsWithNoCase(value, "tel:")) value = value.substr(4);
        bool changed = false;
        if (storableText(trimmed(value), changed) == item_.name) {
          given = trimmed(value);
          break;
        }
      }
      const std::vector<std::string> fn =
          given.empty() ? withName(itemLines_, {"FN"})
                        : std::vector<std::string>{"FN:" + escaped(given, false)};
      replace(fns, fn);
      return;
    }
    if (item_.name == base_.name) return;
    replace(named({"FN"}), withName(itemLines_, {"FN"}));
    replace(named({"N"}), withName(itemLines_, {"N"}));
    replace(named({"X-KVMR-NAME"}), withName(itemLines_, {"X-KVMR-NAME"}));
  }

  void organisation() {
    const std::string now = organisationOf(item_);
    if (now == organisationOf(base_)) return;
    std::vector<std::string> lines;
    if (!now.empty()) {
      SourceItem alone;
      alone.name = item_.name;
      alone.lines = {now};
      lines = withName(itemCardLines(alone, out_), {"ORG"});
      // The organisation the item writer names itself after its name is no line of it.
      if (lines.size() > 1) lines.erase(lines.begin());
    }
    replace(named({"ORG"}), lines);
  }

  void address() {
    if (addressOf(item_) == addressOf(base_)) return;
    // The address the import took: the first whose own item has the address the whole card
    // gave; the card's others, which the item never held, stay.
    std::vector<Property*> taken;
    const std::vector<Property*> adrs = named({"ADR"});
    for (Property* p : adrs) {
      SourceItem one;
      if (fitCard({"BEGIN:VCARD", "VERSION:" + (own_.empty() ? "3.0" : own_), "FN:x", p->raw,
                   "END:VCARD"},
                  one) &&
          addressOf(one) == addressOf(base_)) {
        taken.push_back(p);
        break;
      }
    }
    if (taken.empty() && !adrs.empty() && hasAddress(base_)) taken.push_back(adrs.front());
    // A label written out for the address taken no longer says what the item holds.
    for (Property* p : named({"LABEL"})) taken.push_back(p);
    std::vector<std::string> lines;
    if (hasAddress(item_)) {
      lines = withName(itemLines_, {"ADR"});
      // The address keeps the kind and the group the card gave it.
      if (!lines.empty() && !taken.empty() && taken.front()->line.name == "ADR") {
        ContentLine fresh;
        if (parseContentLine(0, lines.front(), fresh)) {
          ContentLine was = taken.front()->line;
          std::vector<Parameter> params;
          for (const auto& q : was.parameters)
            if (q.name != "LABEL" && q.name != "GEO") params.push_back(q);
          fresh.parameters = params;
          fresh.name = "ADR";
          // A part the user left as it was keeps the card's spelling: "Austin", not AUSTIN.
          std::vector<std::string> now = splitEscaped(fresh.value, ';');
          const std::vector<std::string> before = splitEscaped(was.value, ';');
          for (size_t i = 0; i < now.size() && i < before.size(); ++i) {
            bool changed = false;
            if (!now[i].empty() &&
                storableText(unescape(before[i]), changed) == upper(unescape(now[i])))
              now[i] = before[i];
          }
          fresh.value.clear();
          for (size_t i = 0; i < now.size(); ++i) fresh.value += (i ? ";" : "") + now[i];
          // Its head as the card wrote it, unless it holds a label or a place of the old
          // address.
          const std::string& raw = taken.front()->raw;
          lines.front() = params.size() == was.parameters.size()
                              ? raw.substr(0, valueStart(raw)) + ":" + fresh.value
                              : lineText(fresh, groupOf(raw), rawName(raw));
        }
      }
    }
    for (Property* p : taken) p->keep = false;
    if (!taken.empty())
      taken.front()->instead = lines;
    else
      added_.insert(added_.end(), lines.begin(), lines.end());
  }

  void phoneBlock() {
    std::multiset<std::string> base(base_.phones.begin(), base_.phones.end());
    std::multiset<std::string> held(item_.phones.begin(), item_.phones.end());
    const std::string version = "VERSION:" + (own_.empty() ? "3.0" : own_);
    // A phone or an address the user changed, by the line it made: the line that now stands
    // in its place with the same label takes its place in the card, keeping its group, its
    // parameters and its label.
    struct Changed {
      Property* property;
      std::string line;
    };
    std::vector<Changed> changed;
    for (Property* p : named({"TEL", "EMAIL", "URL", "TITLE", "NICKNAME", "NOTE"})) {
      std::vector<std::string> alone = {"BEGIN:VCARD", version, "FN:x", p->raw};
      for (auto& l : labelsOf(*p)) alone.push_back(l);
      alone.push_back("END:VCARD");
      SourceItem one;
      if (!fitCard(alone, one) || one.phones.empty()) continue;  // nothing an item holds
      // What the whole card's item never held (a second title, past the 99 lines) stays.
      if (!takeAll(base, one.phones)) continue;
      if (takeAll(held, one.phones)) continue;
      p->keep = false;  // the user changed or removed it
      if (one.phones.size() == 1 && (p->line.name == "TEL" || p->line.name == "EMAIL"))
        changed.push_back({p, one.phones.front()});
    }
    // What the user added or changed goes out as the item writer writes it, in the item's
    // order.
    int group = 0;
    for (const auto& line : item_.phones) {
      const auto at = held.find(line);
      if (at == held.end()) continue;
      held.erase(at);
      const LabelledLine now = splitLabel(line);
      const LineKind kind = lineKind(line);
      const auto in = std::find_if(changed.begin(), changed.end(), [&](const Changed& c) {
        return lineKind(c.line) == kind && splitLabel(c.line).label == now.label &&
               (kind == LineKind::kPhone || kind == LineKind::kEmail);
      });
      if (in != changed.end()) {
        const std::string& raw = in->property->raw;
        const std::string value = kind == LineKind::kEmail ? emailOf(line) : cp437ToUtf8(now.value);
        in->property->instead = {raw.substr(0, valueStart(raw)) + ":" + escaped(value, false)};
        changed.erase(in);
        continue;
      }
      SourceItem alone;
      alone.name = item_.name;
      alone.phones = {line};
      for (auto& l : itemCardLines(alone, out_)) {
        const std::string n = nameOf(l);
        if (n == "BEGIN" || n == "VERSION" || n == "UID" || n == "FN" || n == "N" || n == "END" ||
            n == "X-KVMR-NAME" || n == "KIND" || n == "X-ABSHOWAS" || n == "ORG" ||
            n == "CATEGORIES")
          continue;
        // A group of the item writer's own, named so that it meets none of the card's.
        if (l.starts_with("item")) l = "kvmr" + std::to_string(group + 1) + l.substr(l.find('.'));
        added_.push_back(l);
      }
      ++group;
    }
  }

  void categories() {
    std::multiset<std::string> held(item_.keywords.begin(), item_.keywords.end());
    const std::set<std::string> base(base_.keywords.begin(), base_.keywords.end());
    const std::vector<Property*> props = named({"CATEGORIES"});
    for (Property* p : props) {
      const std::vector<std::string> values = splitEscaped(p->line.value, ',');
      std::vector<std::string> kept;
      for (const auto& v : values) {
        bool all = true, any = false;
        for (const auto& part : splitEscaped(unescape(v), ',')) {
          const std::string k = keywordFor(trimmed(part));
          if (k.empty()) continue;
          any = true;
          if (const auto at = held.find(k); at != held.end())
            held.erase(at);
          else if (base.count(k))
            all = false;  // the user took it away
        }
        if (all || !any) kept.push_back(v);
      }
      if (kept.size() == values.size()) continue;
      p->keep = false;
      if (!kept.empty()) {
        std::string value;
        for (const auto& v : kept) value += (value.empty() ? "" : ",") + v;
        p->instead = {groupPrefix(*p) + "CATEGORIES:" + value};
      }
    }
    // A contact without categories was filed under the import's keyword (its first): that
    // one is no category the user gave.
    if (props.empty() && base_.keywords.empty() && !item_.keywords.empty())
      held.erase(held.find(item_.keywords.front()));
    std::string value;
    for (const auto& k : item_.keywords)
      if (const auto at = held.find(k); at != held.end()) {
        held.erase(at);
        value += (value.empty() ? "" : ",") + escaped(cp437ToUtf8(k), false);
      }
    if (!value.empty()) added_.push_back("CATEGORIES:" + value);
  }

  std::string groupPrefix(const Property& p) {
    const std::string g = groupOf(p.raw);
    return g.empty() ? "" : g + ".";
  }

  // Labels of a group whose every property went.
  void labelsOfDropped() {
    std::map<std::string, bool> groupKept;
    for (Property& p : props_)
      if (p.parsed && !p.line.group.empty() && p.line.name != "X-ABLABEL")
        groupKept[p.line.group] = groupKept[p.line.group] || p.keep || !p.instead.empty();
    for (Property* p : named({"X-ABLABEL"}))
      if (const auto g = groupKept.find(p->line.group); g != groupKept.end() && !g->second)
        p->keep = false;
  }

  void uid() {
    if (!named({"UID"}).empty() || item_.uid.empty()) return;
    for (Property* p : named({"VERSION"})) {
      p->instead.push_back("UID:" + escaped(item_.uid, false));
      return;
    }
    added_.insert(added_.begin(), "UID:" + escaped(item_.uid, false));
  }

  const SourceItem& item_;
  int target_;   // 0: the card's own version
  int out_ = 4;  // the version the item's own lines are written in
  std::string own_;
  std::vector<Property> props_;
  SourceItem base_;
  std::vector<std::string> itemLines_;
  std::vector<std::string> added_;  // before END:VCARD
};

}  // namespace

void writeKeptCard(const SourceItem& item, std::ostream& out, int version) {
  KeptCard(item, version).write(out);
}

namespace {

// A card given as its logical lines, read as the import reads a file of cards.
ContactFile readCard(const std::vector<std::string>& card) {
  std::string text;
  for (const auto& l : card) text += l + "\r\n";
  return readVcard(text);
}

}  // namespace

bool fitCard(const std::vector<std::string>& card, SourceItem& item) {
  const ContactFile file = readCard(card);
  return !file.contacts.empty() && fitAlone(file.contacts.front(), item);
}

std::string personalName(const ItemContact& contact) {
  std::string name;
  if (!contact.card.empty()) {
    const ContactFile file = readCard(contact.card);
    if (SourceItem base; !file.contacts.empty() && fitAlone(file.contacts.front(), base) &&
                         cp437ToUtf8(base.name) == contact.name)
      name = file.contacts.front().fullName;
  }
  if (name.empty()) name = contact.form.reading;
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
  return name;
}

}  // namespace kvmr::tool

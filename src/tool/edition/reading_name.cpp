/*
 * Turns a name filed in sort form into reading order or a comma form; nameForm alone decides where
 * and whether it splits.
 */
#include "tool/edition/reading_name.hpp"

namespace kvmr::tool {

namespace {

bool isArticle(std::string_view word) { return word == "THE" || word == "A" || word == "AN"; }

// The empty test comes first because front() and back() are undefined on an empty view.
bool cleanEnds(std::string_view s) { return !s.empty() && s.front() != ' ' && s.back() != ' '; }

}  // namespace

NameForm nameForm(std::string_view name) {
  NameForm form;
  const size_t slash = name.rfind('/');
  if (slash == std::string_view::npos) {
    form.reading = std::string(name);
    return form;
  }
  const std::string_view before = name.substr(0, slash), after = name.substr(slash + 1);
  // This comes before the cleanEnds test, which fails an empty side and would leave the closing
  // '/' in the reading.
  if (after.empty()) {  // a name whose own '/' is kept by a closing one
    form.reading = std::string(before);
    return form;
  }
  // "/JOHN" or "SMITH/ JOHN" stays whole, slash included, as kPlain.
  if (!cleanEnds(before) || !cleanEnds(after)) {
    form.reading = std::string(name);
    return form;
  }
  form.reading = std::string(after) + " " + std::string(before);
  if (isArticle(after)) {
    form.kind = NameForm::Kind::kArticle;
  } else {
    form.kind = NameForm::Kind::kPerson;
    form.family = std::string(before);
    form.given = std::string(after);
  }
  return form;
}

std::string readingName(std::string_view name) { return nameForm(name).reading; }

std::string listedName(std::string_view name) {
  NameForm form = nameForm(name);
  if (form.kind == NameForm::Kind::kPlain) return std::move(form.reading);
  // Any kind but kPlain means nameForm found a '/', so slash is not npos.
  const size_t slash = name.rfind('/');
  return std::string(name.substr(0, slash)) + ", " + std::string(name.substr(slash + 1));
}

}  // namespace kvmr::tool

#pragma once
// What the lines of an item say beyond a postal address. An item holds plain lines only, so
// what a line is comes from its shape: `VALUE (LABEL)`, the label in capitals at the end.
//
//   ACME CORP (ORG)           the organisation, the first line after a person's name
//   (413) 555-0123 (FAX)      a phone; its label names its kind (FAX, CELL, WORK, ...)
//   ann@example.org (WORK)    an e-mail address: one word with an '@', small letters kept
//   example.org/~ann (WEB)    a web address without "https://" (an item holds no ':')
//   CHIEF ENGINEER (TITLE)    also (NICKNAME) and (NOTE), the first line of a note
//
// The import writes these, the exports read them back, and the browser's find sees them as
// the text they are.

#include <string>
#include <string_view>
#include <vector>

namespace kvmr::tool {

struct LabelledLine {
  std::string value;  // the line without its label
  std::string label;  // the words between the parentheses, or empty
};

// The line taken apart. A label ends the line, follows a value and one blank, and holds
// capitals, digits, single blanks between its words and - / & . ' only: "(413) 555-0123" has
// none. (The exports write the value and the label's words, and address books give them back
// one blank apart.)
LabelledLine splitLabel(std::string_view line);
// "VALUE (LABEL)", or the value alone when the label is empty.
std::string withLabel(std::string_view value, std::string_view label);

// The label's words, and its last word alone.
std::vector<std::string> labelWords(std::string_view label);

enum class LineKind { kPhone, kEmail, kWeb, kOrganization, kTitle, kNickname, kNote };
// What a line of the phone block (or the organisation line of the first block) is.
LineKind lineKind(std::string_view line);
// The same of a line taken apart already.
LineKind lineKind(const LabelledLine& line);

// The label words that name each kind of line other than a phone or an e-mail.
inline constexpr std::string_view kWebWord = "WEB";
inline constexpr std::string_view kOrganizationWord = "ORG";
inline constexpr std::string_view kTitleWord = "TITLE";
inline constexpr std::string_view kNicknameWord = "NICKNAME";
inline constexpr std::string_view kNoteWord = "NOTE";

// Whether a text is an e-mail address as an item stores it: one word, one '@' with something
// before it and a '.' in what follows, only characters an item holds, and no ',' or ';' (which
// part the addresses of a list, as address books write them in one field).
bool isEmailAddress(std::string_view text);
// The e-mail address of a line, or "" when the line is no e-mail line.
std::string emailOf(std::string_view line);

// A URL as a web line's value: without "https://" or "http://", the characters an item cannot
// hold percent-encoded. `changed` says whether more than the scheme had to go.
std::string webValueOf(std::string_view url, bool& changed);
// The URL of a web line ("https://..."), or "" when the line is no web line.
std::string webAddressOf(std::string_view line);

// A phone label's words that are kinds a vCard TYPE names ("fax", "cell", "pager", "home",
// "work", "voice" for MAIN), in lower case, in the label's order; MOBILE counts as cell.
std::vector<std::string> phoneTypes(std::string_view label);
// Whether a phone's label is its TYPEs alone, each read back as the word it was, so the label
// needs no text of its own.
bool labelIsTypesOnly(std::string_view label);

}  // namespace kvmr::tool

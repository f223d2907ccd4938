/*
 * Runs the poppler command line tools on a PDF and parses their text output into pages, words and
 * fonts. Each reader builds a shell command with the path quoted, collects its output through
 * commandOutput and picks it apart line by line. Error output is discarded, so a tool that fails
 * shows up as an empty result, or as -1 for the page count. havePoppler lets a test find out
 * beforehand whether the tools are installed.
 */
#include "support/pdf_text.hpp"

#include <cstdio>
#include <regex>
#include <sstream>

namespace kvmr::test {

namespace {

// Within single quotes the shell takes everything literally except the quote itself, so each one
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& path) {
  std::string q = "'";
  for (char c : path) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string unescaped(std::string text) {
  // The ampersand comes last, so that "&amp;lt;" ends as the text "&lt;" and is not decoded a
  // second time into "<".
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities)
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1))
      text.replace(at, std::string(from).size(), to);
  return text;
}

}  // namespace

// Blocks until the command closes its output. The exit status is not reported, and a pipe that
// can't be opened gives an empty string.
std::string commandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

bool havePoppler() {
  return std::system(
             "command -v pdfinfo >/dev/null && command -v pdftotext >/dev/null && "
             "command -v pdffonts >/dev/null") == 0;
}

int pdfPageCount(const std::string& path) {
  const std::string info = commandOutput("pdfinfo " + quoted(path) + " 2>/dev/null");
  std::smatch m;
  if (!std::regex_search(info, m, std::regex(R"(Pages:\s+(\d+))"))) return -1;
  return std::stoi(m[1]);
}

std::vector<PdfWord> pdfWords(const std::string& path) {
  const std::string html = commandOutput("pdftotext -bbox " + quoted(path) + " - 2>/dev/null");
  std::vector<PdfWord> words;
  // The word's text may run up to the next "<", since a "<" inside a word is written as an entity,
  // which unescaped turns back afterwards.
  const std::regex word(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  int page = 0;
  std::istringstream in(html);
  std::string line;
  std::smatch m;
  while (std::getline(in, line)) {
    // Words carry no page number of their own, so the page tags are counted on the way; the first
    // one makes it page 1.
    if (line.find("<page ") != std::string::npos) ++page;
    if (!std::regex_search(line, m, word)) continue;
    words.push_back({page, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]),
                     unescaped(m[5])});
  }
  return words;
}

std::vector<std::string> pdfPageLines(const std::string& path, int page) {
  const std::string n = std::to_string(page);
  std::istringstream in(
      commandOutput("pdftotext -raw -f " + n + " -l " + n + " " + quoted(path) + " - 2>/dev/null"));
  // The form feed that ends the page can stand alone on a line, and is dropped along with blank
  // lines.
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line != "\f") lines.push_back(line);
  return lines;
}

std::vector<std::vector<std::string>> pdfAllPageLines(const std::string& path) {
  std::istringstream in(commandOutput("pdftotext -raw " + quoted(path) + " - 2>/dev/null"));
  // Starting with one empty page gives the text before the first form feed a place to go. "A",
  // form feed, "B", form feed gives {A}, {B} and an empty third page, which is removed at the end.
  std::vector<std::vector<std::string>> pages(1);
  for (std::string line; std::getline(in, line);) {
    // Each page ends in a form feed, which begins the next page's first line.
    for (size_t ff; (ff = line.find('\f')) != std::string::npos;) {
      // What stands before the form feed still belongs to the page that it ends.
      if (ff > 0) pages.back().push_back(line.substr(0, ff));
      pages.emplace_back();
      line.erase(0, ff + 1);
    }
    if (!line.empty()) pages.back().push_back(line);
  }
  // Just one page is removed, the one opened by the last form feed. Blank pages before it stay, so
  // that the index still gives the page number.
  if (pages.back().empty()) pages.pop_back();
  return pages;
}

std::vector<PdfFont> pdfFonts(const std::string& path) {
  const std::string table = commandOutput("pdffonts " + quoted(path) + " 2>/dev/null");
  std::vector<PdfFont> fonts;
  std::istringstream in(table);
  std::string line;
  int row = 0;
  while (std::getline(in, line)) {
    if (++row <= 2 || line.empty()) continue;  // the heading and its rule
    std::istringstream fields(line);
    PdfFont f;
    fields >> f.name;
    // name type [type...] encoding emb sub uni id gen: "emb" is the fifth from the end.
    std::vector<std::string> rest;
    for (std::string w; fields >> w;) rest.push_back(w);
    // Counting from the end works because the type can be several words: in "CID TrueType
    // Identity-H yes yes no 12 0" there are 8 words, and 8 - 5 = 3 is the first "yes". A shorter
    // line leaves the font as not embedded.
    if (rest.size() >= 5) f.embedded = rest[rest.size() - 5] == "yes";
    fonts.push_back(f);
  }
  return fonts;
}

}  // namespace kvmr::test

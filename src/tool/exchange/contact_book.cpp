#include "tool/exchange/contact_book.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

#include "tool/exchange/contact_count.hpp"
#include "tool/exchange/vdir.hpp"
#include "tool/support/input.hpp"
#include "tool/support/words.hpp"

namespace kvmr::tool {

namespace {

bool endsWithVcf(const std::string& name) {
  if (name.size() < 5) return false;  // a name, not ".vcf" alone
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".vcf";
}

// Whether the bytes hold a card at all: a .vcf file without one is told as such, not read
// as some other kind of address book.
bool holdsCard(std::string_view bytes) {
  constexpr std::string_view kBegin = "BEGIN:VCARD";
  auto same = [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) == static_cast<unsigned char>(b);
  };
  return std::search(bytes.begin(), bytes.end(), kBegin.begin(), kBegin.end(), same) != bytes.end();
}

int lineCount(std::string_view bytes) {
  const auto breaks = std::count(bytes.begin(), bytes.end(), '\n');
  return static_cast<int>(breaks) + (bytes.empty() || bytes.back() == '\n' ? 0 : 1);
}

// One file's contacts given to `each`, their lines moved past the files before it.
void add(ContactBook& book, const std::string& file, std::string_view bytes, int firstLine,
         const ContactSink& each) {
  std::vector<std::string> notes;
  readContacts(
      bytes,
      [&](Contact&& c) {
        c.line += firstLine;
        each(std::move(c));
      },
      notes);
  for (const auto& n : notes) book.notes.push_back(file + ": " + n);
  book.files.push_back(file);
  book.firstLines.push_back(firstLine);
}

}  // namespace

std::pair<std::string, int> ContactBook::fileAndLine(int line) const {
  // The last file that begins before the line.
  const auto after = std::upper_bound(firstLines.begin(), firstLines.end(), line - 1);
  if (after == firstLines.begin() || files.empty()) return {name, line};
  const size_t i = static_cast<size_t>(after - firstLines.begin()) - 1;
  return {files[std::min(i, files.size() - 1)], line - firstLines[i]};
}

std::string ContactBook::place(int line) const {
  const auto [file, own] = fileAndLine(line);
  return file + ":" + std::to_string(own);
}

ContactBook readContactBook(const std::string& path, int stdinFd) {
  std::vector<Contact> contacts;
  ContactBook book =
      readContactBook(path, stdinFd, [&](Contact&& c) { contacts.push_back(std::move(c)); });
  book.contacts = std::move(contacts);
  return book;
}

ContactBook readContactBook(const std::string& path, int stdinFd, const ContactSink& each) {
  ContactBook book;
  if (path == "-") {
    book.name = "standard input";
    const std::string bytes = readInputStream(stdinFd, book.name, kMaxBookBytes);
    ContactCount counted;
    counted.feed(bytes);
    refuseTooManyContacts(counted, book.name);
    add(book, book.name, bytes, 0, each);
    return book;
  }
  book.name = path;
  if (isStreamInput(path)) {
    // A pipe or standard input by its name: read as - is, to the same limit.
    const std::string bytes = readStreamInput(path, stdinFd, kMaxBookBytes);
    ContactCount counted;
    counted.feed(bytes);
    refuseTooManyContacts(counted, book.name);
    add(book, book.name, bytes, 0, each);
    return book;
  }
  if (!isFolder(path)) {
    // Too many contacts for an edition are told before the file is read whole.
    refuseTooManyContactsIn(path);
    const std::string bytes = readInputFile(path, kMaxBookBytes);
    add(book, path, bytes, 0, each);
    return book;
  }
  const std::string prefix = path.ends_with('/') ? path : path + "/";
  int nextLine = 0;
  size_t total = 0;
  ContactCount counted;
  for (const auto& entry : listFolder(path)) {
    const std::string file = prefix + entry.name;
    if (entry.kind == FolderEntry::kFolder) {
      book.notes.push_back(file + ": a folder; skipped, as the folders in " + path +
                           " are not read");
      continue;
    }
    if (entry.kind == FolderEntry::kLink) {
      book.notes.push_back(file + ": a link; skipped, as links are not followed");
      continue;
    }
    // The record `export --vdir` keeps of its files is no stray file in a folder it wrote.
    if (entry.name == kVdirRecord) continue;
    if (!endsWithVcf(entry.name)) {
      book.notes.push_back(file + ": not a .vcf file; skipped");
      continue;
    }
    std::string bytes;
    try {
      bytes = readInputFile(file, kMaxBookBytes, Links::kRefused);
    } catch (const Failure& cannot) {
      book.notes.push_back(std::string(cannot.what()) + "; left out");
      continue;
    }
    // Read as one file, the folder is held to the size of one.
    total += bytes.size();
    if (total > kMaxBookBytes)
      throw Failure("cannot read " + path + ": its .vcf files are longer than " +
                    grouped(static_cast<long long>(kMaxBookBytes)) +
                    " bytes together, the most an address book may be");
    if (!holdsCard(bytes)) {
      book.notes.push_back(file + ": no vCard in it; left out");
      continue;
    }
    counted.feed(bytes);
    refuseTooManyContacts(counted, path);
    add(book, file, bytes, nextLine, each);
    nextLine += lineCount(bytes);
  }
  if (book.files.empty()) book.notes.push_back(path + ": no .vcf file in it that could be read");
  return book;
}

}  // namespace kvmr::tool

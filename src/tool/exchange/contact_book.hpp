#pragma once
// Where an import's contacts come from: one address book file, a folder with a vCard file
// per contact (as a CardDAV sync keeps it), or standard input.

#include <string>
#include <vector>

#include "tool/exchange/contact.hpp"

namespace kvmr::tool {

struct ContactBook {
  std::string name;                // what was given, as messages name it ("standard input" for -)
  std::vector<std::string> files;  // the files read, in the order read ("standard input" for -)
  // The contacts of every file, in order. Their lines are counted through the files as if they
  // were one file: place() turns such a line back into the file and its own line.
  std::vector<Contact> contacts;
  // About the files themselves (skipped, left out, not UTF-8...), each naming its file.
  std::vector<std::string> notes;

  // "FILE:LINE" for a line of `contacts`: the file it is in and the line in that file.
  std::string place(int line) const;
  // The file a line of `contacts` is in, and that line in it.
  std::pair<std::string, int> fileAndLine(int line) const;

  // Where each file's lines begin in the count through all of them (0 for the first).
  std::vector<int> firstLines;
};

// The contacts of `path`: a vCard or CSV file; every file of a folder whose name ends in
// .vcf, in name order (not the folders below it, no links; every other name told as
// skipped, and a file that cannot be read told and left out while the rest are read); or,
// for "-" (or /dev/stdin, or a pipe by its name), what standard input (`stdinFd`) or the
// pipe gives, at most as long as a file may be. Throws
// Failure, in words, when `path` (or standard input) cannot be read at all.
ContactBook readContactBook(const std::string& path, int stdinFd = 0);
// The same, each contact given to `each` as soon as it is read, and none kept in the book.
ContactBook readContactBook(const std::string& path, int stdinFd, const ContactSink& each);

}  // namespace kvmr::tool

#pragma once
// An edition folder that carries its own tables, as `kvmr-edition build` writes them:
// tables.txt, pairs.bin and counts.txt beside the four database files, and date.txt, the day
// it was made. With them any browser reads any edition; without them the built-in tables serve.

#include <string>
#include <string_view>

#include "store/carried_edition.hpp"
#include "store/edition_folder.hpp"

namespace kvmr {

inline constexpr const char* kCarriedFiles[] = {"tables.txt", "pairs.bin", "counts.txt"};
inline constexpr const char* kDateFile = "date.txt";

struct CarriedFolder {
  std::string dir;
  EditionFolder folder;  // held, to read its stamp again
  std::string tables, pairs, madeOn;
  std::string origin;        // "the tables in DIR"
  std::string counts, date;  // counts.txt and date.txt as they are, for the stamp
  bool hasDate = false;
  std::string stamp;  // stamp.txt; empty when the edition has none (made before stamps)
  bool hasStamp = false;
  CarriedEdition edition{};  // views into the texts above
  CarriedFolder() = default;
  CarriedFolder(const CarriedFolder&) = delete;  // `edition` points into it
  CarriedFolder& operator=(const CarriedFolder&) = delete;
};

// True when DIR is seen to hold any of the carried table files (so it means to carry its
// tables).
bool carriesTables(const EditionFolder& folder);
bool carriesTables(const std::string& dir);
// Reads the carried tables of DIR. A file that is missing, unreadable, not a regular file,
// too large or not in its form is a RuntimeError at kAtLoadTables, in words. date.txt may be
// missing (an edition made before editions recorded their date): then madeOn stays empty;
// so may stamp.txt (made before editions carried a stamp): then nothing is compared.
void readCarriedFolder(const EditionFolder& folder, CarriedFolder& out);
void readCarriedFolder(const std::string& dir, CarriedFolder& out);
// Whether the folder's stamp.txt now differs from the one `folder` read: another build put
// a new edition in place since.
bool stampChangedSince(const CarriedFolder& folder);

// The creation date as the screens show it, and the three age thresholds compared with
// today's YYYYMMDD text: six months, one year and two years after it, the day kept as it is
// (so October 31 gives April 31, which only has to compare as text).
struct EditionDates {
  std::string creationDateText = "October 31, 1992";
  std::string sixMonths = "19930431";
  std::string oneYear = "19931031";
  std::string twoYears = "19941031";
};
// The dates of an edition made on `madeOn` (YYYY-MM-DD); empty gives the first edition's.
// A text that is not such a date is a RuntimeError at kAtLoadTables.
EditionDates editionDates(std::string_view madeOn);
// True when `text` is a calendar date written YYYY-MM-DD, in the years 1000 to 9997 (so that
// two years on still has four digits).
bool isEditionDate(std::string_view text);

}  // namespace kvmr

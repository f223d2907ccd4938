#pragma once
// Everything one run of the browser owns. Operations are free functions over it.

#include <array>
#include <string>

#include "console/console.hpp"
#include "screen/screen.hpp"
#include "store/carried_edition.hpp"
#include "store/carried_folder.hpp"
#include "store/edition_folder.hpp"
#include "store/store.hpp"

namespace kvmr {

// The cursors, texts and counts every loop and screen shares. Never reset during a run.
struct BrowseState {
  int requestedItem = 1;
  int currentItem = 0;
  int namePosition = 1;
  int keywordIndex = 1;
  int keywordListPosition = 1;
  int keywordListCount = 0;
  std::array<int, kKeywordItemsCapacity + 1> keywordItems{};  // entries 1..2250
  int geoIndex = 1;
  int itemCount = 0;
  std::string itemText;  // the item read last, which need not be the one the ITEM box shows
  int itemBoxItem = 0;   // the item the ITEM box shows (0 before it shows one)
  std::string nameBoxText;
  std::string keywordBoxText;
  std::string geoBoxText;
  std::string lastFindText;  // what ITEM mode's / looked for last, folded; n looks again
  std::string today;
  std::string databaseName = kDatabaseName;
  std::string creationDateText = "October 31, 1992";
  // Compared as texts with today's YYYYMMDD.
  std::string sixMonthThreshold = "19930431";
  std::string oneYearThreshold = "19931031";
  std::string twoYearThreshold = "19941031";
};

struct Program {
  explicit Program(Console& c) : console(c) {}
  Console& console;
  Screen screen{};
  BrowseState state{};
  Store store{};                        // the open edition: files, tables, pair table
  std::string databaseDirectory = ".";  // where the four files are
  EditionFolder folder{};               // that folder, held from the first look into it
  const CarriedEdition* edition = &embeddedEdition();
  CarriedFolder carriedFolder{};  // the tables of an edition folder that carries its own
};

}  // namespace kvmr

/*
 * Builds test editions in memory, writes them to a temporary folder and opens a program over them,
 * then reads back what its screen shows. A plan of stored texts, tables, name order and .KP
 * records goes into Browse, which leaves the main screen drawn, ready for a test's keys. The .KP
 * records are computed from the keyword rows, so the two have to be used together, and their items
 * stay within 1 to 539. The other helpers cut fixed columns out of a screen, compare two presented
 * screens or subtract read counters, without changing the program.
 */
#include "support/browse_fixture.hpp"

#include <cstdlib>

#include "modes/main_screen.hpp"
#include "run/edition_reading.hpp"
#include "shell/shell.hpp"
#include "support/snapshot.hpp"

namespace kvmr::test {

// Each row is the raw text of a quoted keyword, an item number and a rest. editionKeywordPointers
// takes a positive rest as the first .KP record of that keyword's group, so the positive rests
// must rise down the list, as they do here from 1 to 1512. The list is built on the first call and
// lives until the program ends, so the returned reference stays valid.
const std::vector<std::string>& editionKeywordRows() {
  // clang-format off
  static const std::vector<std::string> rows = {
    R"("-1",40,1)", R"("AMIGA",401,0)", R"("ART",10,3)", R"("ART-PR",32,16)",
    R"("AT",198,-355)", R"("AUDIOTAPES",155,-384)", R"("AUTHOR",147,0)",
    R"("BOARDGAMES",311,0)", R"("BOOK-CLUB",144,0)", R"("BOOK-DISTRIBUTOR",528,0)",
    R"("BOOK-PR",98,19)", R"("BOOK-PUBLISHER",12,22)", R"("BOOKS",372,0)",
    R"("BOOKS-ON-TAPE",384,0)", R"("BOOKSELLER",42,29)", R"("BOOKSTORE",40,39)", R"("CA",74,0)",
    R"("CALENDAR",4,69)", R"("CATALOG",28,89)", R"("COMICS",48,129)", R"("CONVENTION",1,131)",
    R"("COSTUMES",398,0)", R"("DB",1,276)", R"("DEALER",28,814)", R"("DIRECTORY",419,0)",
    R"("DISTRIBUTOR/BOOK",528,0)", R"("DUNGEONS&DRAGONS",401,0)", R"("ECOLOGY",198,846)",
    R"("EDITOR",22,848)", R"("F&V",362,0)", R"("FAN-DIRECTORY",419,0)", R"("FANTASY",180,0)",
    R"("FILM",293,-294)", R"("FILM-PR",293,0)", R"("FRACTALS",356,0)", R"("GALLERY",32,852)",
    R"("GAME-SOFTWARE",291,0)", R"("GAMES",311,-401)", R"("GAY",11,0)", R"("GRAPHICS",413,0)",
    R"("HUMAN-POTENTIAL-MOVEMENT",50,-244)", R"("IBM",401,0)", R"("JAPANIMATION",372,0)",
    R"("LESBIAN",212,0)", R"("LIBRARY",454,0)", R"("LOBBYING-GUIDE",33,0)",
    R"("MAGAZINE",5,854)", R"("MAIL-ORDER",42,900)", R"("MARKET",5,915)",
    R"("MOVIES/OLD",402,0)", R"("MUSIC",10,1009)", R"("NEBULA-JURY",435,0)",
    R"("OCCULTISM",180,0)", R"("OLD-MOVIES",402,0)", R"("OSWIN-T-GRALE-BOOKS",420,0)",
    R"("PLASTIC-MODELS",327,0)", R"("PLAY-BY-MAIL-GAMES",311,0)", R"("POETRY",126,1011)",
    R"("POLITICAL",198,0)", R"("POLITICAL-PR",98,0)", R"("PORNOGRAPHY",332,0)",
    R"("PR",1,1013)", R"("PR-ART",32,1274)", R"("PR-FILM",293,0)", R"("PRESS",33,1277)",
    R"("PUBLICATION",5,1279)", R"("PUBLISHER",6,1352)", R"("PUBLISHERS",408,0)",
    R"("REVIEWER/SMALL-PRESS",305,-404)", R"("ROLE-PLAYING-GAMES",311,0)", R"("SCIENCE",87,0)",
    R"("SMALL-PRESS",3,1470)", R"("SMALL-PRESS-REVIEWER",305,-404)", R"("SOFTWARE",291,1508)",
    R"("SURVIVALIST-BOOKS",463,0)", R"("THEATER",347,0)", R"("TV",402,0)",
    R"("VIDEO",172,1510)", R"("VIP",5,1512)", R"("WEIRD-STUFF!",457,0)", R"("WRITER",129,0)",
  };
  // clang-format on
  return rows;
}

// The numbers never fall down the list, and a state's row has the same number as the first prefix
// row under it: "NY" and "100" are both 44. A count is the distance to the start of what follows:
// "PA" starts at 162, so "NY" has 162 - 44 = 118 items, and "984" has 465 - 464 = 1. Moving one
// start therefore changes the count before it as well.
const std::vector<std::string>& editionGeoRows() {
  // clang-format off
  static const std::vector<std::string> rows = {
    R"("MA",1)", R"("010",1)", R"("012",2)", R"("016",5)", R"("018",8)", R"("021",11)",
    R"("022",14)", R"("023",17)", R"("RI",20)", R"("028",20)", R"("029",21)", R"("NH",23)",
    R"("032",23)", R"("ME",24)", R"("041",24)", R"("046",26)", R"("CT",28)", R"("061",28)",
    R"("063",29)", R"("067",31)", R"("068",32)", R"("NJ",34)", R"("070",34)", R"("071",36)",
    R"("074",37)", R"("078",39)", R"("086",40)", R"("088",42)", R"("NY",44)", R"("100",44)",
    R"("101",117)", R"("102",119)", R"("103",121)", R"("105",124)", R"("109",126)",
    R"("110",128)", R"("111",131)", R"("112",133)", R"("115",135)", R"("117",138)",
    R"("121",140)", R"("123",143)", R"("124",145)", R"("128",147)", R"("129",150)",
    R"("139",152)", R"("142",154)", R"("143",157)", R"("148",159)", R"("PA",162)",
    R"("168",162)", R"("172",163)", R"("176",164)", R"("180",166)", R"("190",167)",
    R"("191",169)", R"("193",170)", R"("DC",172)", R"("200",172)", R"("MD",173)",
    R"("207",173)", R"("208",175)", R"("209",177)", R"("211",178)", R"("212",180)",
    R"("214",182)", R"("VA",184)", R"("223",184)", R"("234",185)", R"("235",187)",
    R"("236",189)", R"("241",191)", R"("NC",192)", R"("270",192)", R"("274",194)",
    R"("275",196)", R"("287",198)", R"("GA",199)", R"("300",199)", R"("301",201)",
    R"("302",203)", R"("303",205)", R"("312",206)", R"("FL",208)", R"("323",208)",
    R"("324",210)", R"("326",211)", R"("327",213)", R"("328",215)", R"("333",217)",
    R"("334",218)", R"("335",220)", R"("338",222)", R"("AL",224)", R"("352",224)",
    R"("358",225)", R"("366",227)", R"("TN",229)", R"("370",229)", R"("372",231)",
    R"("373",232)", R"("374",234)", R"("MS",236)", R"("395",236)", R"("KY",238)",
    R"("402",238)", R"("420",239)", R"("OH",241)", R"("430",241)", R"("432",243)",
    R"("440",245)", R"("442",246)", R"("444",248)", R"("445",250)", R"("451",251)",
    R"("452",253)", R"("453",255)", R"("454",257)", R"("IN",258)", R"("460",258)",
    R"("462",260)", R"("473",262)", R"("477",264)", R"("MI",265)", R"("480",265)",
    R"("481",267)", R"("482",269)", R"("IA",271)", R"("502",271)", R"("503",272)",
    R"("513",274)", R"("WI",276)", R"("531",276)", R"("532",278)", R"("535",279)",
    R"("537",281)", R"("MN",283)", R"("551",283)", R"("554",284)", R"("MT",286)",
    R"("598",286)", R"("IL",288)", R"("600",288)", R"("601",290)", R"("602",291)",
    R"("603",293)", R"("604",295)", R"("605",297)", R"("606",298)", R"("611",300)",
    R"("613",302)", R"("618",304)", R"("622",305)", R"("MO",307)", R"("631",307)",
    R"("641",309)", R"("KS",311)", R"("660",311)", R"("665",312)", R"("NE",314)",
    R"("681",314)", R"("LA",316)", R"("701",316)", R"("707",318)", R"("OK",319)",
    R"("730",319)", R"("741",321)", R"("TX",323)", R"("750",323)", R"("752",324)",
    R"("770",326)", R"("772",328)", R"("778",330)", R"("787",331)", R"("799",333)",
    R"("CO",335)", R"("800",335)", R"("802",337)", R"("804",338)", R"("805",340)",
    R"("ID",342)", R"("838",342)", R"("UT",344)", R"("840",344)", R"("AZ",345)", R"("850",345)",
    R"("852",347)", R"("856",349)", R"("857",351)", R"("NM",352)", R"("871",352)",
    R"("875",354)", R"("NV",356)", R"("891",356)", R"("CA",358)", R"("900",358)",
    R"("902",360)", R"("904",363)", R"("906",366)", R"("907",369)", R"("908",372)",
    R"("910",374)", R"("911",377)", R"("913",380)", R"("914",383)", R"("916",386)",
    R"("917",389)", R"("918",391)", R"("920",394)", R"("921",397)", R"("924",400)",
    R"("926",403)", R"("940",405)", R"("941",408)", R"("943",411)", R"("945",414)",
    R"("946",417)", R"("947",420)", R"("949",422)", R"("951",425)", R"("954",428)",
    R"("956",431)", R"("959",434)", R"("OR",437)", R"("972",437)", R"("973",441)",
    R"("974",446)", R"("975",450)", R"("WA",455)", R"("981",455)", R"("982",458)",
    R"("983",461)", R"("984",464)", R"("AUSTRALIA",465)", R"("BULGARIA",478)",
    R"("CANADA",479)", R"("HOLLAND",485)", R"("NEW ZEALAND",492)", R"("NORWAY",498)",
    R"("POLAND",505)", R"("UNITED KINGDOM",512)", R"("USSR",539)",
  };
  // clang-format on
  return rows;
}

std::vector<int> editionKeywordPointers() {
  // Group start records of the rows with a positive rest, in row order.
  std::vector<int> starts;
  for (const auto& row : editionKeywordRows()) {
    // The rest is whatever follows the last comma: "ART",10,3 gives 3. Zero and negative rests
    // start no group and are passed over.
    const long rest = std::stol(row.substr(row.rfind(',') + 1));
    if (rest > 0) starts.push_back(static_cast<int>(rest));
  }
  std::vector<int> kp;
  for (size_t g = 0; g < starts.size(); ++g) {
    // A group ends where the next one starts, so the records come out without gaps: the first
    // starts at 1 and the next at 3, which makes it 2 long. The last group has no successor and
    // gets a fixed length of 2.
    const int length = g + 1 < starts.size() ? starts[g + 1] - starts[g] : 2;
    for (int k = 0; k < length; ++k) {
      // The remainder plus 1 keeps every item within 1 to 539. Steps of 13 repeat an item only
      // after 539 records, and the longest group has 538 (from 276 to 814), so no group holds an
      // item twice. For the first group, start 1, the items are 7 + 1 = 8 and 20 + 1 = 21.
      const int item = (starts[g] * 7 + k * 13) % 539 + 1;
      // The minus sign marks the last record of a group, so the first group is stored as 8, -21.
      kp.push_back(k + 1 == length ? -item : item);
    }
  }
  return kp;
}

// Numbering starts at 1, which leaves 0 free for presentedItem to mean that no item is shown. A
// count of 0 gives an empty list.
std::vector<std::string> numberedItems(int count) {
  std::vector<std::string> items;
  for (int n = 1; n <= count; ++n)
    items.push_back("ITEM " + std::to_string(n) + "*LINE TWO OF " + std::to_string(n));
  return items;
}

// The name order and the .KP records stay empty: the items then count as being in name order, and
// the one keyword has a rest of 0 and so needs no group.
EditionPlan plainEdition(int count) {
  EditionPlan plan;
  plan.items = numberedItems(count);
  plan.tables.keywordRows = {R"("ONLY",1,0)"};
  plan.tables.geoRows = {R"("MA",1)"};
  plan.tables.namePrefixRows = {R"("IT",1)"};
  return plan;
}

// The files have to be in the folder before openDatabase runs, and the colour is set before the
// main screen is drawn with it. The harness is declared after the folder in the class, so it is
// destroyed first, while the folder still exists.
Browse::Browse(const EditionPlan& plan) {
  makeEdition(plan.items, plan.nameOrder, plan.kp).writeTo(dir_.path());
  harness_ = std::make_unique<Harness>(dir_.str(), &plan.tables);
  openDatabase(p());
  p().screen.setColour(kNormalColour);
  drawMainScreen(p());
}

// A row with nothing but blanks in these columns gives an empty string.
std::string boxText(const Screen& screen, int row) {
  std::string text = cells(screen, row, 33, 76);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The blanks are kept, unlike in boxText, so a test can see where in the five columns the count
// stands.
std::string countField(const Screen& screen, int row) { return cells(screen, row, 72, 76); }

// Blank rows stay in the list as empty strings, so entry i is always screen row i + 3.
std::vector<std::string> itemBox(const Screen& screen) {
  std::vector<std::string> rows;
  for (int r = 3; r <= 13; ++r) rows.push_back(boxText(screen, r));
  return rows;
}

int presentedItem(const std::string& screenText) {
  const std::string line = presentedRow(screenText, 3);
  // The number begins five characters on, after "ITEM ", and atoi stops at the first character
  // that is no digit.
  const size_t at = line.find("ITEM ");
  return at == std::string::npos ? 0 : std::atoi(line.c_str() + at + 5);
}

// Both texts are walked in step, one line for each screen row, so they must have the same number
// of rows. The result holds row numbers from 1 in rising order, and is empty for equal screens.
std::vector<int> rowsChanged(const std::string& before, const std::string& after) {
  std::vector<int> rows;
  size_t a = 0, b = 0;
  for (int r = 1; r <= kRows; ++r) {
    const size_t aEnd = before.find('\n', a), bEnd = after.find('\n', b);
    // Comparing by length as well as by content means that a row which only grew or shrank counts
    // as changed.
    if (before.compare(a, aEnd - a, after, b, bEnd - b) != 0) rows.push_back(r);
    a = aEnd + 1;
    b = bEnd + 1;
  }
  return rows;
}

ReadCounts readsSince(const ReadCounts& before, const ReadCounts& now) {
  // The values are matched to the fields by position, so this order must follow the order in which
  // ReadCounts declares them.
  return {now.rpRecords - before.rpRecords, now.kpRecords - before.kpRecords,
          now.npRecords - before.npRecords, now.dataReads - before.dataReads,
          now.dataBytes - before.dataBytes, now.rpReads - before.rpReads};
}

// The skips are strict: a skip whose target is the last position is not made. F7 moves from 534 to
// 544, but from 535 it would reach 545 and so stays; F8 likewise moves from 444 and stays at 445.
// Single steps do reach the end, as the case of ten F3 presses from 535 shows.
std::vector<MoveCase> movesOver545() {
  using namespace fkeys;
  const std::vector<std::string> tenF3(10, F3);
  return {
      {"F2 goes to the first", 300, {F2}, 1},
      {"F2 on the first", 1, {F2}, 1},
      {"F3 steps on", 1, {F3, F3}, 3},
      {"F3 on the last", 545, {F3}, 545},
      {"F4 steps back", 10, {F4}, 9},
      {"F4 on the first", 1, {F4}, 1},
      {"F5 goes to the last", 1, {F5}, 545},
      {"F5 on the last", 545, {F5}, 545},
      {"F7 skips 10", 1, {F7}, 11},
      {"F7 at 534", 534, {F7}, 544},
      {"F7 at 535 is strict", 535, {F7}, 535},
      {"F3 ten times from 535", 535, tenF3, 545},
      {"F8 skips 100", 1, {F8}, 101},
      {"F8 at 444", 444, {F8}, 544},
      {"F8 at 445 is strict", 445, {F8}, 445},
  };
}

}  // namespace kvmr::test

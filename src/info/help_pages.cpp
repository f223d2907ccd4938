/*
 * Shows the help pages: each clears the screen, prints its text and waits for a key before it
 * returns, so a caller has to redraw its own screen afterwards. Pages made only of placed rows go
 * through showFixedPage. The GEO page takes the same steps itself because its first paragraph
 * flows, and the author page because it ends with waitToReturn instead of waitToContinue. The
 * texts are literals broken into rows by hand, so an edit that lengthens a row means moving words
 * to the next one by hand too.
 */
#include "info/help_pages.hpp"

#include "info/maker.hpp"
#include "run/key_reading.hpp"
#include "run/program.hpp"
#include "screen/primitives.hpp"

namespace kvmr {

namespace {
// A method page: fixed rows on a cleared screen, then one key at row 23.
void showFixedPage(Program& p, std::initializer_list<PlacedText> rows) {
  // Must come before the rows: they cover only their own places, and the caller's screen would
  // show through the gaps between them.
  p.screen.clear();
  // The array behind `rows` lives only until the caller's full expression ends, so the rows have
  // to be printed during this call and not kept for later.
  printPlaced(p.screen, rows);
  // The wait uses row 23, so a page's text has to end above it; the longest page that comes
  // through here, KEYWORD, ends at row 20.
  waitToContinue(p);
}
}  // namespace

// The positions of the four boxes are described in plain words, so a change to the layout of the
// main screen has to be carried over to rows 10 to 13 by hand.
void showItemHelp(Program& p) {
  // Rows missing from the list, here 9, 14 and 17, stay blank and separate the paragraphs. "loca-"
  // and "ting" on rows 15 and 16 are one word and have to stay on neighbouring rows.
  showFixedPage(p,
                {{1, 1, "A database is made up of ITEMs.  Each item is, in most cases, a name,"},
                 {2, 1, "address, telephone number(s), and several descriptive keywords.  Items"},
                 {3, 1, "are stored in the database in geographical order.  This means addresses"},
                 {4, 1, "with ZIP Codes are first, from lowest (Puerto Rico) to highest (Alaska),"},
                 {5, 1, "followed by foreign countries, and finally by items with no address"},
                 {6, 1, "(such as a book title with the author and publisher as part of the"},
                 {7, 1, "item--note: you can find the publishers address by using the NAME search"},
                 {8, 1, "capability!)."},
                 {10, 1, "The ITEM box is located in the upper right-hand corner of the screen."},
                 {11, 1, "The rather flat box just below the item box is the NAME box.  And just"},
                 {12, 1, "below the name box is the KEYWORD box.  The GEO box is on the bottom,"},
                 {13, 1, "right."},
                 {15, 1, "You can use any of these methods (ITEM, NAME, KEYWORD, GEO) for loca-"},
                 {16, 1, "ting things in this database."},
                 {18, 1, "A telephone number followed by (CS) is a Customer Service number, (TS)"},
                 {19, 1, "means Technical Support, and (BBS) indicates a Bulletin Board System."}});
}

// Key n stands on row 2n - 1: F2 on row 3, F8 on row 15. F6 keeps its row, though without text, so
// that the spacing holds. The help menu's table has no entry for this page; it offers showItemHelp
// instead.
void showItemKeysHelp(Program& p) {
  // F1, F9 and F10 are not listed, and F6 has no action in ITEM mode.
  showFixedPage(p, {{1, 15, "Help for Item Keys..."},
                    {3, 1, "F2  Displays the first item in the database"},
                    {5, 1, "F3  Displays the next item in the database"},
                    {7, 1, "F4  Displays the previous item in the database"},
                    {9, 1, "F5  Displays the last item in the database"},
                    {11, 1, "F6  "},
                    {13, 1, "F7  Skip the next 10 items in the database"},
                    {15, 1, "F8  Skip the next 100 items in the database"}});
}

void showNameHelp(Program& p) {
  // The sample names start at column 1 like everything else and are indented by spaces inside the
  // text, so changing the column would shift them on top of that indent.
  showFixedPage(p, {{1, 1, "The NAME of an item is the first line of that item/name & address."},
                    {2, 1, "You can move around the database on the basis of the names of items,"},
                    {3, 1, "which are stored in alphabetical order.  Names can be individual"},
                    {4, 1, "names or organization names.  For example, John Smith, would be in"},
                    {5, 1, "the database as:"},
                    {6, 1, "                    SMITH/JOHN"},
                    {8, 1, "The Smith Company would be found like this:"},
                    {10, 1, "                    SMITH CO/THE"},
                    {11, 1, "       or"},
                    {12, 1, "                    THE SMITH CO"},
                    {14, 1, "A, An, or The may be at the beginning or end of an organization"},
                    {15, 1, "name, depending on the typist's state of mind (or the organizations"},
                    {16, 1, "persistence about how their name is spelled)!  In most cases A, AN,"},
                    {17, 1, "and THE will not be at the beginning of a name."}});
}

// F3, F6 and F9 are named in the text itself, so giving those keys other actions in KEYWORD mode
// means editing this page as well.
void showKeywordHelp(Program& p) {
  // Rows 9 and 10, on the choice of words, are referred to by the author page; reword the two
  // together.
  showFixedPage(p,
                {{1, 1, "By KEYWORD I mean subject, or descriptor.  When you don't know where"},
                 {2, 1, "you are, and can't remember names, then this is the method to use to"},
                 {3, 1, "find something.  Think of any subject of interest, and use the KEYWORD"},
                 {4, 1, "method by pressing the appropriate functions keys.  Use the F6 key to"},
                 {5, 1, "enter a KEYWORD of your choice.  Use the F3 key to scroll through the"},
                 {6, 1, "list of keywords.  Note that there are several hundred keywords for"},
                 {7, 1, "this database!"},
                 {9, 1, "I should say a few words about my choice of words.  The few words are"},
                 {10, 1, "that the words are my choice.  Besides, there aren't that many of them."},
                 {11, 1, "You can look through the whole list of keywords.  There's bound to be"},
                 {12, 1, "something in this list of interest to you.  Go ahead.  Try it."},
                 {14, 1, "Another possibility for keyword searches is to look for your subject"},
                 {15, 1, "using the NAME method.  Often an organization name begins with a word"},
                 {16, 1, "that describes what they do."},
                 {18, 1, "The right hand side of the KEYWORD box tells you how many items there"},
                 {19, 1, "are with that keyword.  Use the F9 key to scroll through the sublist of"},
                 {20, 1, "items with that keyword."}});
}

void showGeoHelp(Program& p) {
  // The first paragraph is printed as one stream without ending a line: each piece is too
  // long for what is left of the row before it, so the screen starts it on a row of its own.
  static constexpr std::string_view kFlowing[] = {
      "Items are stored in this database in geographical order.  That means",
      "Zip code order for addresses in the United States, and by country for",
      "addresses outside the US.  So after US addresses you would find Austria,",
      "Canada, France, Norway, Paraguay, USSR/CIS/whatever, Zimbabwe, etc.",
      "Items with no address are located after these items.  The GEO (GEOgra-",
      "phical) function allows you to move around in the database on the basis",
      "of where in the country, or rest of the world, something, some place, is",
      "located.  Using the F6 key you can enter a specific state (two character",
      "abbreviation) code, three digit SCF (first three digits of a Zip code),",
      "or the first several characters of a country name.  The program will attempt",
      "to find the first item at that location (state, Zip code, country)."};
  Screen& s = p.screen;
  // No locate() follows, unlike in showAgeNotice, so the paragraph starts wherever clear() leaves
  // the cursor.
  s.clear();
  // The row breaks depend on the lengths. On an 80-column row the first piece takes 68 columns and
  // leaves 12, too few for the 69 of the second, which therefore starts a new row. A piece cut
  // short enough to fit behind its neighbour would join it without even a space, and one longer
  // than the row would no longer fit on it; the longest now has 76. The order of the array is the
  // order on the screen, and "GEOgra-" needs "phical)" right after it.
  for (std::string_view piece : kFlowing) s.print(piece);
  // The eleven pieces above take eleven rows, so from the top of the screen they end on row 11 and
  // row 12 stays blank before this paragraph. One more piece would use up the gap, and a further
  // one would run into row 13.
  printPlaced(s, {{13, 1, "The GEO box is located in the lower, right corner of the screen.  The"},
                  {14, 1, "left side of the box contains the state, SCF, or country, of the cur-"},
                  {15, 1, "rent item.  The right hand side of the GEO box tells you the number of"},
                  {16, 1, "items at that location (in that state, SCF, etc)."}});
  waitToContinue(p);
}

void showAuthorPage(Program& p) {
  Screen& s = p.screen;
  s.clear();
  // The last three rows come from shared constants, so a new address is entered there and not
  // here. kAuthorAddress needs at least two entries, and each text has to fit in what is left of
  // the row from column 15. Row 20 is left out to set the mail line apart.
  printPlaced(
      s, {{1, 1, "I wrote this program, and I typed in most of the items in this database."},
          {2, 1, "My name is Ambrose Quillfeather, and for most of my working life I have"},
          {3, 1, "been the sort of person who keeps the flyers, the catalogs, the convention"},
          {4, 1, "programs and the little cards that fall out of magazines.  Around 1985 the"},
          {5, 1, "shoe boxes full of them took over a closet, and my family suggested, very"},
          {6, 1, "kindly, that something be done.  This program is the something."},
          {7, 1, "Every item was typed by hand from a letter, a flyer, a phone call or the"},
          {8, 1, "back of a book, so the mistakes you find are mine and nobody else's.  If"},
          {9, 1, "an organization has moved, changed its name, or vanished without a trace,"},
          {10, 1, "or if you know of one that belongs in the next edition, please write and"},
          {11, 1, "tell me.  Corrections are always welcome, new items even more so, and"},
          {12, 1, "every letter gets read, usually at the kitchen table over a cup of coffee."},
          {13, 1, "The program itself was written in the evenings, after the typing.  It is"},
          {14, 1, "meant to be simple: a few keys, a few boxes, and no manual to lose.  If"},
          {15, 1, "something about it puzzles you, that is my fault too, and I would like to"},
          {16, 1, "hear about it.  Suggestions for keywords are especially welcome, since,"},
          {17, 1, "as the KEYWORD page admits, the words are my choice.  Write to me at:"},
          {18, 15, kAuthorAddress[0]},
          {19, 15, kAuthorAddress[1]},
          {21, 15, kAuthorMail}});
  waitToReturn(p);
}

}  // namespace kvmr

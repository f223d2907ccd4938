#pragma once
// An edition as a static web site: a page, its stylesheet and script (built into the tool), and
// the data as small script files the page loads as it needs them, the indexes apart from the
// items, the items in pieces. Every data file is one call, `kvmrData("NAME",` then the JSON on
// a line of its own, then `);`: a page opened from file:// may load a script but may not read
// a file, and this way the one set of files works from a web server and from a folder alike.

#include <string>
#include <string_view>
#include <vector>

#include "tool/edition/edition_items.hpp"
#include "tool/edition/opened_edition.hpp"

namespace kvmr::tool {

// Items to a piece: small enough that one piece loads within a key's time.
inline constexpr size_t kSiteItemsPerPiece = 128;

struct SiteFile {
  std::string name;  // a plain name: every file of the site stands in the one folder
  std::string bytes;
};

// The site of the items `selected` (their numbers, in stored order) of the opened edition,
// made on `madeOn` (YYYY-MM-DD); `items` are the edition's, as readEditionItems reads them.
// `selection` says in words what was selected ("" for the whole edition).
std::vector<SiteFile> siteFiles(OpenedEdition& e, const std::vector<int>& selected,
                                const std::vector<EditionItem>& items, std::string_view madeOn,
                                std::string_view selection);

// Whether a file in the site's folder is one of the pieces a site writes (items-N.js), so
// that the pieces of an earlier, larger site can be taken away.
bool isSitePiece(std::string_view name);

// The tables the page's script spells a typed text with, as the terminal's find spells it,
// as JSON: `cp437` the code page's 256 characters in order, `upper` each small letter with a
// mark and its capital, `plain` each character with marks and its plain capitals.
std::string siteFoldTables();

}  // namespace kvmr::tool

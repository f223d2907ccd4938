#pragma once
// The four boxes of the main screen, each drawn from what it shows: none reads or changes the
// run's state. Each box line is blanked first and written without a line end, so nothing
// scrolls and nothing of a longer previous text survives.

#include <optional>
#include <string_view>

namespace kvmr {

class Screen;

// The ITEM box: the first lines of the item text's display lines, each cut to the box.
void drawItemBox(Screen& screen, std::string_view itemText);
void drawNameBox(Screen& screen, std::string_view name);
// The keyword, and the number of its items over the end of the line.
void drawKeywordBox(Screen& screen, std::string_view keyword, int itemCount);
// The location's code, and the number of its items when it has a count.
void drawGeoBox(Screen& screen, std::string_view code, std::optional<int> itemCount);

}  // namespace kvmr

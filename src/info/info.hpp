#pragma once
// The help menu and its pages, the profile, the age notices and the ordering pages.

#include <string_view>

namespace kvmr {

struct Program;

// Until F10: the menu, then the page its key asks for.
void runHelpMenu(Program& p);
// The menu screen alone; the cursor is left at row 21, column 1.
void drawHelpMenu(Program& p);
void showItemHelp(Program& p);
void showItemKeysHelp(Program& p);
void showNameHelp(Program& p);
void showKeywordHelp(Program& p);
void showGeoHelp(Program& p);
void showAuthorPage(Program& p);
void showProfile(Program& p);
void showAgeNotice(Program& p, std::string_view ageText);
void showOrderingPage(Program& p);
void showOtherDatabasesPage(Program& p);
void showYourDatabasePage(Program& p);

// The maker's name as every screen shows it.
inline constexpr std::string_view kMakerName = "Marrowind Software";

}  // namespace kvmr

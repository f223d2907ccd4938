#pragma once
// Fixed rows and columns of the main screen that every screen shares.

namespace kvmr {

struct ScreenLayout {
  int legendRow = 3;
  int legendColumn = 3;
  int itemBoxRow = 3;
  int itemBoxLines = 11;
  int nameBoxRow = 16;
  int keywordBoxRow = 19;
  int geoBoxRow = 22;
  int boxTextColumn = 33;
  int boxTextWidth = 44;
  int countColumn = 72;  // boxTextColumn + 39
  constexpr int markerColumn() const { return boxTextColumn - 4; }
};

// The one layout: the same for every run and every screen.
inline constexpr ScreenLayout kLayout{};

}  // namespace kvmr

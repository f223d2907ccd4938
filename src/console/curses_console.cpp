// First cut of the terminal console: shows the screen and reads keys.
#include "console/curses_console.hpp"

#include <curses.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <ctime>
#include <thread>

#include "console/cp437.hpp"
#include "screen/screen.hpp"

namespace kvmr {

namespace {

bool g_open = false;

class CursesConsole : public Console {
 public:
  void present(const Screen& screen) override {
    for (int r = 1; r <= kRows; ++r) {
      for (int c = 1; c <= kColumns; ++c) {
        const Cell& cell = screen.at(r, c);
        char32_t u = cp437ToUnicode(cell.ch);
        wchar_t w[2] = {static_cast<wchar_t>(u), 0};
        cchar_t cc;
        setcchar(&cc, w, (cell.colour & 16) ? A_BLINK : A_NORMAL, 0, nullptr);
        mvadd_wch(r - 1, c - 1, &cc);
      }
    }
    move(screen.row() - 1, screen.column() > kColumns ? kColumns - 1 : screen.column() - 1);
    refresh();
  }
  void waitForKey(const Screen& screen) override {
    present(screen);
    if (pending_ == ERR) {
      timeout(-1);
      pending_ = getch();
    }
  }
  std::string readKeyNoWait() override {
    int ch = pending_;
    pending_ = ERR;
    if (ch == ERR) {
      timeout(0);
      ch = getch();
    }
    if (ch == ERR) return "";
    if (ch >= KEY_F(1) && ch <= KEY_F(10)) return keys::F(ch - KEY_F(0));
    if (ch == '\n' || ch == KEY_ENTER) return "\r";
    if (ch == KEY_BACKSPACE || ch == 127) return "\b";
    if (ch < 256) return std::string(1, static_cast<char>(ch));
    return "";
  }
  void beep(const Screen& screen) override {
    present(screen);
    ::beep();
    std::this_thread::sleep_for(std::chrono::milliseconds(440));
  }
  void pause(const Screen& screen, double seconds) override {
    present(screen);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  }
  LocalTime now() override {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
  }

 private:
  int pending_ = ERR;
};

}  // namespace

std::unique_ptr<Console> openCursesConsole(std::string& why) {
  if (!isatty(0) || !isatty(1)) {
    why = "kvmr needs a terminal: standard input and output must not be redirected";
    return nullptr;
  }
  std::setlocale(LC_ALL, "");
  if (!initscr()) {
    why = "kvmr cannot use this terminal";
    return nullptr;
  }
  g_open = true;
  raw();
  noecho();
  keypad(stdscr, TRUE);
  return std::make_unique<CursesConsole>();
}

void closeCursesConsole() {
  if (g_open) endwin();
  g_open = false;
}

}  // namespace kvmr

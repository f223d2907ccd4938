#pragma once
// What a long print tells while it runs: after its first second, a line that counts the
// pages, rewritten in place on a terminal and written again each second elsewhere.

#include <chrono>
#include <iosfwd>
#include <string>

namespace kvmr::tool {

class Progress {
 public:
  using Clock = std::chrono::steady_clock;
  // `inPlace`: `err` is a terminal, where the line is rewritten with a carriage return.
  Progress(std::ostream& err, std::string what, bool inPlace,
           Clock::duration quiet = std::chrono::seconds(1));
  // `pages` are done (of `total`, when it is known).
  void pages(int pages, int total = 0);
  // The last count, and the line ended on a terminal; nothing if nothing was told.
  void done(int pages);

 private:
  void tell(int pages, int total);
  std::ostream& err_;
  std::string what_;
  bool inPlace_;
  Clock::time_point start_;
  Clock::duration quiet_;
  Clock::time_point lastTold_{};
  bool told_ = false;
};

}  // namespace kvmr::tool

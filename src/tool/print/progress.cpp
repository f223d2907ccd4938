/*
 * Counts pages on an error stream during a long print, at a limited pace. pages() writes through
 * tell() only once the quiet time since construction and the gap since the last count have both
 * passed. done() repeats the count only if one was told, so a short print stays silent.
 */
#include "tool/print/progress.hpp"

#include <ostream>

#include "text/printable.hpp"
#include "tool/support/words.hpp"

namespace kvmr::tool {

Progress::Progress(std::ostream& err, std::string what, bool inPlace, Clock::duration quiet)
    : err_(err), what_(std::move(what)), inPlace_(inPlace), start_(Clock::now()), quiet_(quiet) {}

void Progress::tell(int pages, int total) {
  const std::string count =
      total > 0 ? grouped(pages) + " of " + plural(total, "page") : plural(pages, "page");
  const std::string line = "kvmr-edition: " + what_ + ": " + count;
  if (inPlace_) {
    // Back to the line's start and the rest of it cleared: the next count takes its place.
    err_ << '\r' << printable(line) << "\x1b[K" << std::flush;
  } else {
    say(err_, line);
  }
  told_ = true;
}

void Progress::pages(int pages, int total) {
  const Clock::time_point now = Clock::now();
  if (now - start_ < quiet_) return;
  // Elsewhere than on a terminal each count adds a line, so the gap there is five times longer.
  const auto gap = inPlace_ ? std::chrono::milliseconds(200) : std::chrono::milliseconds(1000);
  if (told_ && now - lastTold_ < gap) return;
  lastTold_ = now;
  tell(pages, total);
}

void Progress::done(int pages) {
  if (!told_) return;
  tell(pages, pages);
  if (inPlace_) err_ << "\n" << std::flush;
}

}  // namespace kvmr::tool

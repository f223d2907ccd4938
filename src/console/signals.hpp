#pragma once
// Signals turned into bytes on a pipe that every wait of the terminal console watches, so that
// the terminal is put back and the screen repainted from ordinary code, never from inside a
// handler. Only faults, after which the program cannot go on, put the terminal back from the
// handler, with what was prepared for it in advance.

#include <termios.h>

#include <string>
#include <vector>

namespace kvmr::signals {

// Installs the handlers (a signal ignored by whoever started us stays ignored); false when
// the pipe cannot be made.
bool install();
// Puts back what was there before install() and closes the pipe.
void remove();

// The pipe's end to watch for signals that arrived.
int pipe();
// Whether a signal arrived since the last take(); spares a read when none did.
bool arrived();
// The signals that arrived, in order; empties the pipe.
std::vector<int> take();

// A read of the terminal that waits without a poll: a signal that arrives before or while it
// waits cuts it short (-1 with EINTR), so that the wait never sleeps on a signal not served.
// `prepareRead` sets it up for the terminal `fd` (false: then only poll() serves signals);
// `readOrSignal` returns the bytes read, 0 when the terminal has no more to give, or -1.
bool prepareRead(int fd);
long readOrSignal(void* buffer, unsigned long size);

// Whether the signal's default action ends the process: the console then ends with 128 + n.
bool isEnding(int signal);

// What a fault puts back before the program dies: the terminal's settings and the bytes
// that leave the full-screen mode. Bytes longer than the room kept for them are not sent.
void prepareFaultLeave(const termios* shellModes, const std::string& leaveBytes);

}  // namespace kvmr::signals

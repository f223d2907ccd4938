#pragma once
// The user's own text editor, run on a file of ours and waited for.

#include <string>

namespace kvmr::tool {

// The editor the user has chosen: $VISUAL, else $EDITOR (either when not empty), else vi.
std::string chosenEditor();

// Runs `editor` on the file at `path` and waits for it to end; returns its exit status, or
// 128 + n when signal n ended it. The editor's command is read by /bin/sh, so that it may
// carry options ("emacs -nw"), but the path reaches the editor as an argument of its own,
// never read by the shell. While the editor runs, Ctrl-C and Ctrl-\ are the editor's: this
// process ignores them. Throws Failure when the editor cannot be started.
int runEditor(const std::string& editor, const std::string& path);

}  // namespace kvmr::tool

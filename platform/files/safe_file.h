// safe_file: the files the program saves (plots, coefficients, responses) and their directories.
// A file is written to a new temporary file in its directory, opened so that it can be neither
// an existing file nor a symlink, and then renamed over its name: a reader never sees half a
// file, and an existing file or symlink of that name is replaced, never written through.  A
// fatal signal while the file is written removes its temporary (restorer.h); names that are
// taken already (left by a run that was killed) are passed over.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "platform/draw/outputs.h"  // numbered_path: the saved files' names

namespace platform {

// Writes `path` with `write`, which returns false with a reason on failure.  Returns false with
// the reason (the system's error text, e.g. "No space left on device") in `error`.  A character
// device or a FIFO of that name (/dev/null, a pipe) is written in place, never replaced; a block
// device is refused.
bool write_file_safely(const std::string& path, const std::function<bool(std::FILE*, std::string&)>& write,
                       std::string& error);
bool write_text_file(const std::string& path, const std::string& contents, std::string& error);

// A directory to save files in: created with its parents if missing, checked to be a directory
// one can create files in whose name leaves room for the files' names, and locked (flock) for
// the rest of the run, so that a second run saving into it at the same time is refused and the
// files of one design always come from one run.  Returns false with a reason.
bool prepare_directory(const std::string& dir, std::string& error);
// Lets go of the directories' locks (the run is over).
void release_directory_locks();

}  // namespace platform

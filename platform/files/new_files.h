// new_files: what the files room's writers share: a new file of a name no one else has, in
// the directory of a path, and the system's words for an error.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace platform {

// The system's words for errno `err` ("No space left on device").
std::string reason(int err);

// The directory part of `path` ("." for a bare name, "/" for one in the root).
std::string directory_of(const std::string& path);

// The longest name the program gives a file in a save directory: a temporary
// (".fir-4194304-ffffffff.tmp") or a numbered file ("coefficients-2147483647.txt"), with room.
constexpr std::size_t longest_name = 40;

// Creates a new file `dir`/`stem`N`suffix` that no one else has (O_EXCL, never through a
// symlink), N the first free of 0, 1, 2, ... (`bare_first`: nothing, -1, -2, ...), then random:
// names left behind by an earlier run are passed over.  The restorer removes the file if a fatal
// signal comes before it is renamed or removed (see forget_temporary).  Returns the descriptor,
// or -1 with errno.
int create_new_file(const std::string& dir, const std::string& stem, const char* suffix, mode_t mode,
                    bool bare_first, std::string& path);

}  // namespace platform

// safe_file: the files the program writes (coefficients, responses, plots) and the directories
// of saved files.  What an output's name stands for decides how it is written:
// - standard output ("-", or another name of the same file, such as /dev/stdout), a character
//   device, a FIFO or a socket: opened and written in place, never renamed over, so that
//   /dev/null stays the device and a FIFO's reader gets the bytes;
// - a regular file, or a name still free: written to a new temporary beside it (same
//   directory), fsynced and renamed over the name, so that a reader never sees half a file.  An
//   existing file keeps its mode, and its owner where the user may give it away.  A symbolic
//   link is followed: the file it names is replaced and the link stays;
// - refused, with the reason: a directory; a read-only file (as rm asks before removing one, the
//   program does not replace what its owner protected); a file with more than one hard link
//   (replacing it would part its names, writing it in place would not be whole-or-nothing: the
//   user decides); a FIFO that no process reads (the run would wait for ever).
// The outputs of a run are one set (OutputFiles): every one is checked, its temporary made or its
// device opened, before the first is written, and the temporaries are renamed only once every
// output has been written, so that a failure leaves every regular file as it was.  A fatal
// signal meanwhile removes the temporaries (restorer.h).
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/draw/outputs.h"  // numbered_path: the saved files' names

namespace platform {

// Writes one output's bytes to `file`; false with the reason in its string on failure.
using WriteFunction = std::function<bool(std::FILE*, std::string&)>;

// One run's outputs.  Usage: add each name, prepare, write each, commit.  Destroyed without a
// commit (or after a failed write) it removes its temporaries: no regular file is touched.
class OutputFiles {
public:
    // `lock`: each regular file is locked for the set's life (a lock file beside it,
    // ".fir-HASH.lock", removed at the end), so that a second run writing the same file at the
    // same time is refused in prepare and two runs never mix their sets.
    explicit OutputFiles(bool lock = true);
    ~OutputFiles();
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;

    // Adds an output; "-" is standard output.  `label` names it in the reason of another output
    // that names the same file ("--output"; empty: its name).  Returns its number for write.
    int add(const std::string& name, const std::string& label = std::string());
    // Checks every output (kind, directory, no two the same file, locks), then makes the
    // temporaries and opens the devices.  False with the reason in `error` and the failing
    // output in failed(); nothing has been changed then.
    bool prepare(std::string& error);
    int failed() const { return failed_; }
    // The name as given, and whether the output is the program's standard output.
    const std::string& name(int output) const;
    bool is_standard_output(int output) const;
    // Writes one output whole: a stream at once, a file to its temporary (flushed and synced).
    // False with the reason; the set will then not replace any file.
    bool write(int output, const WriteFunction& write, std::string& error);
    // Renames every written temporary over its file (false with the reason, failed() naming the
    // output) and lets go of the locks.  After a failed write, or with an output not written at
    // all, it only removes the temporaries and returns false with an empty `error`.
    bool commit(std::string& error);

private:
    struct Target;
    static bool examine(Target& t, std::string& error);
    void undo();

    bool lock_;
    bool prepared_ = false;
    bool write_failed_ = false;
    int failed_ = -1;
    std::vector<Target> targets_;
};

// Descriptor 1 was closed when the program started (and now holds /dev/null so that nothing
// else takes its number): an output to standard output is then refused, never lost unseen.
void note_standard_output_closed();

// One file written as a set of one, unlocked (the save directories have their own lock).
// Returns false with the reason (the system's error text, e.g. "No space left on device").
bool write_file_safely(const std::string& path, const WriteFunction& write, std::string& error);
bool write_text_file(const std::string& path, const std::string& contents, std::string& error);

// A directory to save files in: created with its parents if missing, checked to be a directory
// one can create files in whose name leaves room for the files' names, and locked (flock) for
// the rest of the run, so that a second run saving into it at the same time is refused and the
// files of one design always come from one run.  Returns false with a reason.
bool prepare_directory(const std::string& dir, std::string& error);
// Lets go of the directories' locks (the run is over).
void release_directory_locks();

}  // namespace platform

// output_target: one output of a run's set as OutputFiles keeps it, from its check to its
// replacement.  For output_set.cpp and output_checks.cpp alone.
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/files/safe_file.h"

namespace platform {

struct OutputFiles::Target {
    enum Kind { standard_output, stream, file };
    std::string name;  // as given
    std::string label;
    std::string path;  // a file: the one written at last (links followed)
    Kind kind = file;
    bool exists = false;
    struct stat found {};  // the existing file's (followed)
    // What tells two outputs apart: the file's device and inode, or a new file's directory and name.
    dev_t dev = 0;
    ino_t ino = 0;
    std::string new_name;
    int fd = -1;  // a stream's descriptor, or a file's temporary
    bool own_fd = false;
    std::string temporary;
    std::string lock_path;
    int lock_fd = -1;
    bool written = false;
};

}  // namespace platform

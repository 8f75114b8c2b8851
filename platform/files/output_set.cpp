// output_set: the outputs of a run as one set (OutputFiles, see safe_file.h): each written by
// what it names (a temporary renamed over a regular file, or in place), and replaced together;
// undone when the set fails.  Checking and preparing them is output_checks.cpp.
#include "platform/files/safe_file.h"
#include "platform/files/output_target.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/system/messages.h"
#include "platform/system/restorer.h"
#include "platform/system/writer.h"

#include "platform/files/new_files.h"

namespace platform {

namespace {

// stdio over a descriptor through write_all (interrupted, partial and non-blocking writes
// retried), for every kind of output alike.
ssize_t cookie_write(void* cookie, const char* data, std::size_t size)
{
    if (!write_all(*static_cast<int*>(cookie), data, size)) return -1;
    return static_cast<ssize_t>(size);
}

}  // namespace



OutputFiles::OutputFiles(bool lock) : lock_(lock) {}

OutputFiles::~OutputFiles() { undo(); }

int OutputFiles::add(const std::string& name, const std::string& label)
{
    Target t;
    t.name = name;
    t.label = label;
    targets_.push_back(t);
    return static_cast<int>(targets_.size()) - 1;
}

const std::string& OutputFiles::name(int output) const { return targets_.at(static_cast<std::size_t>(output)).name; }

bool OutputFiles::is_standard_output(int output) const
{
    return targets_.at(static_cast<std::size_t>(output)).kind == Target::standard_output;
}

void OutputFiles::undo()
{
    for (Target& t : targets_) {
        if (!t.temporary.empty()) {
            restorer::HeldSignals held;
            unlink(t.temporary.c_str());
            restorer::remove_temporary(t.temporary.c_str());
            t.temporary.clear();
        }
        if (t.fd >= 0 && t.own_fd) close(t.fd);
        t.fd = -1;
        if (t.lock_fd >= 0) {
            // Removed while still held: a run that opened it meanwhile finds it gone and tries again.
            restorer::HeldSignals held;
            unlink(t.lock_path.c_str());
            restorer::remove_temporary(t.lock_path.c_str());
            close(t.lock_fd);
            t.lock_fd = -1;
        }
    }
    prepared_ = false;
}

bool OutputFiles::write(int output, const WriteFunction& write, std::string& error)
{
    Target& t = targets_.at(static_cast<std::size_t>(output));
    if (!prepared_ || t.fd < 0) {
        error = reason(EBADF);
        write_failed_ = true;
        return false;
    }
    cookie_io_functions_t io {};
    io.write = cookie_write;
    std::FILE* file = fopencookie(&t.fd, "w", io);
    if (!file) {
        error = reason(errno);
        write_failed_ = true;
        return false;
    }
    std::setvbuf(file, nullptr, _IOFBF, 1 << 16);
    errno = 0;
    bool ok = write(file, error);
    errno = 0;
    if (std::fflush(file) != 0 || std::ferror(file)) {
        if (ok) error = reason(errno ? errno : EIO);
        ok = false;
    }
    std::fclose(file);
    if (ok && t.kind == Target::file && fsync(t.fd) != 0) {
        error = reason(errno);
        ok = false;
    }
    t.written = ok;
    if (!ok) write_failed_ = true;
    return ok;
}

bool OutputFiles::commit(std::string& error)
{
    failed_ = -1;
    // An output never written (the run failed before it could make it) fails the set as a failed
    // write does: no file of a run that did not make all of them is replaced.
    bool all_written = true;
    for (const Target& t : targets_) all_written = all_written && t.written;
    if (!prepared_ || write_failed_ || !all_written) {
        undo();
        error.clear();
        return false;
    }
    bool ok = true;
    for (std::size_t i = 0; i < targets_.size(); i++) {
        Target& t = targets_[i];
        if (t.kind != Target::file || !t.written || t.temporary.empty()) continue;
        close(t.fd);
        t.fd = -1;
        restorer::HeldSignals held;
        if (std::rename(t.temporary.c_str(), t.path.c_str()) != 0) {
            if (ok) {
                error = reason(errno);
                failed_ = static_cast<int>(i);
            }
            ok = false;
            continue;
        }
        restorer::remove_temporary(t.temporary.c_str());
        t.temporary.clear();
        // The rename itself on the disk, too.
        int dir = open(directory_of(t.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            fsync(dir);
            close(dir);
        }
    }
    undo();
    return ok;
}

}  // namespace platform

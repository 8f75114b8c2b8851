// safe_file: one file written as a set of one, and the directories of saved files (see
// safe_file.h); the output set itself is output_set.cpp.
#include "platform/files/safe_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include "platform/files/new_files.h"
#include "platform/system/messages.h"
#include "platform/system/restorer.h"
#include "platform/system/writer.h"

namespace platform {

namespace {

// mkdir -p: creates every missing component of `dir`.
bool make_directories(const std::string& dir, std::string& error)
{
    for (std::size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos != dir.size() && dir[pos] != '/') continue;
        std::string part = dir.substr(0, pos);
        if (part.empty() || part.back() == '/') continue;
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            error = "cannot create " + quoted_name(part) + ": " + reason(errno);
            return false;
        }
    }
    return true;
}

// The save directories this process has locked, kept open for the run's life.
struct Locked {
    dev_t dev;
    ino_t ino;
    int fd;
};
std::vector<Locked> locked;

// An advisory lock on `dir` for the rest of the run, so that two runs never number their files
// into one directory at once.  Taken once per directory (plots and coefficients may share one).
bool lock_directory(const std::string& dir, std::string& error)
{
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        error = reason(errno);
        if (fd >= 0) close(fd);
        return false;
    }
    for (const Locked& l : locked)
        if (l.dev == st.st_dev && l.ino == st.st_ino) {
            close(fd);
            return true;
        }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = errno == EWOULDBLOCK ? "another run of fir is saving files in it" : reason(errno);
        close(fd);
        return false;
    }
    locked.push_back({st.st_dev, st.st_ino, fd});
    return true;
}

}  // namespace

void release_directory_locks()
{
    for (const Locked& l : locked) close(l.fd);
    locked.clear();
}

bool write_file_safely(const std::string& path, const WriteFunction& write, std::string& error)
{
    OutputFiles set(false);
    int output = set.add(path);
    return set.prepare(error) && set.write(output, write, error) && set.commit(error);
}

bool write_text_file(const std::string& path, const std::string& contents, std::string& error)
{
    return write_file_safely(
        path,
        [&](std::FILE* file, std::string& why) {
            if (std::fwrite(contents.data(), 1, contents.size(), file) == contents.size()) return true;
            why = reason(errno ? errno : EIO);
            return false;
        },
        error);
}

bool prepare_directory(const std::string& dir, std::string& error)
{
    if (dir.empty()) {
        error = "no directory given";
        return false;
    }
    if (!make_directories(dir, error)) return false;
    struct stat st;
    if (stat(dir.c_str(), &st) != 0) {
        error = reason(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = reason(ENOTDIR);
        return false;
    }
    // Every file's path must fit: the directory's own name may leave no room for them.
    long name_max = pathconf(dir.c_str(), _PC_NAME_MAX);
    if (dir.size() + 1 + longest_name >= PATH_MAX || (name_max > 0 && name_max < static_cast<long>(longest_name))) {
        error = reason(ENAMETOOLONG);
        return false;
    }
    // Writable in fact, not only by its mode bits: create and remove a probe file.
    std::string probe;
    int fd = create_new_file(dir, ".fir-probe-" + std::to_string(getpid()), "", 0600, true, probe);
    if (fd < 0) {
        error = "cannot write in it: " + reason(errno);
        return false;
    }
    close(fd);
    {
        restorer::HeldSignals held;
        unlink(probe.c_str());
        restorer::remove_temporary(probe.c_str());
    }
    return lock_directory(dir, error);
}

}  // namespace platform

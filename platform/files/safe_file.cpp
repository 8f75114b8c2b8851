// safe_file: writing through a new temporary file and a rename, and the directories of saved
// files (see safe_file.h).
#include "platform/files/safe_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include "platform/system/messages.h"
#include "platform/system/restorer.h"

namespace platform {

namespace {

std::string reason(int err) { return std::strerror(err); }

std::string directory_of(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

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

// The longest name the program gives a file in a save directory: a temporary
// (".fir-4194304-ffffffff.tmp") or a numbered file ("coefficients-2147483647.txt"), with room.
constexpr std::size_t longest_name = 40;

// Creates a new file `dir`/`stem`N`suffix` that no one else has (O_EXCL, never through a
// symlink), N the first free of 0, 1, 2, ... (`bare_first`: nothing, -1, -2, ...), then random:
// names left behind by an earlier run are passed over.  The restorer removes the file if a fatal
// signal comes before it is renamed or removed (see forget_temporary).  Returns the descriptor,
// or -1 with errno.
int create_new_file(const std::string& dir, const std::string& stem, const char* suffix, mode_t mode,
                    bool bare_first, std::string& path)
{
    static std::minstd_rand random_names(static_cast<unsigned>(getpid()) ^ static_cast<unsigned>(time(nullptr)));
    for (int attempt = 0; attempt < 10000; ++attempt) {
        char n[16] = "";
        if (attempt >= 100)
            std::snprintf(n, sizeof n, "%08x", static_cast<unsigned>(random_names()));
        else if (attempt > 0 || !bare_first)
            std::snprintf(n, sizeof n, "%s%d", bare_first ? "-" : "", attempt);
        path = dir + "/" + stem + n + suffix;
        restorer::HeldSignals held;
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            restorer::set_temporary(path.c_str());
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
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

namespace {

// A character device or a FIFO named as the output (/dev/null, /dev/stdout, a pipe to a
// reader): written in place, as the shell's > would, never replaced by a file (as root, a
// rename over /dev/null replaced the machine's null device with a regular file).
bool write_in_place(const std::string& path, const std::function<bool(std::FILE*, std::string&)>& write,
                    std::string& error)
{
    int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = reason(errno);
        return false;
    }
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        error = reason(errno);
        close(fd);
        return false;
    }
    bool ok = write(file, error);
    errno = 0;
    if (std::fflush(file) != 0 || std::ferror(file)) {
        if (ok) error = reason(errno ? errno : EIO);
        ok = false;
    }
    if (std::fclose(file) != 0 && ok) {
        error = reason(errno);
        ok = false;
    }
    return ok;
}

}  // namespace

bool write_file_safely(const std::string& path, const std::function<bool(std::FILE*, std::string&)>& write,
                       std::string& error)
{
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) return write_in_place(path, write, error);
        if (S_ISBLK(st.st_mode)) {  // a disk: never written over with a plot or a table
            error = "is a block device";
            return false;
        }
    }
    // The temporary file is new (O_EXCL) and never a symlink, and rename() replaces the target
    // itself: an existing file or symlink there is replaced, never written through.
    std::string dir = directory_of(path);
    std::string temp;
    int fd = create_new_file(dir, ".fir-" + std::to_string(getpid()) + "-", ".tmp", 0644, false, temp);
    if (fd < 0) {
        error = reason(errno);
        return false;
    }
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        error = reason(errno);
        close(fd);
        restorer::HeldSignals held;
        unlink(temp.c_str());
        restorer::set_temporary(nullptr);
        return false;
    }
    bool ok = write(file, error);
    errno = 0;
    if (std::fflush(file) != 0 || std::ferror(file)) {
        if (ok) error = reason(errno ? errno : EIO);
        ok = false;
    }
    if (std::fclose(file) != 0 && ok) {
        error = reason(errno);
        ok = false;
    }
    restorer::HeldSignals held;
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        error = reason(errno);
        ok = false;
    }
    if (!ok) unlink(temp.c_str());
    restorer::set_temporary(nullptr);
    return ok;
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
        restorer::set_temporary(nullptr);
    }
    return lock_directory(dir, error);
}

}  // namespace platform

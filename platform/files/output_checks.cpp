// output_checks: a run's outputs checked and prepared before the first is written (OutputFiles'
// examine and prepare): what each name is (standard output, a stream, a file through its links),
// that no two name one file, the locks of regular files, and each file's temporary.
#include "platform/files/safe_file.h"
#include "platform/files/output_target.h"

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

#include "platform/system/messages.h"
#include "platform/system/restorer.h"
#include "platform/system/writer.h"

#include "platform/files/new_files.h"

namespace platform {

namespace {

// The program's own descriptors an output may name under another name (/dev/stdout,
// /proc/self/fd/2): written through them, since a pipe or socket may not be opened again.
constexpr int standard_descriptors[] = {1, 2};

bool standard_output_closed = false;

// Follows the symbolic links of `path`'s last component (at most 40) to the name written at
// last, which need not exist yet (a link to a file still to be made).  False with errno.
bool follow_links(std::string path, std::string& out)
{
    for (int hops = 0; hops < 40; hops++) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) {
            if (errno != ENOENT) return false;
            out = path;
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            out = path;
            return true;
        }
        std::vector<char> buffer(PATH_MAX + 1);
        ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0) return false;
        if (n == 0 || static_cast<std::size_t>(n) >= buffer.size()) {
            errno = n == 0 ? ENOENT : ENAMETOOLONG;
            return false;
        }
        std::string target(buffer.data(), static_cast<std::size_t>(n));
        path = target[0] == '/' ? target : directory_of(path) + "/" + target;
    }
    errno = ELOOP;
    return false;
}

std::string base_of(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The lock file of a regular output: beside it, its name a hash of the output's (FNV-1a), so
// that it has the same length for any name.
std::string lock_path_of(const std::string& path)
{
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : base_of(path)) h = (h ^ c) * 1099511628211ull;
    char name[40];
    std::snprintf(name, sizeof name, ".fir-%016llx.lock", static_cast<unsigned long long>(h));
    return directory_of(path) + "/" + name;
}

std::string octal_mode(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

}  // namespace

void note_standard_output_closed() { standard_output_closed = true; }

// What output `t` names, checked without changing anything.  False with the reason.
bool OutputFiles::examine(Target& t, std::string& error)
{
    struct stat st;
    if (t.name == "-") {
        t.kind = Target::standard_output;
        t.fd = 1;
        if (fstat(1, &st) != 0) {
            error = "standard output is closed";
            return false;
        }
        t.dev = st.st_dev;
        t.ino = st.st_ino;
        if (standard_output_closed) {
            error = "standard output is closed";
            return false;
        }
        return true;
    }
    if (t.name.empty()) {
        error = reason(ENOENT);
        return false;
    }
    if (stat(t.name.c_str(), &st) == 0) {
        t.dev = st.st_dev;
        t.ino = st.st_ino;
        if (S_ISDIR(st.st_mode)) {
            error = reason(EISDIR);
            return false;
        }
        // The program's own standard output or error under another name (/dev/stdout when
        // standard output is a file, a pipe or a terminal): written through it, in place, so
        // that what the stream writes next follows it.
        bool own_stream = false;
        for (int fd : standard_descriptors) {
            struct stat s2;
            if (fstat(fd, &s2) == 0 && s2.st_dev == st.st_dev && s2.st_ino == st.st_ino) {
                t.kind = fd == 1 ? Target::standard_output : Target::stream;
                t.fd = fd;
                own_stream = true;
                break;
            }
        }
        if (own_stream || !S_ISREG(st.st_mode)) {
            if (!own_stream) t.kind = Target::stream;
            t.found = st;
            if (t.kind == Target::standard_output && standard_output_closed) {
                error = "standard output is closed";
                return false;
            }
            return true;
        }
        if (!follow_links(t.name, t.path)) {
            error = reason(errno);
            return false;
        }
        t.exists = true;
        t.found = st;
        if ((st.st_mode & 0222) == 0 || (access(t.path.c_str(), W_OK) != 0 && errno == EACCES)) {
            error = "it is read-only (mode " + octal_mode(st.st_mode) + "); not replaced";
            return false;
        }
        // In a sticky directory (/tmp) only the file's or the directory's owner may rename over
        // it: found now rather than at the rename, when other files of the set may be in place.
        struct stat dir_st;
        if (geteuid() != 0 && st.st_uid != geteuid() && stat(directory_of(t.path).c_str(), &dir_st) == 0 &&
            (dir_st.st_mode & S_ISVTX) && dir_st.st_uid != geteuid()) {
            error = "it belongs to another user in a sticky directory; it cannot be replaced";
            return false;
        }
        if (st.st_nlink > 1) {
            error = "it has " + std::to_string(st.st_nlink) +
                    " hard links, which replacing it would part; not replaced (remove the other links, or write to a new name)";
            return false;
        }
        return true;
    }
    if (errno != ENOENT) {
        error = reason(errno);
        return false;
    }
    // Nothing there yet, or a link to a file still to be made.
    if (!follow_links(t.name, t.path)) {
        error = reason(errno);
        return false;
    }
    char* dir = realpath(directory_of(t.path).c_str(), nullptr);
    if (!dir) {
        error = reason(errno);
        return false;
    }
    t.new_name = std::string(dir) + "/" + base_of(t.path);
    std::free(dir);
    return true;
}

bool OutputFiles::prepare(std::string& error)
{
    undo();
    failed_ = -1;
    write_failed_ = false;
    auto fail = [&](std::size_t i) {
        failed_ = static_cast<int>(i);
        undo();
        return false;
    };
    for (std::size_t i = 0; i < targets_.size(); i++)
        if (!examine(targets_[i], error)) return fail(i);
    for (std::size_t i = 0; i < targets_.size(); i++)
        for (std::size_t j = 0; j < i; j++) {
            const Target& a = targets_[j];
            const Target& b = targets_[i];
            bool same = a.new_name.empty() && b.new_name.empty() ? a.dev == b.dev && a.ino == b.ino : a.new_name == b.new_name;
            if (!same) continue;
            const std::string other = a.label.empty() ? quoted_name_always(a.name) : a.label;
            error = a.kind == Target::standard_output && b.kind == Target::standard_output
                        ? other + " writes to standard output too"
                        : "the same file as " + other;
            return fail(i);
        }
    for (std::size_t i = 0; i < targets_.size(); i++) {
        Target& t = targets_[i];
        if (t.kind != Target::file || !lock_) continue;
        t.lock_path = lock_path_of(t.path);
        for (int attempt = 0; t.lock_fd < 0; attempt++) {
            int fd;
            {
                restorer::HeldSignals held;
                fd = open(t.lock_path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
                if (fd >= 0 && !restorer::add_temporary(t.lock_path.c_str())) {
                    close(fd);
                    fd = -1;
                    errno = EMFILE;
                }
            }
            if (fd < 0) {
                error = "cannot lock it: " + reason(errno);
                return fail(i);
            }
            struct stat held_st, named_st;
            if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
                const int err = errno;
                restorer::remove_temporary(t.lock_path.c_str());
                close(fd);
                error = err == EWOULDBLOCK ? "another run of fir is writing it" : "cannot lock it: " + reason(err);
                return fail(i);
            }
            // The lock file may have been removed by the run that held it: lock the one there now.
            if (fstat(fd, &held_st) == 0 && stat(t.lock_path.c_str(), &named_st) == 0 && held_st.st_dev == named_st.st_dev &&
                held_st.st_ino == named_st.st_ino) {
                t.lock_fd = fd;
                break;
            }
            restorer::remove_temporary(t.lock_path.c_str());
            close(fd);
            if (attempt == 100) {
                error = "cannot lock it: " + reason(EAGAIN);
                return fail(i);
            }
        }
    }
    for (std::size_t i = 0; i < targets_.size(); i++) {
        Target& t = targets_[i];
        if (t.kind != Target::file) continue;
        int fd = create_new_file(directory_of(t.path), ".fir-" + std::to_string(getpid()) + "-", ".tmp",
                                 t.exists ? 0600 : 0666, false, t.temporary);
        if (fd < 0) {
            error = reason(errno);
            return fail(i);
        }
        t.fd = fd;
        t.own_fd = true;
        if (t.exists) {
            // The replaced file's owner where the user may give it, and its mode (without the
            // set-id bits when the owner could not be kept).
            mode_t mode = t.found.st_mode & 07777;
            if (t.found.st_uid != geteuid() || t.found.st_gid != getegid()) {
                if (fchown(fd, t.found.st_uid, t.found.st_gid) != 0) {
                    mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
                    if (fchown(fd, static_cast<uid_t>(-1), t.found.st_gid) != 0) mode &= ~static_cast<mode_t>(S_ISGID);
                }
            }
            if (fchmod(fd, mode) != 0) {
                error = reason(errno);
                return fail(i);
            }
        }
    }
    for (std::size_t i = 0; i < targets_.size(); i++) {
        Target& t = targets_[i];
        if (t.kind != Target::stream || t.fd >= 0) continue;
        // Without waiting: a FIFO that no one reads fails at once (ENXIO) instead of hanging.
        int fd = open(t.name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0 && errno == ENXIO && S_ISSOCK(t.found.st_mode)) {
            // A socket in the file system: connected to, as a stream.
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            if (t.name.size() >= sizeof address.sun_path) {
                errno = ENAMETOOLONG;
            } else {
                std::memcpy(address.sun_path, t.name.c_str(), t.name.size() + 1);
                fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                    const int err = errno;
                    close(fd);
                    fd = -1;
                    errno = err;
                }
            }
        }
        if (fd < 0) {
            error = errno == ENXIO && S_ISFIFO(t.found.st_mode) ? "no process is reading the FIFO" : reason(errno);
            return fail(i);
        }
        int flags = fcntl(fd, F_GETFL);
        if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        t.fd = fd;
        t.own_fd = true;
    }
    prepared_ = true;
    return true;
}

}  // namespace platform

// new_files: a new file of a name no one else has, the directory of a path, an error's words.
#include "platform/files/new_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>

#include "platform/system/restorer.h"

namespace platform {

std::string reason(int err) { return std::strerror(err); }

std::string directory_of(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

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
            if (!restorer::add_temporary(path.c_str())) {
                unlink(path.c_str());
                close(fd);
                errno = EMFILE;
                return -1;
            }
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}


}  // namespace platform

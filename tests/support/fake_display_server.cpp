// fake_display_server: the listening socket and its answering thread (see fake_display_server.h).
#include "support/fake_display_server.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace fir_test {

namespace {

bool bind_unix(int fd, const std::string& path, bool abstract)
{
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    if (path.size() + 2 > sizeof a.sun_path) return false;
    std::memcpy(a.sun_path + (abstract ? 1 : 0), path.data(), path.size());
    auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + (abstract ? 1 : 0));
    return bind(fd, reinterpret_cast<sockaddr*>(&a), len) == 0;
}

// How many bytes the first request has, from what has come of it: an X connection setup (with
// its authorization's name and data, each padded to 4), or a Wayland message (its size).
std::size_t request_length(const std::string& got, bool wayland)
{
    auto u16 = [&](std::size_t at) { return static_cast<std::size_t>(static_cast<unsigned char>(got[at]) | static_cast<unsigned char>(got[at + 1]) << 8); };
    if (wayland) return got.size() < 8 ? 8 : u16(6);
    if (got.size() < 12) return 12;
    auto pad = [](std::size_t n) { return (n + 3) / 4 * 4; };
    return 12 + pad(u16(6)) + pad(u16(8));
}

}  // namespace

FakeDisplayServer::FakeDisplayServer(Where where, std::optional<std::string> reply, const std::string& dir)
    : reply_(std::move(reply))
{
    for (int n = 500; n < 1000 && fd_ < 0; n++) {
        int fd = socket(where == Where::x_tcp ? AF_INET : AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        std::string x_path = "/tmp/.X11-unix/X" + std::to_string(n);
        bool bound = false;
        struct stat st;
        switch (where) {
        case Where::x_abstract:
            bound = stat(x_path.c_str(), &st) != 0 && bind_unix(fd, x_path, true);
            name_ = ":" + std::to_string(n);
            break;
        case Where::x_socket_file:
            // The abstract name is taken too, without listening, so that a client trying it
            // first is refused and goes on to the file, whatever else runs beside the test.
            mkdir("/tmp/.X11-unix", 01777);
            if (claim_ >= 0) close(claim_);
            claim_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            bound = bind_unix(claim_, x_path, true) && stat(x_path.c_str(), &st) != 0 && bind_unix(fd, x_path, false);
            if (bound) path_ = x_path;
            name_ = ":" + std::to_string(n);
            break;
        case Where::x_tcp: {
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<uint16_t>(6000 + n));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            bound = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            name_ = "127.0.0.1:" + std::to_string(n);
            break;
        }
        case Where::wayland:
            name_ = "fir-test-wayland-" + std::to_string(n);
            bound = bind_unix(fd, dir + "/" + name_, false);
            if (bound) path_ = dir + "/" + name_;
            break;
        }
        if (bound && listen(fd, 16) == 0) {
            fd_ = fd;
            number_ = n;
        } else {
            close(fd);
        }
    }
    if (fd_ < 0 || !reply_ || pipe(stop_) != 0) return;
    bool wayland = where == Where::wayland;
    thread_ = std::thread([this, wayland] {
        for (;;) {
            pollfd p[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (poll(p, 2, -1) < 0 || p[1].revents) return;
            int c = accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            connections_++;
            std::string got;
            char buf[512];
            while (got.size() < request_length(got, wayland)) {
                pollfd q[2] = {{c, POLLIN, 0}, {stop_[0], POLLIN, 0}};
                if (poll(q, 2, 10000) <= 0 || q[1].revents) break;
                ssize_t n = read(c, buf, sizeof buf);
                if (n <= 0) break;
                got.append(buf, static_cast<std::size_t>(n));
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                received_ = got;
            }
            ssize_t ignored = write(c, reply_->data(), reply_->size());
            (void)ignored;
            close(c);
        }
    });
}

FakeDisplayServer::~FakeDisplayServer()
{
    if (thread_.joinable()) {
        ssize_t ignored = write(stop_[1], "x", 1);
        (void)ignored;
        thread_.join();
    }
    for (int fd : {fd_, stop_[0], stop_[1], claim_})
        if (fd >= 0) close(fd);
    if (!path_.empty()) unlink(path_.c_str());
}

std::string FakeDisplayServer::received() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

std::string FakeDisplayServer::x_success()
{
    return std::string("\x01\x00\x0b\x00\x00\x00\x00\x00", 8);
}

std::string FakeDisplayServer::x_failed(const std::string& reason)
{
    std::string padded = reason;
    while (padded.size() % 4) padded.push_back('\0');
    std::string r;
    r.push_back('\0');
    r.push_back(static_cast<char>(reason.size()));
    r += std::string("\x0b\x00\x00\x00", 4);
    r.push_back(static_cast<char>(padded.size() / 4));
    r.push_back('\0');
    return r + padded;
}

}  // namespace fir_test

// fake_display_server: a socket where an X server or a Wayland compositor would listen, which
// answers as a test asks: never (a stopped or frozen server: connections are left waiting, never
// accepted), or with given bytes once the client has sent its first request.  It keeps what the
// client sent, for tests of what the program says to a server.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace fir_test {

class FakeDisplayServer {
public:
    enum class Where {
        x_abstract,     // Linux's abstract socket of display :N
        x_socket_file,  // /tmp/.X11-unix/XN
        x_tcp,          // 127.0.0.1, port 6000 + N
        wayland,        // `dir`/fir-test-wayland-N
    };
    // `reply`: what each client gets after its first request; nullopt: nothing is accepted.
    // `dir`: the runtime directory of a Wayland socket.
    FakeDisplayServer(Where where, std::optional<std::string> reply, const std::string& dir = "");
    ~FakeDisplayServer();
    FakeDisplayServer(const FakeDisplayServer&) = delete;
    FakeDisplayServer& operator=(const FakeDisplayServer&) = delete;

    // False when no free display number or socket could be had.
    bool ok() const { return fd_ >= 0; }
    // What DISPLAY or WAYLAND_DISPLAY is set to: ":N", "127.0.0.1:N" or the socket's name.
    const std::string& name() const { return name_; }
    int number() const { return number_; }
    // The first request of the last client, and how many clients connected.
    std::string received() const;
    int connections() const { return connections_; }

    // An X server's reply to the connection setup: Success, or Failed with `reason`.
    static std::string x_success();
    static std::string x_failed(const std::string& reason);

private:
    void serve();

    int fd_ = -1;
    int claim_ = -1;  // the abstract name of a socket file's display
    int stop_[2] = {-1, -1};
    std::string name_, path_;
    int number_ = 0;
    std::optional<std::string> reply_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::string received_;
    std::atomic<int> connections_{0};
};

}  // namespace fir_test

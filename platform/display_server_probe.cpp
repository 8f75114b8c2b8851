// display_server_probe: the X11 and Wayland servers asked, at once, whether they answer (see
// display_server_probe.h).  Each is a short conversation over a non-blocking socket: connect
// (trying the server's addresses in the order its client library does), send one request, read
// the start of the reply; one poll() loop runs both until they are done or the time is up.
#include "platform/display_server_probe.h"

#include <X11/X.h>
#include <X11/Xauth.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

struct Address {
    sockaddr_storage storage{};
    socklen_t length = 0;
};

Address unix_address(const std::string& path, bool abstract)
{
    Address a;
    sockaddr_un un{};
    un.sun_family = AF_UNIX;
    std::size_t n = std::min(path.size(), sizeof un.sun_path - 2);
    std::memcpy(un.sun_path + (abstract ? 1 : 0), path.data(), n);  // abstract: a leading NUL
    a.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + n + (abstract ? 1 : 0));
    std::memcpy(&a.storage, &un, sizeof un);
    return a;
}

// TCP addresses of `host`; the resolver's own time limits apply to a name.
void add_tcp_addresses(const std::string& host, int port, std::vector<Address>& to)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return;
    for (addrinfo* i = found; i; i = i->ai_next) {
        Address a;
        std::memcpy(&a.storage, i->ai_addr, i->ai_addrlen);
        a.length = i->ai_addrlen;
        to.push_back(a);
    }
    freeaddrinfo(found);
}

// One server: where it may listen, in order, and what is said to it.
class Conversation {
public:
    explicit Conversation(std::string name) : name_(std::move(name)) {}
    virtual ~Conversation() { hang_up(); }

    std::vector<Address> addresses;
    int fd = -1;
    bool done = false;
    bool answered = false;
    std::string why;  // when not answered

    const std::string& name() const { return name_; }
    bool connecting() const { return connecting_; }
    bool sending() const { return sent_ < request_.size(); }

    // Connects to the next address that takes a connection (or starts to: TCP).
    void connect_next()
    {
        hang_up();
        while (next_ < addresses.size()) {
            const Address& a = addresses[next_++];
            fd = socket(a.storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (fd < 0) {
                error_ = errno;
                continue;
            }
            if (connect(fd, reinterpret_cast<const sockaddr*>(&a.storage), a.length) == 0) {
                connected();
                return;
            }
            if (errno == EINPROGRESS || errno == EAGAIN) {
                connecting_ = true;
                return;
            }
            error_ = errno;
            hang_up();
        }
        finish(false, "does not answer (" + std::string(std::strerror(error_ ? error_ : ECONNREFUSED)) + ")");
    }

    // The socket is ready for what it waits for.
    void ready(short revents)
    {
        if (connecting_) {
            int err = 0;
            socklen_t len = sizeof err;
            if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
            connecting_ = false;
            if (err) {
                error_ = err;
                connect_next();
            } else {
                connected();
            }
            return;
        }
        if (sending()) {
            ssize_t n = send(fd, request_.data() + sent_, request_.size() - sent_, MSG_NOSIGNAL);
            if (n > 0) sent_ += static_cast<std::size_t>(n);
            if (n < 0 && errno != EAGAIN && errno != EINTR) lost(errno);
            return;
        }
        if (revents & (POLLIN | POLLHUP | POLLERR)) {
            char buf[512];
            ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n > 0) {
                reply_.append(buf, static_cast<std::size_t>(n));
                if (reply_complete(reply_)) conclude(reply_);
            } else if (n == 0) {
                lost(ECONNRESET);
            } else if (errno != EAGAIN && errno != EINTR) {
                lost(errno);
            }
        }
    }

    void time_is_up(int timeout_ms)
    {
        std::string bound = timeout_ms % 1000 == 0 ? std::to_string(timeout_ms / 1000) + " s"
                                                   : std::to_string(timeout_ms) + " ms";
        finish(false, std::string("does not answer (no ") + (connecting_ ? "connection" : "reply") + " within " +
                          bound + ")");
    }

protected:
    // The request for the server at the other end of `fd`.
    virtual std::string request_for(int fd) = 0;
    // Whether `reply` holds enough to conclude.
    virtual bool reply_complete(const std::string& reply) = 0;
    // Sets the outcome from a complete reply.
    virtual void conclude(const std::string& reply) = 0;

    void finish(bool ok, const std::string& what)
    {
        hang_up();
        done = true;
        answered = ok;
        why = ok ? "" : name_ + " " + what;
    }

private:
    void connected()
    {
        connecting_ = false;
        request_ = request_for(fd);
        sent_ = 0;
        reply_.clear();
    }
    void lost(int err)
    {
        finish(false, "does not answer (" + std::string(std::strerror(err)) + ")");
    }
    void hang_up()
    {
        if (fd >= 0) ::close(fd);
        fd = -1;
        connecting_ = false;
    }

    std::string name_;
    std::size_t next_ = 0;
    int error_ = 0;
    bool connecting_ = false;
    std::string request_;
    std::size_t sent_ = 0;
    std::string reply_;
};

void put16(std::string& s, unsigned v)
{
    s.push_back(static_cast<char>(v & 0xFF));  // little-endian, as announced by 'l'
    s.push_back(static_cast<char>(v >> 8 & 0xFF));
}
unsigned get16(const std::string& s, std::size_t at)
{
    return static_cast<unsigned char>(s[at]) | static_cast<unsigned>(static_cast<unsigned char>(s[at + 1])) << 8;
}
void pad4(std::string& s)
{
    while (s.size() % 4) s.push_back('\0');
}

// X11: the connection setup, answered by Success, Failed (with a reason) or Authenticate.
class XConversation : public Conversation {
public:
    XConversation(const std::string& display, int number) : Conversation("the X display " + display), number_(number) {}

protected:
    std::string request_for(int fd) override
    {
        std::string name, data;
        cookie(fd, name, data);
        std::string r;
        r.push_back('l');
        r.push_back('\0');
        put16(r, 11);  // protocol 11.0
        put16(r, 0);
        put16(r, static_cast<unsigned>(name.size()));
        put16(r, static_cast<unsigned>(data.size()));
        put16(r, 0);
        r += name;
        pad4(r);
        r += data;
        pad4(r);
        return r;
    }
    bool reply_complete(const std::string& reply) override
    {
        if (reply.size() < 8) return false;
        switch (reply[0]) {
        case 1:  // Success: what follows describes the server, and is not needed
            return true;
        case 0:  // Failed: byte 1 is the reason's length
            return reply.size() >= 8u + static_cast<unsigned char>(reply[1]);
        default:  // Authenticate: the reason fills the additional data
            return reply.size() >= 8u + 4u * get16(reply, 6);
        }
    }
    void conclude(const std::string& reply) override
    {
        if (reply[0] == 1) return finish(true, "");
        // Failed: the reason's length is in byte 1; Authenticate: the rest is the reason
        std::size_t n = reply[0] == 0 ? static_cast<unsigned char>(reply[1]) : 4u * get16(reply, 6);
        std::string reason = reply.substr(8, n);
        while (!reason.empty() && (reason.back() == '\0' || std::isspace(static_cast<unsigned char>(reason.back()))))
            reason.pop_back();
        finish(false, "refuses the connection (" + (reason.empty() ? std::string("no reason given") : reason) + ")");
    }

private:
    // The user's MIT-MAGIC-COOKIE-1 for this server, found as libxcb finds it: by the address
    // the connection reached (a local one by this host's name) and the display number.
    void cookie(int fd, std::string& name, std::string& data) const
    {
        sockaddr_storage peer{};
        socklen_t len = sizeof peer;
        unsigned short family = FamilyLocal;
        const char* address = nullptr;
        std::size_t address_length = 0;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) == 0) {
            if (peer.ss_family == AF_INET) {
                auto* in = reinterpret_cast<const sockaddr_in*>(&peer);
                if (in->sin_addr.s_addr != htonl(INADDR_LOOPBACK)) {
                    family = FamilyInternet;
                    address = reinterpret_cast<const char*>(&in->sin_addr);
                    address_length = sizeof in->sin_addr;
                }
            } else if (peer.ss_family == AF_INET6) {
                auto* in6 = reinterpret_cast<const sockaddr_in6*>(&peer);
                if (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr)) {
                    const auto* v4 = reinterpret_cast<const char*>(&in6->sin6_addr) + 12;
                    std::uint32_t a;
                    std::memcpy(&a, v4, 4);
                    if (a != htonl(INADDR_LOOPBACK)) {
                        family = FamilyInternet;
                        address = v4;
                        address_length = 4;
                    }
                } else if (!IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr)) {
                    family = FamilyInternet6;
                    address = reinterpret_cast<const char*>(&in6->sin6_addr);
                    address_length = sizeof in6->sin6_addr;
                }
            }
        }
        char host[256] = {};
        if (family == FamilyLocal) {
            if (gethostname(host, sizeof host - 1) != 0) return;
            address = host;
            address_length = std::strlen(host);
        }
        std::string number = std::to_string(number_);
        static const char magic[] = "MIT-MAGIC-COOKIE-1";
        char* types[] = {const_cast<char*>(magic)};
        int type_lengths[] = {static_cast<int>(sizeof magic - 1)};
        Xauth* auth = XauGetBestAuthByAddr(family, static_cast<unsigned short>(address_length), address,
                                           static_cast<unsigned short>(number.size()), number.c_str(), 1, types,
                                           type_lengths);
        if (!auth) return;
        name.assign(auth->name, auth->name_length);
        data.assign(auth->data, auth->data_length);
        XauDisposeAuth(auth);
    }

    int number_;
};

// Wayland: wl_display.sync, answered by the callback's done event.
class WaylandConversation : public Conversation {
public:
    explicit WaylandConversation(const std::string& display) : Conversation("the Wayland display " + display) {}

protected:
    std::string request_for(int) override
    {
        // object 1 (wl_display), opcode 0 (sync), 12 bytes, new object 2; in the host's order
        const std::uint32_t words[3] = {1, 12u << 16 | 0, 2};
        return std::string(reinterpret_cast<const char*>(words), sizeof words);
    }
    bool reply_complete(const std::string& reply) override { return reply.size() >= 8; }
    void conclude(const std::string&) override { finish(true, ""); }
};

// "[protocol/][host]:number[.screen]"; false when it is not a display name.
bool parse_x_display(const std::string& d, std::string& protocol, std::string& host, int& number)
{
    std::size_t colon = d.rfind(':');
    if (colon == std::string::npos || colon + 1 >= d.size()) return false;
    const char* p = d.c_str() + colon + 1;
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    char* end = nullptr;
    long n = std::strtol(p, &end, 10);
    if (n < 0 || n > 59535) return false;  // 6000 + n is a port
    if (*end == '.') {
        for (++end; std::isdigit(static_cast<unsigned char>(*end));) ++end;
    }
    if (*end != '\0') return false;
    number = static_cast<int>(n);
    host = d.substr(0, colon);
    std::size_t slash = host.rfind('/');
    if (slash != std::string::npos) {
        protocol = host.substr(0, slash);
        host = host.substr(slash + 1);
    }
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return true;
}

std::unique_ptr<Conversation> x_conversation(const std::string& display, std::string& why)
{
    std::string protocol, host;
    int number = 0;
    if (!parse_x_display(display, protocol, host, number)) {
        why = "the X display " + display + " does not answer (not a display name)";
        return nullptr;
    }
    auto c = std::make_unique<XConversation>(display, number);
    if (protocol == "unix" || host.empty() || host == "unix") {
        // libxcb's order: the abstract socket, the socket file, then TCP on this host
        std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        c->addresses.push_back(unix_address(path, true));
        c->addresses.push_back(unix_address(path, false));
        if (protocol.empty() && host.empty()) add_tcp_addresses("localhost", 6000 + number, c->addresses);
    } else {
        add_tcp_addresses(host, 6000 + number, c->addresses);
    }
    return c;
}

std::unique_ptr<Conversation> wayland_conversation(const std::string& display, const Environment& env,
                                                   std::string& why)
{
    std::string path = display;
    if (display[0] != '/') {
        const char* dir = env.get_set("XDG_RUNTIME_DIR");
        if (!dir) {
            why = "the Wayland display " + display + " does not answer (XDG_RUNTIME_DIR is unset)";
            return nullptr;
        }
        path = std::string(dir) + "/" + display;
    }
    auto c = std::make_unique<WaylandConversation>(display);
    c->addresses.push_back(unix_address(path, false));
    return c;
}

void add_reason(std::string& to, const std::string& why)
{
    if (why.empty()) return;
    if (!to.empty()) to += "; ";
    to += why;
}

}  // namespace

DisplayServers probe_display_servers(const Environment& env, int timeout_ms)
{
    DisplayServers result;
    const char* x = env.get_set("DISPLAY");
    const char* wayland = env.get_set("WAYLAND_DISPLAY");
    if (!x && !wayland) {
        result.why = "no display server (DISPLAY and WAYLAND_DISPLAY are unset)";
        return result;
    }
    std::string x_why, wayland_why;
    std::unique_ptr<Conversation> xc = x ? x_conversation(x, x_why) : nullptr;
    std::unique_ptr<Conversation> wc = wayland ? wayland_conversation(wayland, env, wayland_why) : nullptr;
    std::vector<Conversation*> all;
    for (Conversation* c : {xc.get(), wc.get()})
        if (c) {
            c->connect_next();
            all.push_back(c);
        }

    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        std::vector<pollfd> fds;
        std::vector<Conversation*> owners;
        for (Conversation* c : all) {
            if (c->done) continue;
            fds.push_back({c->fd, static_cast<short>(c->connecting() || c->sending() ? POLLOUT : POLLIN), 0});
            owners.push_back(c);
        }
        if (fds.empty()) break;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            for (Conversation* c : owners) c->time_is_up(timeout_ms);
            break;
        }
        int n = poll(fds.data(), fds.size(), static_cast<int>(left));
        if (n < 0 && errno != EINTR) {
            for (Conversation* c : owners) c->time_is_up(timeout_ms);
            break;
        }
        for (std::size_t i = 0; n > 0 && i < fds.size(); i++)
            if (fds[i].revents) owners[i]->ready(fds[i].revents);
    }
    if (xc) {
        result.x11 = xc->answered;
        x_why = xc->why;
    }
    if (wc) {
        result.wayland = wc->answered;
        wayland_why = wc->why;
    }
    if (!result.x11 && !result.wayland) {
        add_reason(result.why, x_why);
        add_reason(result.why, wayland_why);
    }
    return result;
}

const DisplayServers& display_servers(const Environment& env)
{
    if (!env.display_servers) env.display_servers = probe_display_servers(env);
    return *env.display_servers;
}

}  // namespace platform

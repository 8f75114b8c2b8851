// restorer: the record of what must be undone, and every signal handler (see restorer.h).
#include "platform/system/restorer.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/system/writer.h"

namespace platform {
namespace restorer {

namespace {

constexpr int capacity = 64;
constexpr int temporary_slots = 16;

struct Text {
    char bytes[capacity];
    int length;
};

struct Record {
    bool have_modes;
    int fd;
    termios found;
    bool have_current;
    termios current;
    Text undo[layer_count];
    Text redo[layer_count];
    // The files being written now (temporaries, and the lock files of a run's outputs); ""
    // marks a free slot.
    char temporaries[temporary_slots][4096];
};

Record record;
volatile sig_atomic_t resumed = 0;
volatile sig_atomic_t resized = 0;
bool installed = false;

// Blocks every signal while the record changes, so that a handler never sees half of it.
class Blocked {
public:
    Blocked()
    {
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, &saved_);
    }
    ~Blocked() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

private:
    sigset_t saved_;
};

void copy(Text& to, const char* from)
{
    std::size_t n = from ? std::strlen(from) : 0;
    if (n >= capacity) n = capacity - 1;
    if (n) std::memcpy(to.bytes, from, n);
    to.length = static_cast<int>(n);
}

// With write(2), whatever state the program's streams are in.
void write_out(const Text& t)
{
    if (t.length > 0) write_all(1, t.bytes, static_cast<std::size_t>(t.length));
}

// Async-signal-safe: only write, tcsetattr and the record.
void undo_all()
{
    int saved_errno = errno;
    for (int layer = layer_count - 1; layer >= 0; layer--) write_out(record.undo[layer]);
    if (record.have_modes) tcsetattr(record.fd, TCSANOW, &record.found);
    errno = saved_errno;
}

void redo_all()
{
    int saved_errno = errno;
    if (record.have_modes) tcsetattr(record.fd, TCSANOW, record.have_current ? &record.current : &record.found);
    for (int layer = 0; layer < layer_count; layer++) write_out(record.redo[layer]);
    errno = saved_errno;
}

// Takes the signal's default action now, from inside its own handler.
void default_action(int sig)
{
    signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
}

// Async-signal-safe: unlink only.
void remove_temporaries()
{
    int saved_errno = errno;
    for (auto& t : record.temporaries)
        if (t[0]) unlink(t);
    errno = saved_errno;
}

void on_fatal(int sig)
{
    remove_temporaries();
    undo_all();
    default_action(sig);
}

void on_stop(int)
{
    undo_all();
    // Stop for real; execution goes on here after fg.
    default_action(SIGTSTP);
    struct sigaction sa {};
    sa.sa_handler = on_stop;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &sa, nullptr);
}

void on_continue(int)
{
    redo_all();
    resumed = 1;
}

void on_resize(int)
{
    resized = 1;
}

void handle(int sig, void (*handler)(int))
{
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    // A write to the terminal interrupted by a resize or a stop goes on where it was.  The waits
    // (ppoll) are never restarted, so a wait still wakes up and redraws.
    sa.sa_flags = SA_RESTART;
    sigaction(sig, &sa, nullptr);
}

// Whether AddressSanitizer is built in: gcc says so with __SANITIZE_ADDRESS__, clang only
// through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define FIR_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FIR_ADDRESS_SANITIZER 1
#endif
#endif

// The signals whose default action ends the program and that can come from outside it.  The
// faults a program raises itself (SIGSEGV and the like) are left to the sanitizer's handlers in
// those builds.
const int fatal_signals[] = {
    SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
    SIGIO, SIGPWR, SIGSTKFLT, SIGSYS, SIGTRAP, SIGABRT,
#if !defined(FIR_ADDRESS_SANITIZER)
    SIGSEGV, SIGBUS, SIGFPE, SIGILL,
#endif
};

}  // namespace

void install()
{
    if (installed) return;
    installed = true;
    for (int sig : fatal_signals) {
        struct sigaction old {};
        // A signal ignored when the program started (nohup) stays ignored, and one that the
        // process hosting the program handles already (a fuzzer's deadly signals and its
        // SIGALRM timeout) stays its own.
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler != SIG_DFL) continue;
        handle(sig, on_fatal);
    }
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; sig++) {
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) handle(sig, on_fatal);
    }
    struct sigaction old {};
    if (sigaction(SIGTSTP, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) handle(SIGTSTP, on_stop);
    handle(SIGCONT, on_continue);
    handle(SIGWINCH, on_resize);
    // A closed pipe, and a file beyond the size limit, are failed writes, reported where they
    // happen.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
}

void set_found_modes(int fd, const termios& found)
{
    Blocked b;
    record.fd = fd;
    record.found = found;
    record.have_modes = true;
}

void set_current_modes(const termios* current)
{
    Blocked b;
    record.have_current = current != nullptr;
    if (current) record.current = *current;
}

void set_layer(Layer layer, const char* undo, const char* redo)
{
    Blocked b;
    copy(record.undo[layer], undo);
    copy(record.redo[layer], redo);
}

void clear_layer(Layer layer)
{
    set_layer(layer, nullptr, nullptr);
}

bool add_temporary(const char* path)
{
    Blocked b;
    std::size_t n = std::strlen(path);
    if (n == 0 || n >= sizeof record.temporaries[0]) return false;
    for (auto& t : record.temporaries)
        if (!t[0]) {
            std::memcpy(t, path, n + 1);
            return true;
        }
    return false;
}

void remove_temporary(const char* path)
{
    Blocked b;
    for (auto& t : record.temporaries)
        if (t[0] && std::strcmp(t, path) == 0) {
            t[0] = 0;
            return;
        }
}

HeldSignals::HeldSignals()
{
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &saved_);
}

HeldSignals::~HeldSignals()
{
    sigprocmask(SIG_SETMASK, &saved_, nullptr);
}

void restore_now()
{
    remove_temporaries();
    undo_all();
}

bool take_resumed()
{
    if (!resumed) return false;
    resumed = 0;
    return true;
}

bool take_resized()
{
    if (!resized) return false;
    resized = 0;
    return true;
}

}  // namespace restorer
}  // namespace platform

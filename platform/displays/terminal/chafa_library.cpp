// chafa_library: libchafa loaded at the terminal display's first question (see chafa_library.h).
#include "platform/displays/terminal/chafa_library.h"

#include "platform/system/helper_threads.h"
#include "platform/system/shared_library.h"

#include <algorithm>

namespace platform {

namespace {

ChafaLibrary table;

}  // namespace

bool load_chafa(std::string& why)
{
    static std::string failure;
    static const bool loaded = [] {
        ChafaLibrary found;
#define FIR_CHAFA_ENTRY(name) library_function("chafa_" #name, found.name),
        bool ok = load_library("libchafa.so.0",
                               {FIR_CHAFA_FUNCTIONS(FIR_CHAFA_ENTRY) library_function("g_string_free", found.string_free)},
                               failure);
#undef FIR_CHAFA_ENTRY
        // chafa shares a picture's rows out over its own pool of threads (each cell's symbol is
        // chosen from that cell's pixels alone, so the text is the same for any number); past
        // four, starting and waking them costs more than a few thousand cells save.  The pool
        // is started inside chafa's calls, where ChafaSignalsBlocked keeps signals away from it.
        // As many as the process's CPU affinity allows (taskset), as the helper threads.
        if (ok) found.set_n_threads(static_cast<int>(std::min(4u, platform::helper_threads())));
        if (ok) table = found;
        return ok;
    }();
    if (!loaded) why = failure;
    return loaded;
}

ChafaSignalsBlocked::ChafaSignalsBlocked()
{
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &saved_);
}

ChafaSignalsBlocked::~ChafaSignalsBlocked()
{
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

const ChafaLibrary& chafa()
{
    return table;
}

}  // namespace platform

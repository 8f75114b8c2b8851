// fftw_library: FFTW3 loaded at the first transform, and the memory transforms run in.
#include "analysis/fftw_library.h"

#include <sys/mman.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/system/shared_library.h"

namespace analysis {

const Fftw& fftw()
{
    static std::string failure;
    static Fftw found;
    static const bool loaded = platform::load_library(
        "libfftw3.so.3",
        {platform::library_function("fftw_plan_dft_r2c_1d", found.plan_dft_r2c_1d),
         platform::library_function("fftw_execute_dft_r2c", found.execute_dft_r2c),
         platform::library_function("fftw_plan_dft_1d", found.plan_dft_1d),
         platform::library_function("fftw_execute", found.execute),
         platform::library_function("fftw_destroy_plan", found.destroy_plan)},
        failure);
    if (!loaded) throw std::runtime_error(failure);
    return found;
}

std::mutex& fftw_planner()
{
    static std::mutex* planner = new std::mutex;  // never destroyed: a plan may outlive main's statics
    return *planner;
}

namespace {

// Before each block: its size and how it was had.  64 bytes, so that the block keeps the
// alignment FFTW's plans are made for.
struct Header {
    std::size_t total;
    bool mapped;
};
constexpr std::size_t header_room = 64;
static_assert(sizeof(Header) <= header_room);

// From transform_memory_mapped_from a block is mapped from the system: its pages come zeroed and
// untouched, so that what a transform only reads of it (the zeros beyond the taps) never becomes
// resident, and it goes back to the system when freed (malloc would keep a freed block of tens
// of megabytes in its heaps, and raise its threshold for the next).
constexpr std::size_t mapped_from = transform_memory_mapped_from;

}  // namespace

// FFTW's plan takes some more memory of its own (its twiddle factors, about the transform's
// size): it is asked for first, with room, and given back, so that a transform too large for the
// memory there is fails with a message too.
void* transform_memory(std::size_t bytes, std::size_t points)
{
    const std::size_t total = header_room + (bytes + 63) / 64 * 64;
    void* probe = std::malloc(bytes * 4);
    void* block = nullptr;
    if (probe && total >= mapped_from) {
        block = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED) block = nullptr;
    } else if (probe) {
        block = std::aligned_alloc(64, total);
        if (block) std::memset(block, 0, total);
    }
    std::free(probe);
    if (!block)
        throw std::runtime_error("not enough memory for the transform of the response (" + std::to_string(points) +
                                 " points)");
    *static_cast<Header*>(block) = Header{total, total >= mapped_from};
    return static_cast<char*>(block) + header_room;
}

void FreeTransformMemory::operator()(void* p) const
{
    if (!p) return;
    void* block = static_cast<char*>(p) - header_room;
    const Header h = *static_cast<Header*>(block);
    if (h.mapped) munmap(block, h.total);
    else std::free(block);
}

}  // namespace analysis

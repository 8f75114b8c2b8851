// response_csv: the response rows, formatted in pieces on the helper threads and written in
// order as they are ready.
#include "formats/response_csv.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/encode/number_text.h"
#include "platform/files/safe_file.h"
#include "platform/system/helper_threads.h"

namespace formats {

namespace {

// Room for one row: seven numbers (the quantised columns and the group delay at most) and their
// separators.
constexpr std::size_t room_of_row = 7 * (platform::number_room + 1);

// Rows first to last - 1 of the response written at `at`, which has room_of_row characters for
// each; returns their end.
char* put_rows(char* at, const ResponseColumns& r, std::size_t first, std::size_t last)
{
    for (std::size_t k = first; k < last; k++) {
        at = platform::put_shortest(at, (*r.frequency)[k]);
        *at++ = ',';
        at = platform::put_shortest(at, (*r.magnitude)[k]);
        *at++ = ',';
        at = platform::put_shortest(at, (*r.gain_db)[k]);
        *at++ = ',';
        at = platform::put_shortest(at, (*r.phase)[k]);
        if (r.quantized_magnitude) {
            *at++ = ',';
            at = platform::put_shortest(at, (*r.quantized_magnitude)[k]);
            *at++ = ',';
            at = platform::put_shortest(at, 20 * std::log10((*r.quantized_magnitude)[k] / r.quantized_gain));
        }
        if (r.group_delay) {
            *at++ = ',';
            if (!std::isnan((*r.group_delay)[k])) at = platform::put_shortest(at, (*r.group_delay)[k]);
        }
        *at++ = '\n';
    }
    return at;
}

std::string header_of(const ResponseColumns& r)
{
    std::string h = r.quantized_magnitude ? "frequency,magnitude,gain_db,phase_rad,quantized_magnitude,quantized_gain_db"
                                          : "frequency,magnitude,gain_db,phase_rad";
    return h + (r.group_delay ? ",group_delay\n" : "\n");
}

}  // namespace

std::string response_csv(const ResponseColumns& r)
{
    const std::size_t rows = r.frequency->size();
    std::vector<char> text(rows * room_of_row);
    return header_of(r) + std::string(text.data(), put_rows(text.data(), r, 0, rows));
}

bool write_response_csv(std::FILE* file, const ResponseColumns& r, std::string& error)
{
    // The rows are formatted in pieces on the helper threads and written in order as each is
    // ready, so that writing goes on while later pieces are formatted; at most `ahead` pieces
    // are held at once, each in a buffer of its own that is reused.
    struct WriteFailed {
        int error;  // errno of the failed write
    };
    const std::size_t rows = r.frequency->size();
    constexpr std::size_t rows_per_piece = 4096, ahead = 16;
    const std::size_t pieces = (rows + rows_per_piece - 1) / rows_per_piece;
    struct Piece {
        std::unique_ptr<char[]> text{new char[rows_per_piece * room_of_row]};
        std::size_t size = 0;
    };
    std::vector<Piece> slots(std::min(ahead, std::max<std::size_t>(pieces, 1)));
    auto put = [&](const char* text, std::size_t size) {
        if (std::fwrite(text, 1, size, file) != size) throw WriteFailed{errno ? errno : EIO};
    };
    try {
        const std::string header = header_of(r);
        put(header.data(), header.size());
        platform::run_in_order(
            pieces, slots.size(),
            [&](std::size_t i) {
                Piece& p = slots[i % slots.size()];
                const char* end =
                    put_rows(p.text.get(), r, i * rows_per_piece, std::min(rows, (i + 1) * rows_per_piece));
                p.size = static_cast<std::size_t>(end - p.text.get());
            },
            [&](std::size_t i) { put(slots[i % slots.size()].text.get(), slots[i % slots.size()].size); });
    } catch (const WriteFailed& failed) {
        error = std::strerror(failed.error);
        return false;
    }
    return true;
}

bool write_response_csv(const std::string& path, const ResponseColumns& r, std::string& error)
{
    auto write = [&](std::FILE* file, std::string& why) { return write_response_csv(file, r, why); };
    if (!path.empty() && path != "-") return platform::write_file_safely(path, write, error);
    errno = 0;
    const bool ok = write(stdout, error) && std::fflush(stdout) == 0;
    if (!ok && error.empty()) error = std::strerror(errno ? errno : EIO);
    return ok;
}

bool write_or_print(const std::string& path, const std::string& contents, std::string& error)
{
    if (!path.empty() && path != "-") return platform::write_text_file(path, contents, error);
    errno = 0;
    const bool ok = std::fwrite(contents.data(), 1, contents.size(), stdout) == contents.size() && std::fflush(stdout) == 0;
    if (!ok) error = std::strerror(errno ? errno : EIO);
    return ok;
}

}  // namespace formats

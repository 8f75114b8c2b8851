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

// The first `count` rows of `block` written at `at`, which has room_of_row characters for each;
// returns their end.
char* put_rows(char* at, const ResponseSource& r, const ResponseBlock& block, std::size_t count)
{
    for (std::size_t k = 0; k < count; k++) {
        at = platform::put_shortest(at, block.frequency[k]);
        *at++ = ',';
        at = platform::put_shortest(at, block.magnitude[k]);
        *at++ = ',';
        at = platform::put_shortest(at, block.gain_db[k]);
        *at++ = ',';
        at = platform::put_shortest(at, block.phase[k]);
        if (r.quantized) {
            *at++ = ',';
            at = platform::put_shortest(at, block.quantized_magnitude[k]);
            *at++ = ',';
            at = platform::put_shortest(at, 20 * std::log10(block.quantized_magnitude[k] / r.quantized_gain));
        }
        if (r.group_delay) {
            *at++ = ',';
            if (!std::isnan(block.group_delay[k])) at = platform::put_shortest(at, block.group_delay[k]);
        }
        *at++ = '\n';
    }
    return at;
}

std::string header_of(const ResponseSource& r)
{
    std::string h = r.quantized ? "frequency,magnitude,gain_db,phase_rad,quantized_magnitude,quantized_gain_db"
                                : "frequency,magnitude,gain_db,phase_rad";
    return h + (r.group_delay ? ",group_delay\n" : "\n");
}

// Columns held whole, as a source: each block copied from them.
ResponseSource source_of(const ResponseColumns& c)
{
    ResponseSource s;
    s.rows = c.frequency->size();
    s.quantized = c.quantized_magnitude != nullptr;
    s.quantized_gain = c.quantized_gain;
    s.group_delay = c.group_delay != nullptr;
    s.fill = [&c](std::size_t first, std::size_t last, ResponseBlock& b) {
        auto copy = [&](const std::vector<double>* from, std::vector<double>& to) {
            if (from) std::copy(from->begin() + static_cast<std::ptrdiff_t>(first),
                                from->begin() + static_cast<std::ptrdiff_t>(last), to.begin());
        };
        copy(c.frequency, b.frequency);
        copy(c.magnitude, b.magnitude);
        copy(c.gain_db, b.gain_db);
        copy(c.phase, b.phase);
        copy(c.quantized_magnitude, b.quantized_magnitude);
        copy(c.group_delay, b.group_delay);
    };
    return s;
}

// A block with room for `rows` rows of the source's columns.
void size_block(ResponseBlock& b, const ResponseSource& r, std::size_t rows)
{
    for (std::vector<double>* column : {&b.frequency, &b.magnitude, &b.gain_db, &b.phase}) column->resize(rows);
    if (r.quantized) b.quantized_magnitude.resize(rows);
    if (r.group_delay) b.group_delay.resize(rows);
}

}  // namespace

std::string response_csv(const ResponseColumns& columns)
{
    const ResponseSource r = source_of(columns);
    ResponseBlock block;
    size_block(block, r, r.rows);
    r.fill(0, r.rows, block);
    std::vector<char> text(r.rows * room_of_row);
    return header_of(r) + std::string(text.data(), put_rows(text.data(), r, block, r.rows));
}

bool write_response_csv(std::FILE* file, const ResponseColumns& columns, std::string& error)
{
    return write_response_csv(file, source_of(columns), error);
}

bool write_response_csv(std::FILE* file, const ResponseSource& r, std::string& error)
{
    // The rows are made and formatted in pieces on the helper threads and written in order as
    // each is ready, so that writing goes on while later pieces are made; at most `ahead` pieces
    // are held at once, each in buffers of its own that are reused.
    struct WriteFailed {
        int error;  // errno of the failed write
    };
    const std::size_t rows = r.rows;
    constexpr std::size_t rows_per_piece = 4096, ahead = 16;
    const std::size_t pieces = (rows + rows_per_piece - 1) / rows_per_piece;
    struct Piece {
        std::unique_ptr<char[]> text{new char[rows_per_piece * room_of_row]};
        ResponseBlock block;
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
                const std::size_t first = i * rows_per_piece, last = std::min(rows, first + rows_per_piece);
                if (p.block.frequency.empty()) size_block(p.block, r, rows_per_piece);
                r.fill(first, last, p.block);
                p.size = static_cast<std::size_t>(put_rows(p.text.get(), r, p.block, last - first) - p.text.get());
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
    auto write = [&](std::FILE* file, std::string& why) { return write_response_csv(file, source_of(r), why); };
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

// response_csv: the response rows, written a part at a time.
#include "formats/response_csv.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/encode/number_text.h"
#include "platform/files/safe_file.h"

namespace formats {

namespace {

void append_shortest(std::string& out, double v)
{
    char buf[platform::number_room];
    out.append(buf, platform::put_shortest(buf, v));
}

// Rows first to last - 1 of the response, appended to `out`.
void response_rows(std::string& out, const ResponseColumns& r, std::size_t first, std::size_t last)
{
    for (std::size_t k = first; k < last; k++) {
        append_shortest(out, (*r.frequency)[k]);
        out += ',';
        append_shortest(out, (*r.magnitude)[k]);
        out += ',';
        append_shortest(out, (*r.gain_db)[k]);
        out += ',';
        append_shortest(out, (*r.phase)[k]);
        if (r.quantized_magnitude) {
            out += ',';
            append_shortest(out, (*r.quantized_magnitude)[k]);
            out += ',';
            append_shortest(out, 20 * std::log10((*r.quantized_magnitude)[k] / r.quantized_gain));
        }
        if (r.group_delay) {
            out += ',';
            if (!std::isnan((*r.group_delay)[k])) append_shortest(out, (*r.group_delay)[k]);
        }
        out += '\n';
    }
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
    std::string out = header_of(r);
    response_rows(out, r, 0, r.frequency->size());
    return out;
}

bool write_response_csv(const std::string& path, const ResponseColumns& r, std::string& error)
{
    const std::size_t rows = r.frequency->size();
    auto write = [&](std::FILE* file, std::string& why) {
        constexpr std::size_t rows_per_part = 512;
        std::string part = header_of(r);
        part.reserve(rows_per_part * 6 * platform::number_room);
        bool ok = true;
        for (std::size_t k = 0; ok && k < rows; k += rows_per_part) {
            response_rows(part, r, k, std::min(rows, k + rows_per_part));
            ok = std::fwrite(part.data(), 1, part.size(), file) == part.size();
            part.clear();
        }
        if (ok && rows == 0) ok = std::fwrite(part.data(), 1, part.size(), file) == part.size();
        if (!ok) why = std::strerror(errno ? errno : EIO);
        return ok;
    };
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

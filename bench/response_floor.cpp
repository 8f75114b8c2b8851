// response_floor: the floor of a large `fir design --response`, as a process to time beside it:
// one FFTW plan and real transform of the response's size (FFTW_ESTIMATE, as the program plans),
// and one file of the response file's size written to a new path.  Nothing of the program's own
// work (the taps, the figures, the numbers' text, the group delay's second transform) is in it.
//   fir_response_floor POINTS BYTES FILE
// e.g. fir_response_floor 1048577 104167169 /dev/shm/floor.csv for 65535 taps at 1,048,577
// points; the file is replaced if it is there, as the program replaces its own.
#include <fcntl.h>
#include <fftw3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char* argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: fir_response_floor POINTS BYTES FILE\n");
        return 2;
    }
    const std::size_t points = std::strtoull(argv[1], nullptr, 10), bytes = std::strtoull(argv[2], nullptr, 10);
    const std::size_t size = 2 * (points - 1);
    double* in = fftw_alloc_real(size);
    fftw_complex* out = fftw_alloc_complex(size / 2 + 1);
    fftw_plan plan = fftw_plan_dft_r2c_1d(static_cast<int>(size), in, out, FFTW_ESTIMATE);
    std::memset(in, 0, sizeof(double) * size);
    for (std::size_t i = 0; i < 65535 && i < size; i++) in[i] = 1.0 / (1.0 + static_cast<double>(i));
    fftw_execute(plan);
    // the file through a temporary and a rename, as the program writes one, in pieces of 4 MB
    const std::string temporary = std::string(argv[3]) + ".floor-tmp";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return 1;
    std::vector<char> piece(4 << 20, '1');
    for (std::size_t done = 0; done < bytes;) {
        const std::size_t n = std::min(piece.size(), bytes - done);
        if (write(fd, piece.data(), n) != static_cast<ssize_t>(n)) return 1;
        done += n;
    }
    if (close(fd) != 0 || std::rename(temporary.c_str(), argv[3]) != 0) return 1;
    std::printf("%g\n", out[points / 2][0]);  // the transform's result is used
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
    return 0;
}

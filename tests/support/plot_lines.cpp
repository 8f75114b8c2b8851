// plot_lines: the plot's fixed lines and their coverage in a scaled picture (see plot_lines.h).
#include "support/plot_lines.h"

namespace fir_test {

const std::vector<PlotLine>& plot_lines()
{
    static const std::vector<PlotLine> lines = {
        {"frame_left", 6, true, 50, 10, 339, false},
        {"frame_right", 6, true, 559, 10, 339, false},
        {"frame_top", 6, false, 10, 50, 559, false},
        {"frame_bottom", 6, false, 339, 50, 559, false},
        {"grid_1", 6, true, 171, 12, 339, false},
        {"grid_2", 6, true, 304, 12, 339, false},
        {"grid_3", 6, true, 431, 12, 339, false},
        {"row_0dB", 6, false, 41, 50, 558, false},
        {"row_114", 6, false, 114, 50, 558, false},
        {"row_189", 6, false, 189, 50, 558, false},
        {"row_264", 6, false, 264, 50, 558, false},
        {"pi_mark", 3, true, 449, 12, 339, true},
    };
    return lines;
}

double line_coverage(const PlotLine& line, int width, int height, int slack,
                     const std::function<bool(int, int, int)>& is_colour)
{
    // the samples across the line that its pixel falls in, and the samples along it
    int across_size = line.vertical ? width : height, along_size = line.vertical ? height : width;
    int canvas_across = line.vertical ? 640 : 480, canvas_along = line.vertical ? 480 : 640;
    int a0 = static_cast<int>(static_cast<long>(line.at) * across_size / canvas_across) - slack;
    int a1 = static_cast<int>((static_cast<long>(line.at + 1) * across_size - 1) / canvas_across) + slack;
    int s0 = static_cast<int>(static_cast<long>(line.from) * along_size / canvas_along);
    int s1 = static_cast<int>(static_cast<long>(line.to) * along_size / canvas_along);
    int seen = 0, total = 0;
    for (int s = s0; s <= s1; s++) {
        total++;
        for (int a = a0; a <= a1; a++) {
            if (a < 0 || a >= across_size) continue;
            int x = line.vertical ? a : s, y = line.vertical ? s : a;
            bool grid = line.colour == 6;
            if (is_colour(x, y, line.colour) || (grid && (is_colour(x, y, 4) || is_colour(x, y, 14)))) {
                seen++;
                break;
            }
        }
    }
    return total ? static_cast<double>(seen) / total : 0;
}

}  // namespace fir_test

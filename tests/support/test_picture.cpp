// test_picture: canvases for the display tests.
#include "support/test_picture.h"

namespace fir_test {

void draw_test_picture(platform::Canvas& c)
{
    for (int y = 0; y < platform::canvas_height; y++)
        for (int x = 0; x < platform::canvas_width; x++) c.set(x, y, (y / 120) * 4 + x / 160);
    for (int x = 0; x < platform::canvas_width; x++) {
        c.set(x, 60, 15);
        c.set(x, 300, 15);
    }
    for (int y = 0; y < platform::canvas_height; y++) {
        c.set(80, y, 14);
        c.set(400, y, 14);
    }
    for (int i = 0; i < platform::canvas_height; i++) c.set(i, i, 10);
}

void draw_halves(platform::Canvas& c, int left, int right)
{
    for (int y = 0; y < platform::canvas_height; y++)
        for (int x = 0; x < platform::canvas_width; x++) c.set(x, y, x < platform::canvas_width / 2 ? left : right);
}

void draw_stripes(platform::Canvas& c)
{
    for (int y = 0; y < platform::canvas_height; y++)
        for (int x = 0; x < platform::canvas_width; x++) c.set(x, y, x / 40);
}

}  // namespace fir_test

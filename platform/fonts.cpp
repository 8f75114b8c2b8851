// fonts: STUB until the fonts land.
#include "platform/fonts.h"
namespace platform {
int draw_text(Canvas&, int, int, const char*, int, int, int) { return 0; }
int text_width(const char*, int, int) { return 0; }
}

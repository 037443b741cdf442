#include "engine/core/screen.h"

namespace eng {
namespace {
thread_local int g_width = 1280;
thread_local int g_height = 720;
}  // namespace

int Screen::width() {
    return g_width;
}
int Screen::height() {
    return g_height;
}
void Screen::SetSize(int width, int height) {
    g_width = width > 0 ? width : 1;
    g_height = height > 0 ? height : 1;
}

}  // namespace eng

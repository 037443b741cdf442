#include "engine/core/screen.h"

#include <algorithm>

namespace eng {
namespace {
thread_local int g_width = 1280;
thread_local int g_height = 720;
thread_local float g_topInset = 0;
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
float Screen::topInset() {
    // Never the whole height: a canvas always keeps some room.
    return std::clamp(g_topInset, 0.0f, g_height / 2.0f);
}
void Screen::SetTopInset(float pixels) {
    g_topInset = pixels;
}

}  // namespace eng

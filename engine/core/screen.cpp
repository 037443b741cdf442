#include "engine/core/screen.h"

#include <algorithm>

namespace eng {
namespace {
thread_local int g_width = Screen::kReferenceWidth;
thread_local int g_height = Screen::kReferenceHeight;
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
void Screen::SizeOrReference(int& w, int& h) {
    w = g_width;
    h = g_height;
    if (w <= 0 || h <= 0) {
        w = kReferenceWidth;
        h = kReferenceHeight;
    }
}
float Screen::topInset() {
    // Never the whole height: a canvas always keeps some room.
    return std::clamp(g_topInset, 0.0f, g_height / 2.0f);
}
void Screen::SetTopInset(float pixels) {
    g_topInset = pixels;
}

}  // namespace eng

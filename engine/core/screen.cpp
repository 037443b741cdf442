/*
 * Keeps the drawing size and the top inset in a store of the current services, so each context has
 * its own, at the reference size until it is set.
 */
#include "engine/core/screen.h"

#include <algorithm>

#include "engine/core/services.h"

namespace eng {

struct store::Screen {
    int width = eng::Screen::kReferenceWidth;
    int height = eng::Screen::kReferenceHeight;
    float topInset = 0;
};
store::Screen& Services::screen() {
    return Made(own_.screen);
}

namespace {
store::Screen& S() {
    return Services::Current().screen();
}
}  // namespace

int Screen::width() {
    return S().width;
}
int Screen::height() {
    return S().height;
}
void Screen::SetSize(int width, int height) {
    store::Screen& s = S();
    // A zero or negative side becomes 1.
    s.width = width > 0 ? width : 1;
    s.height = height > 0 ? height : 1;
}
void Screen::SizeOrReference(int& w, int& h) {
    w = S().width;
    h = S().height;
    if (w <= 0 || h <= 0) {
        w = kReferenceWidth;
        h = kReferenceHeight;
    }
}
float Screen::topInset() {
    // Never the whole height: a canvas always keeps some room.
    const store::Screen& s = S();
    // Limited on reading, against the height of the moment: an inset of 500 at height 720 reads as
    // 360.
    return std::clamp(s.topInset, 0.0f, s.height / 2.0f);
}
void Screen::SetTopInset(float pixels) {
    S().topInset = pixels;
}

}  // namespace eng

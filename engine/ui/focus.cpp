#include "engine/ui/focus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/input/controls.h"
#include "engine/render/renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_walk.h"

namespace eng {
namespace {

constexpr std::size_t kRemembered = 16;

Vec2 Centre(const Rect& r) {
    return {r.x + r.w / 2, r.y + r.h / 2};
}

// Reading order: rows of 16 pixels from the top, then from the left.
std::pair<float, float> ReadingKey(const Rect& box) {
    Vec2 m = Centre(box);
    // Centres at y 33 and 47 share row 2, so x decides between them; one at 31 is in row 1 and
    // comes first.
    return {std::floor(m.y / 16), m.x};
}

Rect ScreenBox(const Transform& t) {
    Canvas* canvas = Canvas::Of(t);
    if (!canvas) return {};
    return ui_detail::Bounds(canvas->LocalToScreen(t), t.rect());
}

bool OnTopAt(World& w, Vec2 p, Button& b) {
    Graphic* hit = UiSystem::Raycast(w, p);
    // The hit may be a label or icon inside the button, so its parents are searched too.
    return hit && FindInParents<Button>(hit->gameObject()) == &b;
}

// Moves the content of the view so that `box` (target pixels) lies inside it.
void ScrollIntoView(ScrollRect& view, const Rect& box) {
    Object* content = view.content.get();
    Canvas* canvas = Canvas::Of(view.transform());
    if (!content || !canvas) return;
    Transform* parent = content->transform().parent();
    if (!parent) return;
    Rect v = ScreenBox(view.transform());
    Vec2 shift;
    if (view.horizontal) {
        if (box.x < v.x)
            shift.x = v.x - box.x;
        else if (box.x + box.w > v.x + v.w)
            shift.x = v.x + v.w - (box.x + box.w);
    }
    // For a view from y 100 to 720 and a box from 700 to 760, shift.y is 720 - 760 = -40: the
    // content goes up by 40 pixels.
    if (view.vertical) {
        if (box.y < v.y)
            shift.y = v.y - box.y;
        else if (box.y + box.h > v.y + v.h)
            shift.y = v.y + v.h - (box.y + box.h);
    }
    if (shift.x == 0 && shift.y == 0) return;
    // The shift is turned into the units of the content's parent, in which the anchored position
    // counts. As a direction it takes the scale and the y flip but not the offset: -40 pixels at
    // scale 2 become +20 units.
    Vec2 d = canvas->LocalToScreen(*parent).Inverse().ApplyVector(shift);
    Transform& ct = content->transform();
    ct.SetAnchoredPosition(ct.anchoredPosition() + d);
    view.Clamp();
}

}  // namespace

// The focus itself is kept while the pointer is in use; only the ring goes.
bool FocusSystem::RingVisible() const {
    return !yielded_ && focused_.get() && Controls::LastDevice() != InputDevice::Pointer;
}

std::vector<FocusSystem::Candidate> FocusSystem::Candidates() const {
    std::vector<Candidate> out;
    World* w = world();
    if (!w) return out;
    std::vector<Canvas*> canvases = UiSystem::CanvasesFrontToBack(*w);
    // Each scroll view met: its box, and whether it is on top.
    struct View {
        ScrollRect* view;
        Rect box;
        bool top;
    };
    std::vector<View> views;
    for (Component* comp : w->ComponentsOf<Button>()) {
        if (comp->destroyed()) continue;
        auto* b = ComponentCast<Button>(comp);
        if (!b->enabled() || !b->interactable || !b->gameObject().activeInHierarchy()) continue;
        Canvas* canvas = Canvas::Of(b->transform());
        // Canvases come front to back, so a lower index is nearer the front, which the choice of
        // the main button relies on.
        auto at = std::find(canvases.begin(), canvases.end(), canvas);
        if (at == canvases.end()) continue;
        Rect box = ScreenBox(b->transform());
        bool reachable = false;
        bool shown = true;
        ScrollRect* view = FindInParents<ScrollRect>(b->gameObject());
        // Buttons in a scroll view are judged by whether the view is on top at its centre, not one
        // by one, so rows scrolled out of sight stay candidates. The answer is kept in views, so
        // each view is tested once.
        if (view) {
            auto known = std::find_if(views.begin(), views.end(),
                                      [view](const View& v) { return v.view == view; });
            if (known == views.end()) {
                Rect vbox = ScreenBox(view->transform());
                Graphic* hit = UiSystem::Raycast(*w, Centre(vbox));
                bool top = hit && FindInParents<ScrollRect>(hit->gameObject()) == view;
                views.push_back({view, vbox, top});
                known = views.end() - 1;
            }
            const Rect& seen = known->box;
            Vec2 m = Centre(box);
            shown =
                m.x >= seen.x && m.x <= seen.x + seen.w && m.y >= seen.y && m.y <= seen.y + seen.h;
            reachable = known->top;
        } else {
            reachable = OnTopAt(*w, Centre(box), *b);
        }
        if (reachable)
            out.push_back({b, box, static_cast<int>(at - canvases.begin()), view, shown});
    }
    return out;
}

void FocusSystem::Focus(Button* b, bool remember) {
    focused_ = b;
    if (!b || !remember) return;
    // recent_ runs from oldest to newest. Taking out b and dead handles first keeps each button
    // once, and the oldest goes when there are more than 16.
    std::erase_if(recent_, [b](const Handle<Button>& h) { return !h.get() || h.get() == b; });
    recent_.emplace_back(b);
    if (recent_.size() > kRemembered) recent_.erase(recent_.begin());
}

std::vector<const FocusSystem::Candidate*> FocusSystem::ReadingOrder(
    const std::vector<Candidate>& all) {
    std::vector<const Candidate*> order;
    for (const Candidate& c : all) order.push_back(&c);
    auto key = [](const Candidate* c) { return ReadingKey(c->box); };
    std::stable_sort(order.begin(), order.end(),
                     [&](const Candidate* a, const Candidate* b) { return key(a) < key(b); });
    return order;
}

void FocusSystem::YieldNow() {
    yielded_ = true;
    tabbed_ = false;
    // The next panel starts from its own main button.
    focused_.reset();
    defaulted_ = false;
}

void FocusSystem::BeginFrame() {
    bool gameHolds = yieldNext_;
    yieldNext_ = false;
    Vec2 step = Controls::NavigationStep();
    int tab = 0;
    if (Controls::KeyDown(SDLK_TAB)) tab = Controls::ShiftHeld() ? -1 : 1;
    bool submit = Controls::SubmitDown();
    if (gameHolds) {
        StepOutOfGame(step, tab, submit);
        return;
    }
    yielded_ = false;
    bool acted = step.x != 0 || step.y != 0 || tab != 0 || submit;
    // Pointer players need no focus: nothing is looked at for them.
    if (Controls::LastDevice() == InputDevice::Pointer && !acted) return;

    std::vector<Candidate> all = Candidates();
    auto find = [&all](Button* b) {
        return std::find_if(all.begin(), all.end(),
                            [b](const Candidate& c) { return c.button == b; });
    };
    bool fresh = false;
    // A focus the player did not choose follows the main button while a
    // panel settles (its buttons may fly in on top of one another).
    if (find(focused_.get()) == all.end() || (defaulted_ && !acted)) {
        fresh = find(focused_.get()) == all.end();
        defaulted_ = false;
        Button* pick = nullptr;
        for (auto it = recent_.rbegin(); it != recent_.rend() && !pick; ++it)
            if (find(it->get()) != all.end()) pick = it->get();
        if (!pick && !all.empty()) {
            // The main button: the frontmost canvas's marked one, else its
            // largest; among buttons of one size (a row of switches), the
            // first in reading order.
            const Candidate* best = &all.front();
            auto marked = [](const Candidate& c) {
                return c.button->GetComponent<FocusFirst>() != nullptr;
            };
            for (const Candidate& c : all) {
                if (c.front == best->front && marked(c) != marked(*best)) {
                    if (marked(c)) best = &c;
                    continue;
                }
                float area = c.box.w * c.box.h, bestArea = best->box.w * best->box.h;
                bool sameSize = area <= bestArea * 1.05f && bestArea <= area * 1.05f;
                if (c.front < best->front ||
                    (c.front == best->front &&
                     (sameSize ? ReadingKey(c.box) < ReadingKey(best->box) : area > bestArea)))
                    best = &c;
            }
            pick = best->button;
            defaulted_ = true;
        }
        Focus(pick, !defaulted_);
    }
    if (acted && defaulted_) {
        defaulted_ = false;
        Focus(focused_.get());  // the player took it: remembered from now on
    }
    auto cur = find(focused_.get());
    if (cur == all.end()) return;

    // A move that only brings the focus back shows it, rather than moving it.
    if (!fresh && (step.x != 0 || step.y != 0)) {
        Vec2 from = Centre(cur->box);
        Vec2 dir = step.Normalized();
        const Candidate* best = nullptr;
        float bestScore = std::numeric_limits<float>::max();
        for (const Candidate& c : all) {
            if (c.button == cur->button) continue;
            // A list's rows scrolled out of sight are reached by walking the
            // list, not by stepping into it from outside.
            if (!c.shown && c.view != cur->view) continue;
            Vec2 v = Centre(c.box) - from;
            float along = v.x * dir.x + v.y * dir.y;
            if (along < 1) continue;
            float across = std::fabs(v.x * dir.y - v.y * dir.x);
            float score = along + 2 * across;
            if (score < bestScore) {
                bestScore = score;
                best = &c;
            }
        }
        if (best) Focus(best->button);
    } else if (!fresh && tab != 0) {
        std::vector<const Candidate*> order = ReadingOrder(all);
        auto at = std::find(order.begin(), order.end(), &*cur);
        auto i = static_cast<long>(at - order.begin()) + tab;
        auto n = static_cast<long>(order.size());
        Focus(order[static_cast<std::size_t>(((i % n) + n) % n)]->button);
    } else if (!fresh && submit) {
        cur->button->Click();
    }
    if (Button* b = focused_.get())
        if (ScrollRect* view = FindInParents<ScrollRect>(b->gameObject()))
            ScrollIntoView(*view, ScreenBox(b->transform()));
}

void FocusSystem::StepOutOfGame(Vec2 step, int tab, bool submit) {
    // The pointer, a direction or the stick hand the controls back to the game.
    if (Controls::LastDevice() == InputDevice::Pointer || step.x != 0 || step.y != 0)
        tabbed_ = false;
    if (!tabbed_ && tab == 0) {
        YieldNow();
        return;
    }
    std::vector<Candidate> all = Candidates();
    std::vector<const Candidate*> order = ReadingOrder(all);
    auto indexOf = [&order](Button* b) -> long {
        for (std::size_t i = 0; i < order.size(); ++i)
            if (b && order[i]->button == b) return static_cast<long>(i);
        return -1;
    };
    long at = -1;
    if (tabbed_) {
        // Back from a panel a button here opened: the focus returns to it.
        at = indexOf(focused_.get());
        for (auto it = recent_.rbegin(); it != recent_.rend() && at < 0; ++it)
            at = indexOf(it->get());
    }
    auto n = static_cast<long>(order.size());
    long next = 0;
    if (at >= 0)
        next = at + tab;
    else if (tab != 0 && !tabbed_)
        next = tab > 0 ? 0 : n - 1;
    else
        next = -1;  // its buttons went
    // Past the last button (or before the first) lies the game again.
    if (next < 0 || next >= n) {
        YieldNow();
        return;
    }
    tabbed_ = true;
    yielded_ = false;
    defaulted_ = false;
    Button* b = order[static_cast<std::size_t>(next)]->button;
    Focus(b);
    if (at >= 0 && tab == 0 && submit) b->Click();
}

void FocusSystem::PaintRing(Renderer& r) const {
    if (!RingVisible()) return;
    Button* b = focused_.get();
    Canvas* canvas = Canvas::Of(b->transform());
    if (!canvas) return;
    Rect box = ScreenBox(b->transform());
    r.SetClip(nullptr);
    // Dark outside, white inside: one of the two stands out on any colour,
    // in greyscale too.
    float px = std::max(2.0f, std::round(3 * canvas->scaleFactor()));
    auto frame = [&r](Rect o, float t, Color c) {
        Affine id;
        r.FillRect(id, {o.x, o.y, o.w, t}, c);
        r.FillRect(id, {o.x, o.y + o.h - t, o.w, t}, c);
        r.FillRect(id, {o.x, o.y + t, t, o.h - 2 * t}, c);
        r.FillRect(id, {o.x + o.w - t, o.y + t, t, o.h - 2 * t}, c);
    };
    // At scale 1 px is 3: the dark band runs from 9 to 4.5 pixels outside the button, the white
    // one from 4.5 to its edge.
    Rect outer{box.x - 3 * px, box.y - 3 * px, box.w + 6 * px, box.h + 6 * px};
    Rect inner{box.x - 1.5f * px, box.y - 1.5f * px, box.w + 3 * px, box.h + 3 * px};
    frame(outer, 1.5f * px, Color{0.08f, 0.06f, 0.12f, 1});
    frame(inner, 1.5f * px, Color{1, 1, 1, 1});
}

PLONK_REGISTER(FocusFirst)

}  // namespace eng

/*
 * Runs the level editor: it turns pointer, keys, buttons and named calls into edits of one layout,
 * draws it, and takes it through proving, saving, playing and sharing. Edits build a changed copy,
 * which Accept tests for placement where needed and Change makes current, adding an undo step,
 * keeping the draft and redrawing. Update drives dragging and polls the prover each frame. Whether
 * a level is proven is looked up in the record by the layout's code. The draft is written before
 * leaving for another scene, and Start reads it back.
 */
#include "game/workshop/workshop.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include <SDL2/SDL.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/controls.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/platform/share.h"
#include "engine/render/camera.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/file_io.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"
#include "game/common/defs.h"
#include "game/common/ui_util.h"
#include "game/services/played_layout.h"
#include "game/services/sound_manager.h"
#include "game/workshop/share_code.h"
#include "game/workshop/throw_pilot.h"

namespace game::workshop {

using eng::Object;
namespace fs = std::filesystem;

eng::Slot<Workshop> Workshop::Instance;

namespace {

constexpr float kCanvas = 50;  // field canvas units per world unit
constexpr eng::Color kWarning{0.95f, 0.2f, 0.15f, 0.85f};
constexpr eng::Color kSelected{1.0f, 0.93f, 0.55f, 1};
constexpr eng::Color kEdgeColour{0.9f, 0.25f, 0.2f, 0.55f};
constexpr float kKnobDistance = 0.6f;  // beyond the piece's right end, world units
// Counted down in Update, but only while nothing is being dragged.
constexpr float kWarningSeconds = 2.0f;

void Click() {
    if (SoundManager* s = SoundManager::Instance.get()) s->PlayUIClickSound();
}

eng::Vec2 PointerWorld() {
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return {};
    return cam->ScreenToWorldPoint(eng::Input::mousePosition()).xy();
}

// True only when the text is exactly `n` finite numbers. With n = 2, "3 4" passes, "3 4 5" has one
// too many, and "3 4 up" stops before the end of the text.
bool ParseFloats(const std::string& text, std::vector<float>& out, std::size_t n) {
    std::istringstream in(text);
    out.clear();
    float v;
    while (in >> v) {
        if (!std::isfinite(v)) return false;
        out.push_back(v);
    }
    return out.size() == n && in.eof();
}

const char* SpriteOf(PieceKind k) {
    switch (k) {
        case PieceKind::Wall:
            return "wall";
        case PieceKind::Plank:
            return "platform";
        case PieceKind::Brick:
            return "brick";
        case PieceKind::Edge:
            return "";
        default:
            // All kinds of pot share this sprite; Redraw tells them apart with a ring around the
            // one and a fainter colour for the other.
            return "pot";
    }
}

// A rect child of `parent` with an image or a label.
Object& MakeRect(Object& parent, const std::string& name, eng::Vec2 at, eng::Vec2 size) {
    Object& o = eng::CurrentWorld().CreateObject(name, &parent.transform());
    o.transform().MakeRect();
    o.transform().SetAnchoredPosition(at);
    o.transform().SetSizeDelta(size);
    return o;
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

void Workshop::Awake() {
    Instance.FillIfEmpty(this);
}

void Workshop::Start() {
    if (int n = SweepLevelTemporaries())
        eng::Log::Warn("WORKSHOP", "removed " + std::to_string(n) +
                                       " temporary file(s) left by an interrupted save");
    std::string warning;
    // The record has to be loaded before the draft, because LoadDraft asks it whether the drafted
    // layout is proven.
    record_ = ProofRecord::Load(&warning);
    if (!warning.empty()) eng::Log::Warn("WORKSHOP", warning);
    prover_ = MakeProver();
    LoadDraft();
    Redraw();
    // An unusable record takes precedence over the greeting, and a status that is already set is
    // not replaced by the greeting.
    if (!warning.empty())
        SetStatus("The record of proofs was unusable: " + warning, true);
    else if (status.empty())
        SetStatus(prover_ ? eng::Tx("Drag pieces from the palette into the field; press Prove "
                                    "when the level is ready")
                          : eng::Tx("Drag pieces from the palette into the field; press Try to "
                                    "play it"));
}

void Workshop::OnDestroy() {
    // Cancel is called whether or not a proof is running, so a prover must accept it when idle.
    if (prover_) prover_->Cancel();
}

void Workshop::Update() {
    PointerStep();
    ProofStep();
    // The countdown stands still during a drag, when PointerStep uses warningPiece_ for its own
    // preview.
    if (warningPiece_ && drag_.what == Drag::What::None) {
        warningTime_ -= static_cast<float>(eng::DeltaTime());
        if (warningTime_ <= 0) {
            warningPiece_.reset();
            Redraw();
        }
    }
    // Back undoes one layer at a time: the delete question first, then the list of levels, and
    // only then the workshop itself.
    if (eng::Input::GetBackKeyDown()) {
        if (question_)
            CancelDelete();
        else if (myLevels_)
            CloseMyLevels();
        else
            Home();
    }
    // With a panel open, keys must not change the level behind it.
    if (!question_ && !myLevels_) KeyboardStep();
}

void Workshop::KeyboardStep() {
    using eng::Controls;
    bool ctrl = Controls::Key(SDLK_LCTRL) || Controls::Key(SDLK_RCTRL);
    if (Controls::KeyDown(SDLK_DELETE) || Controls::KeyDown(SDLK_BACKSPACE)) Remove();
    // Ctrl+Z undoes, and with Shift held it redoes, as Ctrl+Y does.
    if (ctrl && Controls::KeyDown(SDLK_z)) Controls::ShiftHeld() ? Redo() : Undo();
    if (ctrl && Controls::KeyDown(SDLK_y)) Redo();
    if (ctrl && Controls::KeyDown(SDLK_v)) ImportClipboard();
    if (!ctrl && Controls::KeyDown(SDLK_r)) Turn(Controls::ShiftHeld() ? -1 : 1);
}

// ------------------------------------------------------------------ changes

void Workshop::Change(const Layout& next, const std::string& what) {
    // The common way in for every edit that makes a new undo step. It tests nothing about
    // placement: callers whose change can put a piece in a bad spot go through Accept instead.
    undo_.push_back(layout_);
    // The oldest step goes first once the limit is passed.
    if (undo_.size() > static_cast<std::size_t>(kUndoSteps)) undo_.erase(undo_.begin());
    // The undone layouts followed from the old state, so a new edit ends that line.
    redo_.clear();
    layout_ = next;
    // KeepDraft and Redraw read layout_, so both must come after the assignment.
    KeepDraft();
    Redraw();
    // An empty text leaves the status to the caller, as Import does.
    if (!what.empty()) SetStatus(what);
}

// `piece` is the index in `next` of the piece that changed, and must be valid there. When the
// placement is refused, layout_ and the history stay as they were, and the false tells Place and
// PointerStep not to select the piece.
bool Workshop::Accept(Layout next, std::size_t piece, const std::string& what) {
    if (auto why = PlacementProblem(next, piece)) {
        Refuse(next.pieces[piece], *why);
        return false;
    }
    warningPiece_.reset();
    Change(next, what);
    return true;
}

void Workshop::Refuse(const Piece& p, const std::string& why) {
    ++refusals;
    // The refused piece is not part of the layout; Redraw paints this copy in the warning colour
    // until Update's countdown removes it.
    warningPiece_ = p;
    warningTime_ = kWarningSeconds;
    Redraw();
    std::string label = Info(p.kind).label;
    // std::tolower is undefined for negative values, which a plain char can have, hence the cast.
    label[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(label[0])));
    SetStatus("Cannot place the " + label + " there: " + why, true);
}

bool Workshop::Selected(std::size_t& i) const {
    // `selected` counts from 1, with 0 for nothing, while `i` counts from 0. The field is
    // reflected and the layout can shrink, so the range is tested on each use; `i` is left unset
    // on false.
    if (selected < 1 || selected > static_cast<int>(layout_.pieces.size())) return false;
    i = static_cast<std::size_t>(selected - 1);
    return true;
}

// Takes one string such as "wall 3 -2": the first word is the kind and the rest must be exactly
// two numbers, in world units.
void Workshop::Place(std::string kindXY) {
    std::istringstream in(kindXY);
    std::string kind;
    in >> kind;
    std::string rest;
    std::getline(in, rest);
    std::vector<float> xy;
    auto k = KindNamed(kind);
    if (!k || !ParseFloats(rest, xy, 2)) {
        SetStatus(
            eng::Tx("Place needs a kind (pot, onoff, ring, wall, plank, brick, edge) and x y"),
            true);
        return;
    }
    // The limits are tested before the piece is added. Refuse still gets a piece at the wanted
    // spot, so the player sees what was turned down.
    if (layout_.pieces.size() >= static_cast<std::size_t>(kMaxPieces) ||
        (MakePiece(*k, {}).isPot() && layout_.pots() >= kMaxPots)) {
        Refuse(MakePiece(*k, {xy[0], xy[1]}),
               layout_.pieces.size() >= static_cast<std::size_t>(kMaxPieces)
                   ? "a level holds at most 40 pieces"
                   : "a level holds at most 5 pots");
        return;
    }
    Layout next = layout_;
    next.pieces.push_back(MakePiece(*k, {xy[0], xy[1]}));
    // A new piece goes at the end, so once accepted its number equals the new count.
    if (Accept(next, next.pieces.size() - 1, std::string(Info(*k).label) + " placed"))
        selected = static_cast<int>(layout_.pieces.size());
}

void Workshop::Select(int piece) {
    // Any number that names no piece clears the selection.
    selected = piece >= 1 && piece <= static_cast<int>(layout_.pieces.size()) ? piece : 0;
    Redraw();
}

void Workshop::SetPair(const std::string& text, int Piece::*first, int Piece::*second,
                       bool blocksOnly, const char* usage, const char* done) {
    // Shared by Move and Resize, which pass pointers to the two members to be set: x and y, or w
    // and h.
    std::size_t i;
    std::vector<float> v;
    // The order matters: `i` has a value only after Selected succeeded, and the last test uses it
    // as an index.
    if (!Selected(i) || !ParseFloats(text, v, 2) ||
        (blocksOnly && !Info(layout_.pieces[i].kind).sized)) {
        SetStatus(usage, true);
        return;
    }
    Layout next = layout_;
    // Input is in world units, while a piece stores whole grid steps.
    next.pieces[i].*first = Snap(v[0]);
    next.pieces[i].*second = Snap(v[1]);
    Accept(next, i, std::string(Info(next.pieces[i].kind).label) + done);
}

void Workshop::Move(std::string xy) {
    SetPair(xy, &Piece::x, &Piece::y, false, "Move needs a selected piece and x y", " moved");
}

// Steps may be negative and wrap round. From turn 0, one step back gives a remainder of -1; adding
// kTurnSteps and taking the remainder again makes it kTurnSteps - 1.
void Workshop::Turn(int steps) {
    std::size_t i;
    if (!Selected(i)) return;
    if (!Info(layout_.pieces[i].kind).turns) {
        SetStatus(eng::Tx("Pots are round: they do not turn"), true);
        return;
    }
    Layout next = layout_;
    Piece& p = next.pieces[i];
    // Whole turns first: a script may ask for any int, and p.turn + steps
    // must not overflow.
    p.turn = ((p.turn + steps % kTurnSteps) % kTurnSteps + kTurnSteps) % kTurnSteps;
    Accept(next, i,
           std::string(Info(p.kind).label) + " turned to " + std::to_string(p.turn * kTurnStep) +
               " degrees");
}

void Workshop::Resize(std::string wh) {
    SetPair(wh, &Piece::w, &Piece::h, true,
            "Resize needs a selected block and its width and height", " resized");
}

void Workshop::FlipSwing() {
    std::size_t i;
    if (!Selected(i) || layout_.pieces[i].kind != PieceKind::Brick) return;
    Layout next = layout_;
    next.pieces[i].left = !next.pieces[i].left;
    // Goes straight to Change, without a placement test, since only the swing flag differs.
    Change(next,
           next.pieces[i].left ? "The brick swings right first" : "The brick swings left first");
}

void Workshop::Remove() {
    std::size_t i;
    if (!Selected(i)) return;
    Layout next = layout_;
    // The label is copied while the piece is still there to ask.
    std::string label = Info(next.pieces[i].kind).label;
    next.pieces.erase(next.pieces.begin() + static_cast<std::ptrdiff_t>(i));
    // Cleared before Change redraws: later pieces move down one place, and the old number would
    // highlight the neighbour that took it.
    selected = 0;
    Change(next, label + " removed");
}

void Workshop::SetBalls(int n) {
    if (n < kMinBalls || n > kMaxBalls) {
        SetStatus(eng::Tx("A level gives 1 to 20 balls"), true);
        return;
    }
    // Without this, pressing More at the upper limit would add an undo step that changes nothing.
    if (n == layout_.balls) return;
    Layout next = layout_;
    next.balls = n;
    Change(next, std::to_string(n) + (n == 1 ? " ball" : " balls"));
}

void Workshop::MoreBalls() {
    Click();
    SetBalls(std::min(kMaxBalls, layout_.balls + 1));
}

void Workshop::FewerBalls() {
    Click();
    SetBalls(std::max(kMinBalls, layout_.balls - 1));
}

// Undo and Redo are the same move with the stacks exchanged: the current layout goes onto `to` and
// the newest of `from` takes its place. It does not use Change, which would clear the redo stack.
// The two stacks together keep their size: with 5 to undo and 2 to redo, an undo leaves 4 and 3,
// so the limit kept by Change holds here too.
void Workshop::StepHistory(std::vector<Layout>& from, std::vector<Layout>& to, const char* done) {
    if (from.empty()) return;
    to.push_back(layout_);
    layout_ = from.back();
    from.pop_back();
    // Only a number past the end is dropped; a selection that still fits stays, whichever piece
    // now has that number.
    if (selected > static_cast<int>(layout_.pieces.size())) selected = 0;
    KeepDraft();
    Redraw();
    SetStatus(done);
}

void Workshop::Undo() {
    StepHistory(undo_, redo_, "Undone");
}

void Workshop::Redo() {
    StepHistory(redo_, undo_, "Redone");
}

void Workshop::Clear() {
    Click();
    Layout empty;
    // Selection and name are cleared before Change, which draws the one and writes the other to
    // the draft. The old pieces can be undone back, but the history holds layouts only, so the
    // name does not return with them.
    selected = 0;
    levelName.clear();
    Change(empty, "A new level");
}

// ------------------------------------------------------------------ pointer

std::optional<std::size_t> Workshop::PieceAt(eng::Vec2 w) const {
    // The topmost (last drawn) first.
    for (std::size_t n = layout_.pieces.size(); n-- > 0;) {
        const Piece& p = layout_.pieces[n];
        eng::Vec2 d{w.x - p.centre().x, w.y - p.centre().y};
        if (p.isPot()) {
            // Pots are hit as circles of radius 0.5 world units, without regard to turn.
            if (d.x * d.x + d.y * d.y <= 0.5f * 0.5f) return n;
            continue;
        }
        // Turns the pointer's offset back by the piece's angle, so that a plain box test will do.
        // For a wall turned 90 degrees and a pointer 1 unit above its centre, (0, 1) becomes (1,
        // 0): a point along its width.
        float a = -static_cast<float>(p.turn * kTurnStep) * 3.14159265f / 180;
        float lx = d.x * std::cos(a) - d.y * std::sin(a),
              ly = d.x * std::sin(a) + d.y * std::cos(a);
        // Thin pieces are widened for the hit test to at least 0.15 units each side of the centre,
        // so they can still be caught.
        float hw = std::max(p.w * kGrid / 2, 0.15f), hh = std::max(p.h * kGrid / 2, 0.15f);
        if (std::abs(lx) <= hw && std::abs(ly) <= hh) return n;
    }
    return std::nullopt;
}

std::optional<PieceKind> Workshop::PaletteAt(eng::Vec2 screen) const {
    eng::Graphic* g = eng::UiSystem::Raycast(screen);
    if (!g || !Palette) return std::nullopt;
    // The hit graphic may lie deep inside a palette entry, so this climbs until it reaches a
    // direct child of Palette. That child's object name must be the name of a kind; anything else
    // gives nothing.
    for (eng::Transform* t = &g->transform(); t; t = t->parent())
        if (t->parent() == &Palette->transform()) return KindNamed(t->gameObject().name());
    return std::nullopt;
}

// Used both to draw the knob and to test a press on it, so the two agree. For a wall 2 units wide
// it lies 1 + 0.6 = 1.6 units from the centre, and for a brick of that width 2.2.
eng::Vec2 Workshop::KnobOf(const Piece& p) const {
    float a = static_cast<float>(p.turn * kTurnStep) * 3.14159265f / 180;
    float r = p.w * kGrid / 2 + (p.kind == PieceKind::Brick ? 0.6f : 0) + kKnobDistance;
    return {p.centre().x + r * std::cos(a), p.centre().y + r * std::sin(a)};
}

// One drag runs over many frames: the press decides what is dragged, the frames after it only
// preview, and the release makes the change. The frame of the press ends early, so a preview first
// appears in the next one.
void Workshop::PointerStep() {
    if (question_ || myLevels_) return;
    eng::Vec2 screen = eng::Input::mousePosition(), world = PointerWorld();
    if (eng::Input::GetMouseButtonDown()) {
        drag_ = {};
        std::size_t sel;
        // The order decides who gets the press: palette entries, then other interface parts, then
        // the turn knob, then pieces. The knob comes before the pieces because it may lie over a
        // neighbour. A press on open field clears the selection.
        if (auto kind = PaletteAt(screen)) {
            drag_.what = Drag::What::New;
            drag_.before = MakePiece(*kind, world);
        } else if (eng::UiSystem::Raycast(screen)) {
            return;  // a button's
        } else if (Selected(sel) && Info(layout_.pieces[sel].kind).turns &&
                   std::hypot(world.x - KnobOf(layout_.pieces[sel]).x,
                              world.y - KnobOf(layout_.pieces[sel]).y) < 0.3f) {
            drag_.what = Drag::What::Turn;
            drag_.piece = sel;
            drag_.before = layout_.pieces[sel];
        } else if (auto at = PieceAt(world)) {
            drag_.what = Drag::What::Move;
            drag_.piece = *at;
            drag_.before = layout_.pieces[*at];
            // Remembers where on the piece it was caught, so it does not jump to the pointer. A
            // piece centred at x = 2 and caught at 2.3 keeps 0.3, and a pointer at 5.3 puts it at
            // 5.
            drag_.grab = {world.x - drag_.before.centre().x, world.y - drag_.before.centre().y};
            selected = static_cast<int>(*at) + 1;
            Redraw();
        } else if (selected) {
            selected = 0;
            Redraw();
        }
        return;
    }
    if (drag_.what == Drag::What::None) return;
    // The piece as it would stand where the pointer is now.
    Piece p = drag_.before;
    if (drag_.what == Drag::What::Turn) {
        // The piece turns to face the pointer, which keeps the knob on the pointer's side.
        float deg = std::atan2(world.y - p.centre().y, world.x - p.centre().x) * 180 / 3.14159265f;
        // atan2 gives -180 to 180 degrees, so negative steps are wrapped into 0 to kTurnSteps - 1.
        p.turn = ((static_cast<int>(std::lround(deg / kTurnStep)) % kTurnSteps) + kTurnSteps) %
                 kTurnSteps;
    } else {
        p.x = Snap(world.x - drag_.grab.x);
        p.y = Snap(world.y - drag_.grab.y);
    }
    // Built anew from layout_ and the piece as it was at the press, so the frames of a drag do not
    // add up.
    Layout next = layout_;
    std::size_t index = drag_.piece;
    if (drag_.what == Drag::What::New) {
        next.pieces.push_back(p);
        index = next.pieces.size() - 1;
    } else {
        next.pieces[index] = p;
    }
    // Over the palette a piece is about to be thrown away, so its position there is not judged. A
    // turning piece stays where it is, so the pointer may cross the palette freely.
    bool overPalette = drag_.what != Drag::What::Turn && PaletteAt(screen).has_value();
    if (!eng::Input::GetMouseButtonUp()) {
        bool bad = !overPalette && PlacementProblem(next, index).has_value();
        // While dragging, the piece follows the pointer; a bad spot shows in
        // the warning colour.
        if (drag_.what != Drag::What::New) {
            // Redraw draws layout_, so the preview is put there for the call and the real layout
            // put back afterwards. No undo step or draft comes of it.
            Layout shown = layout_;
            layout_ = next;
            warningPiece_.reset();
            if (bad) warningPiece_ = p;
            Redraw();
            layout_ = shown;
        } else {
            // A new piece in a bad spot is drawn only as the warning copy and is not put into the
            // shown layout.
            warningPiece_ = p;
            Redraw();
            if (!bad) {
                // A good spot for a new piece: drawn plainly over the field.
                warningPiece_.reset();
                Layout shown = layout_;
                layout_ = next;
                Redraw();
                layout_ = shown;
            }
        }
        return;
    }
    // The drag is ended before the change is made; the copy keeps what the rest of the release
    // needs.
    Drag done = drag_;
    drag_ = {};
    warningPiece_.reset();
    if (overPalette) {
        // Dropping a placed piece on the palette removes it. A new one was never in the layout, so
        // redrawing without it is enough.
        if (done.what == Drag::What::Move) {
            selected = static_cast<int>(done.piece) + 1;
            Remove();
        } else {
            Redraw();
        }
        return;
    }
    if (done.what == Drag::What::New) {
        if (layout_.pieces.size() >= static_cast<std::size_t>(kMaxPieces) ||
            (p.isPot() && layout_.pots() >= kMaxPots)) {
            Refuse(p,
                   p.isPot() ? "a level holds at most 5 pots" : "a level holds at most 40 pieces");
            return;
        }
        if (Accept(next, index, std::string(Info(p.kind).label) + " placed"))
            selected = static_cast<int>(layout_.pieces.size());
        // Accept drew the field before the new piece was selected, so it is drawn again to show
        // the selection.
        Redraw();
        return;
    }
    // A click that moves nothing ends here without an undo step, but the preview still has to be
    // drawn over.
    if (p == done.before) {
        Redraw();
        return;
    }
    Accept(
        next, index,
        std::string(Info(p.kind).label) + (done.what == Drag::What::Turn ? " turned" : " moved"));
    Redraw();
}

// ------------------------------------------------------------------ drawing

void Workshop::Redraw() {
    // Rebuilds the whole picture from layout_, selection, warning and proof result. The reflected
    // counters and labels are set first, so they stay right even when there is no Field to draw
    // in.
    pieceCount = static_cast<int>(layout_.pieces.size());
    balls = layout_.balls;
    undoSteps = static_cast<int>(undo_.size());
    redoSteps = static_cast<int>(redo_.size());
    if (BallsLabel) BallsLabel->text = std::to_string(layout_.balls);
    if (NameLabel) NameLabel->text = levelName.empty() ? eng::Tx("New level") : levelName;
    // Handles are checked because an object may already be gone by other means.
    for (auto& h : drawn_)
        if (Object* o = h.get()) eng::Destroy(o);
    drawn_.clear();
    Object* field = Field.get();
    if (!field) return;
    // Faults are shown on the layout they were found in.
    const bool faultShown =
        result_ && !result_->proven && !result_->faults.empty() && proved_ == layout_;
    // The layouts are compared at each redraw, so an edit hides the marks and undoing back to the
    // proved layout shows them again.
    const ProofFault* fault = faultShown ? &result_->faults.front() : nullptr;
    int potNo = 0;
    struct Number {
        std::string name;
        eng::Vec2 at;
        int no;
    };
    std::vector<Number> numbers;  // drawn last, over the pieces
    auto draw = [&](const Piece& p, std::size_t index, bool warning, bool isSelected) {
        // Grid steps times kGrid are world units, and times kCanvas are canvas units.
        eng::Vec2 at{p.x * kGrid * kCanvas, p.y * kGrid * kCanvas};
        // Counts pots in piece order, as the proof's orders do. The warning copy is drawn after
        // all pieces, so it cannot shift their numbers.
        if (p.isPot()) ++potNo;
        std::string name = "Piece" + std::to_string(index + 1);
        if (p.kind == PieceKind::RingPot) {
            Object& ring = MakeRect(*field, name + "Ring", at, {125, 125});
            auto* img = ring.AddComponent<eng::Image>();
            img->sprite = eng::Sprite{"ring"};
            img->raycastTarget = false;
            img->color = warning ? kWarning : eng::Color{1, 1, 1, 0.8f};
            drawn_.push_back(ring.handle());
        }
        eng::Vec2 size =
            p.isPot() ? eng::Vec2{45, 45} : eng::Vec2{p.w * kGrid * kCanvas, p.h * kGrid * kCanvas};
        Object& o = MakeRect(*field, name, at, size);
        o.transform().SetLocalRotation(static_cast<float>(p.turn * kTurnStep));
        auto* img = o.AddComponent<eng::Image>();
        img->sprite = eng::Sprite{SpriteOf(p.kind)};
        // The drawing must not catch the pointer: PointerStep takes any graphic it hits outside
        // the palette entries as a button's, and the pieces could then not be picked.
        img->raycastTarget = false;
        eng::Color c = p.kind == PieceKind::Edge ? kEdgeColour : eng::Color{};
        if (p.kind == PieceKind::OnOffPot) c.a = 0.55f;
        // Multiplying tints the colour and keeps the alpha, so a selected on/off pot stays faint.
        if (isSelected) c = {c.r * kSelected.r, c.g * kSelected.g, c.b * kSelected.b, c.a};
        // Marks only the pot that the failed order begins with. potNo counts from 1 and the order
        // from 0; with an order of {2, 0, 1} the pot numbered 3 turns orange. This replaces the
        // selection tint.
        if (fault && fault->kind == ProofFault::Kind::Order && p.isPot() && !fault->order.empty() &&
            fault->order.front() == potNo - 1)
            c = {1.0f, 0.55f, 0.1f, 1};
        img->color = warning ? kWarning : c;
        drawn_.push_back(o.handle());
        if (p.isPot() && !warning) numbers.push_back({name + "No", {at.x, at.y + 40}, potNo});
        if (isSelected && Info(p.kind).turns) {
            eng::Vec2 k = KnobOf(p);
            Object& knob = MakeRect(*field, "TurnKnob", {k.x * kCanvas, k.y * kCanvas}, {26, 26});
            auto* ki = knob.AddComponent<eng::Image>();
            ki->sprite = eng::Sprite{"aim_dot"};
            ki->raycastTarget = false;
            ki->color = {1, 0.85f, 0.2f, 1};
            drawn_.push_back(knob.handle());
        }
    };
    for (std::size_t i = 0; i < layout_.pieces.size(); ++i)
        draw(layout_.pieces[i], i, false, static_cast<int>(i) + 1 == selected);
    // The index past the last piece gives the copy an object name that no placed piece has.
    if (warningPiece_) draw(*warningPiece_, layout_.pieces.size(), true, false);
    // Pots carry their number, the one the proof's orders use, on a dark
    // pill so that it reads over clouds and sun.
    for (const Number& n : numbers) {
        Object& label = MakeRect(*field, n.name, n.at, {36, 30});
        auto* pill = label.AddComponent<eng::Image>();
        pill->sprite = eng::Sprite{"label_pill"};
        pill->raycastTarget = false;
        Object& shown = MakeRect(label, "Text", {0, 0}, {36, 30});
        auto* t = shown.AddComponent<eng::Text>();
        t->text = std::to_string(n.no);
        t->fontSize = 22;
        t->bold = true;
        t->alignment = eng::TextAnchor::MiddleCenter;
        t->wrap = false;
        t->color = {1, 1, 1, 1};
        // Only the pill is listed for removal, since its text is a child of it.
        drawn_.push_back(label.handle());
    }
    if (fault && fault->kind == ProofFault::Kind::Rest) {
        // Where the ball came to rest, and the pull that threw it.
        Object& rest = MakeRect(*field, "RestingBall",
                                {fault->restAt.x * kCanvas, fault->restAt.y * kCanvas}, {40, 40});
        auto* img = rest.AddComponent<eng::Image>();
        img->sprite = eng::Sprite{"ball"};
        img->raycastTarget = false;
        img->color = kWarning;
        drawn_.push_back(rest.handle());
        Object& ring = MakeRect(*field, "RestingMark",
                                {fault->restAt.x * kCanvas, fault->restAt.y * kCanvas}, {90, 90});
        auto* ri = ring.AddComponent<eng::Image>();
        ri->sprite = eng::Sprite{"ring"};
        ri->raycastTarget = false;
        ri->color = kWarning;
        drawn_.push_back(ring.handle());
        if (!fault->pulls.empty()) {
            eng::Vec2 pull = fault->pulls.back();
            Object& at =
                MakeRect(*field, "RestingPull", {pull.x * kCanvas, pull.y * kCanvas}, {28, 28});
            auto* pi = at.AddComponent<eng::Image>();
            pi->sprite = eng::Sprite{"aim_dot"};
            pi->raycastTarget = false;
            pi->color = kWarning;
            drawn_.push_back(at.handle());
        }
    }
    // Tied to the shown fault, so the button disappears once the layout is edited away from the
    // one that was proved.
    if (ReplayButton) ReplayButton->SetActive(fault && fault->kind == ProofFault::Kind::Rest);
}

void Workshop::SetStatus(const std::string& text, bool warning) {
    // The text is kept and logged even when the scene has no label for it.
    status = text;
    if (Status) {
        Status->text = text;
        Status->color = warning ? eng::Color{1, 0.55f, 0.45f, 1} : eng::Color{1, 1, 1, 1};
    }
    eng::Log::Write("WORKSHOP " + text);
}

// ------------------------------------------------------------------- proof

void Workshop::Prove() {
    Click();
    if (!prover_) {
        SetStatus(eng::Tx("Proving is not available in this build"), true);
        return;
    }
    // Faults that can be found without playing are reported here, before the prover is started.
    if (auto problem = LayoutProblem(layout_)) {
        SetStatus("Cannot prove: " + *problem, true);
        return;
    }
    if (layout_.pots() == 0) {
        SetStatus(eng::Tx("Cannot prove: the level has no pot"), true);
        return;
    }
    result_.reset();
    // The player may go on editing while the proof runs, so the layout it is about is kept apart.
    // Its result is recorded for this copy and shown only while layout_ equals it.
    proved_ = layout_;
    prover_->Start(layout_);
    // ProofStep polls only in this state.
    proofState = "running";
    proofProgress = 0;
    if (ProofBar) ProofBar->SetActive(true);
    Redraw();
    SetStatus(eng::Tx("Proving: every order of the pots, every kind of miss..."));
}

void Workshop::CancelProof() {
    Click();
    // This only asks for the end. The cancelled result comes through Poll, and ProofStep then
    // updates the state and the bar.
    if (prover_ && prover_->running()) prover_->Cancel();
}

// Blocks the calling thread, looking every 10 ms, until the prover has stopped, and then takes in
// the result at once instead of at the next Update.
void Workshop::AwaitProof() {
    while (prover_ && proofState == "running" && prover_->running()) SDL_Delay(10);
    ProofStep();
}

void Workshop::ProofStep() {
    if (!prover_ || proofState != "running") return;
    proofProgress = prover_->progress();
    if (ProofBar)
        if (Object* fill = ProofBar->Find("Fill"))
            if (auto* img = fill->GetComponent<eng::Image>()) img->fillAmount = proofProgress;
    // Poll hands the result out once, so it is moved into result_, where Redraw and ReplayFault
    // find it later.
    auto r = prover_->Poll();
    if (!r) return;
    result_ = std::move(*r);
    if (ProofBar) ProofBar->SetActive(false);
    proofProgress = 1;
    proofState = result_->cancelled ? "cancelled" : result_->proven ? "proven" : "failed";
    // The record holds what the proof found, for the layout it was about.
    std::string unkept;
    // A cancelled proof says nothing either way and leaves the record alone. A failed one takes
    // back an earlier proof of the same layout.
    if (!result_->cancelled) {
        const std::string provedCode = EncodeLevel(proved_);
        std::string why;
        if (!(result_->proven ? record_.Add(provedCode, &why) : record_.Forget(provedCode, &why))) {
            eng::Log::Warn("WORKSHOP", "cannot record the proof: " + why);
            unkept = "; not recorded for later: " + why;
        }
    }
    // The level's file gets the proof only if the field still shows the proved layout; otherwise
    // this would save later edits that nobody asked to save.
    if (result_->proven && proved_ == layout_ && !levelName.empty()) {
        std::string why;
        if (!SaveLevel(levelName, layout_, EncodeLevel(layout_), &why)) SetStatus(why, true);
    }
    Redraw();
    char secs[32];
    std::snprintf(secs, sizeof secs, " (%.1f s)", result_->seconds);
    SetStatus(ResultLine(*result_) + (result_->cancelled ? "" : secs) + unkept,
              !result_->proven || !unkept.empty());
    if (!result_->proven)
        for (const auto& f : result_->faults) eng::Log::Write("WORKSHOP fault: " + f.text);
}

// --------------------------------------------------------------- levels

std::string Workshop::NewName() const {
    return FreeLevelName(SavedLevels());
}

bool Workshop::ProvenHere() const {
    // Worked out from the layout itself, not from a flag: any edit that changes the code asks
    // about another level, and undoing it finds the proof again.
    return record_.Proven(EncodeLevel(layout_));
}

void Workshop::Save() {
    Click();
    SaveAs(levelName.empty() ? NewName() : levelName);
}

void Workshop::SaveAs(std::string name) {
    bool proven = ProvenHere();
    std::string why;
    // The code goes into the file only for a proven layout.
    if (!SaveLevel(name, layout_, proven ? EncodeLevel(layout_) : "", &why)) {
        SetStatus("Not saved: " + why, true);
        return;
    }
    // The name is taken over only after the file was written, so a failed save leaves the level
    // under its old name.
    levelName = name;
    Redraw();
    SetStatus("Saved as \"" + name + "\"" + (proven ? " (proven)" : ""));
}

void Workshop::Open(std::string name) {
    std::string why;
    // Loaded before anything is touched, so an unreadable file leaves the current level, its name
    // and the list as they are.
    auto l = LoadLevel(name, &why);
    if (!l) {
        SetStatus("Cannot open: " + why, true);
        return;
    }
    CloseMyLevels();
    selected = 0;
    levelName = name;
    // Faults of the earlier level have no place on this one.
    result_.reset();
    // Proven means proven on this machine: the file's own word is not taken.
    const bool proven = record_.Proven(EncodeLevel(*l));
    proofState = proven ? "proven" : "none";
    // Opening goes through Change, so the layout that was on the field can be undone back to. The
    // name is set before it because the draft stores both.
    Change(*l, "Opened \"" + name + "\"" + (proven ? " (proven)" : ""));
}

void Workshop::Rename(std::string name) {
    // A level without a name has no file to rename, so it is saved for the first time.
    if (levelName.empty()) {
        SaveAs(name);
        return;
    }
    // Checked before the name becomes part of a path.
    if (!ValidLevelName(name)) {
        SetStatus(
            "'" + name + "' cannot be a level's name (1 to 40 letters, digits, blanks, - or _)",
            true);
        return;
    }
    std::string why;
    fs::path folder = LevelsFolder(false, &why);
    if (folder.empty()) {
        SetStatus("Not renamed: " + why, true);
        return;
    }
    std::error_code ec;
    fs::path from = folder / (levelName + ".json"), to = folder / (name + ".json");
    // A rename can replace an existing file without a word, so a taken name is refused first.
    if (fs::exists(to, ec)) {
        SetStatus("There is a level called \"" + name + "\" already", true);
        return;
    }
    fs::rename(from, to, ec);
    // When the old file cannot be renamed, for example because it is gone, the level is written
    // under the new name instead.
    if (ec) {
        SaveAs(name);
        return;
    }
    levelName = name;
    Redraw();
    SetStatus("Renamed to \"" + name + "\"");
}

void Workshop::DeleteLevel(std::string name) {
    Click();
    if (!ValidLevelName(name)) return;
    // Nothing is deleted yet: the name waits here until ConfirmDelete uses it or CancelDelete
    // drops it.
    pendingDelete_ = name;
    Object* parent = Panels ? Panels.get() : nullptr;
    Object* q = MakePanel("Workshop/Question", "DeleteQuestion",
                          parent ? &parent->transform() : nullptr, false);
    if (!q) return;
    question_ = q;
    SetText(q->Find("Content/Message"),
            eng::Message("Delete \"{name}\"? It cannot be brought back.").Arg("name", name));
    BindButton(q, "Content/Yes", [this] { ConfirmDelete(); });
    BindButton(q, "Content/No", [this] { CancelDelete(); });
    SetStatus("Delete \"" + name + "\"?");
}

void Workshop::ConfirmDelete() {
    // Can also be called by name with no question open, and then does nothing.
    if (pendingDelete_.empty()) return;
    std::error_code ec;
    if (fs::path folder = LevelsFolder(false); !folder.empty())
        fs::remove(folder / (pendingDelete_ + ".json"), ec);
    // The layout stays on the field without a name, so the next Save picks a new one.
    if (pendingDelete_ == levelName) levelName.clear();
    SetStatus("Deleted \"" + pendingDelete_ + "\"");
    pendingDelete_.clear();
    if (Object* q = question_.get()) eng::Destroy(q);
    // The open list is read again, as its names came from before the deletion. The page number is
    // kept if it still exists.
    if (Object* p = myLevels_.get()) FillMyLevels(*p);
    Redraw();
}

void Workshop::CancelDelete() {
    pendingDelete_.clear();
    if (Object* q = question_.get()) eng::Destroy(q);
}

void Workshop::ShowMyLevels() {
    Click();
    // One list at a time; a second press on the button changes nothing.
    if (myLevels_) return;
    Object* parent = Panels ? Panels.get() : nullptr;
    Object* p =
        MakePanel("Workshop/MyLevels", "MyLevels", parent ? &parent->transform() : nullptr, false);
    if (!p) return;
    myLevels_ = p;
    BindButton(p, "Content/Close", [this] { CloseMyLevels(); });
    BindButton(p, "Content/Previous", [this] { PreviousLevelsPage(); });
    BindButton(p, "Content/Next", [this] { NextLevelsPage(); });
    // Set before filling, since closing the list left it at 0.
    levelsPage = 1;
    FillMyLevels(*p);
}

void Workshop::FillMyLevels(Object& panel) {
    std::string why;
    // The folder is read here once; turning pages works on this list without asking for the names
    // again.
    listed_ = SavedLevels(&why);
    levelsSaved = static_cast<int>(listed_.size());
    SetText(panel.Find("Content/Empty"), !why.empty() ? why
                                         : listed_.empty()
                                             ? eng::Tx("No levels saved yet: press Save")
                                             : "");
    ShowLevelsPage(panel);
}

void Workshop::ShowLevelsPage(Object& panel) {
    // The rows stack in a list that scrolls once there are more than fit.
    Object* list = panel.Find("Content/List/Rows");
    if (!list) return;
    // A copy: a destroyed row leaves its parent's list at once.
    const auto rows = list->transform().children();
    for (auto* t : rows) eng::Destroy(&t->gameObject());
    list->transform().SetAnchoredPosition({0, 0});  // a new page shows from its top
    // Rounds up, with at least one page for an empty list. If a page held 10, 21 levels would give
    // (21 + 9) / 10 = 3.
    const int pages = std::max(1, (levelsSaved + kLevelsPerPage - 1) / kLevelsPerPage);
    // The page buttons just add or subtract one and rely on this to stay in range. It also steps
    // back a page when the last level on the last page is deleted.
    levelsPage = std::clamp(levelsPage, 1, pages);
    const std::size_t first = static_cast<std::size_t>(levelsPage - 1) * kLevelsPerPage;
    const std::size_t end = std::min(listed_.size(), first + kLevelsPerPage);
    for (std::size_t i = first; i < end; ++i) {
        // Copied into the buttons' functions, because CloseMyLevels clears listed_.
        const std::string name = listed_[i];
        std::string why;
        // Each shown level is loaded to work out its code; those on other pages are not read.
        auto l = LoadLevel(name, &why);
        Object* row = Spawn("Workshop/LevelRow");
        if (!row) break;
        row->SetName("Row" + std::to_string(i + 1));
        row->transform().SetParent(&list->transform(), false);
        SetText(row->Find("Name"), name);
        SetText(row->Find("State"), !l                                ? eng::Tx("unreadable")
                                    : record_.Proven(EncodeLevel(*l)) ? eng::Tx("proven")
                                                                      : eng::Tx("not proven"));
        BindButton(row, "Play", [this, name] { PlayLevel(name); });
        BindButton(row, "Edit", [this, name] { Open(name); });
        BindButton(row, "Delete", [this, name] { DeleteLevel(name); });
    }
    // The pages' controls appear only once there is more than one.
    const bool paged = pages > 1;
    if (paged)
        SetText(panel.Find("Content/Page"), eng::Message("Levels {first} to {last} of {count}")
                                                .Arg("first", static_cast<long>(first + 1))
                                                .Arg("last", static_cast<long>(end))
                                                .Arg("count", levelsSaved));
    else
        SetText(panel.Find("Content/Page"), "");
    if (Object* b = panel.Find("Content/Previous")) b->SetActive(paged && levelsPage > 1);
    if (Object* b = panel.Find("Content/Next")) b->SetActive(paged && levelsPage < pages);
}

void Workshop::NextLevelsPage() {
    Click();
    if (Object* p = myLevels_.get()) {
        ++levelsPage;
        ShowLevelsPage(*p);
    }
}

void Workshop::PreviousLevelsPage() {
    Click();
    if (Object* p = myLevels_.get()) {
        --levelsPage;
        ShowLevelsPage(*p);
    }
}

void Workshop::CloseMyLevels() {
    if (Object* p = myLevels_.get()) eng::Destroy(p);
    // The names are dropped and the page goes to 0, so reflected levelsPage reads 0 while the list
    // is closed.
    listed_.clear();
    listed_.shrink_to_fit();
    levelsPage = 0;
}

void Workshop::PlayLevel(std::string name) {
    Open(name);
    Try();
}

// ------------------------------------------------------------- play, share

void Workshop::Try() {
    Click();
    // Trying needs a playable layout with a pot, but no proof.
    if (auto problem = LayoutProblem(layout_)) {
        SetStatus("Cannot try: " + *problem, true);
        return;
    }
    if (layout_.pots() == 0) {
        SetStatus(eng::Tx("Cannot try: the level has no pot"), true);
        return;
    }
    // Start reads this draft when the workshop is entered again.
    KeepDraft();
    // The level scene gets its layout through PlayedLayout, so this must come before LoadScene.
    PlayedLayout::Set(LevelTemplate(layout_, levelName.empty() ? "Workshop" : levelName),
                      "Workshop");
    gameObject().world().LoadScene(SceneIndex::Level);
}

void Workshop::ReplayFault() {
    Click();
    // The recorded throws fit only the layout they were found in. The button is hidden in the
    // other cases, but the method can also be called by name.
    if (!result_ || result_->faults.empty() ||
        result_->faults.front().kind != ProofFault::Kind::Rest || !(proved_ == layout_))
        return;
    KeepDraft();
    PlayedLayout::Set(LevelTemplate(layout_, "Workshop"), "Workshop");
    // The pilot has to exist before the scene changes, as it is carried over into the level.
    StartThrowReplay(result_->faults.front());
    gameObject().world().LoadScene(SceneIndex::Level);
}

void Workshop::Share() {
    Click();
    if (!ProvenHere()) {
        SetStatus(eng::Tx("Only a proven level can be shared: press Prove first"), true);
        return;
    }
    // Kept in a reflected field, so it can be read whichever way it is passed on.
    code = EncodeLevel(layout_);
    if (eng::Platform::Name() == "android") {
        eng::Share::ShareText("A Plonkaroo level for you: " + code);
        SetStatus(eng::Tx("Shared the level's code"));
        return;
    }
    // Without SDL's video part, or when the clipboard refuses (a result other than 0), the code is
    // still shown in the status.
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetClipboardText(code.c_str()) == 0)
        SetStatus("The level's code is on the clipboard: " + code);
    else
        SetStatus("The level's code: " + code);
}

void Workshop::Import(std::string text) {
    std::string why;
    auto l = DecodeLevel(NormaliseCode(text), &why);
    // DecodeLevel checks only the form of the code, so whether the pieces may stand where they do
    // is asked here. Nothing has changed yet when either check refuses.
    if (l)
        if (auto problem = LayoutProblem(*l)) {
            why = "the level cannot be played: " + *problem;
            l.reset();
        }
    if (!l) {
        SetStatus("Not imported: " + why, true);
        return;
    }
    selected = 0;
    result_.reset();
    proofState = "none";
    // Named before Change, so that the draft it writes already has the new name.
    levelName = NewName();
    Change(*l, "");
    std::string saveWhy;
    // If saving fails, the level is still on the field and in the draft.
    if (!SaveLevel(levelName, layout_, "", &saveWhy)) {
        SetStatus("Imported, but not saved: " + saveWhy, true);
        return;
    }
    // A code from elsewhere is proven again here before it counts.
    SetStatus("Imported as \"" + levelName + "\"; press Prove to prove it on this machine");
}

void Workshop::ImportClipboard() {
    Click();
    char* text = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetClipboardText() : nullptr;
    std::string pasted = text ? text : "";
    // SDL hands over its own copy of the text, which has to be released with SDL_free once it is
    // in `pasted`.
    SDL_free(text);
    if (pasted.empty()) {
        SetStatus(eng::Tx("The clipboard holds no level code"), true);
        return;
    }
    // Room for four times the longest code, 2400 characters, leaves space for blanks and dashes
    // that NormaliseCode drops, while a huge clipboard is cut short.
    Import(pasted.substr(0, 4 * kMaxCodeLength));
}

void Workshop::Home() {
    Click();
    // Written again here because Rename and SaveAs change the name without keeping the draft.
    KeepDraft();
    gameObject().world().LoadScene(SceneIndex::Menu);
}

// -------------------------------------------------------------- the draft

void Workshop::KeepDraft() {
    // Holds the layout and the name only: undo steps and proofs are not part of it. A failed write
    // is logged and editing goes on.
    nlohmann::json j = LayoutToJson(layout_);
    j["name"] = levelName;
    std::string why;
    if (!eng::WriteFileAtomic(eng::DataFolder::path() / kDraftFile, j.dump() + "\n", &why))
        eng::Log::Warn("WORKSHOP", "cannot keep the draft: " + why);
}

void Workshop::LoadDraft() {
    std::string text;
    fs::path file = eng::DataFolder::path() / kDraftFile;
    std::error_code ec;
    // A missing draft is normal on a first visit and passes silently.
    if (!fs::exists(file, ec) || !eng::ReadFile(file, text)) return;
    std::string why;
    auto l = ParseLayoutText(text, &why);
    if (!l) {
        eng::Log::Warn("WORKSHOP", file.string() + ": " + why + "; starting with an empty level");
        return;
    }
    // Set directly rather than through Change, so loading makes no undo step and does not write
    // the draft back.
    layout_ = *l;
    // Parsed a second time for the name, which the layout does not hold; the false makes bad JSON
    // a discarded value instead of an exception.
    auto j = nlohmann::json::parse(text, nullptr, false);
    // The name later becomes part of a file path, so an invalid one is ignored and the level stays
    // unnamed.
    if (std::string name = TextAt(j, "name"); ValidLevelName(name)) levelName = name;
    if (ProvenHere()) proofState = "proven";
}

// Lists what can be reached by name from outside. The stacks, the record and the proof result are
// left out; undoSteps, redoSteps and pieceCount are copies that Redraw refreshes, so setting them
// changes nothing in the level.
void Workshop::Reflect(eng::TypeBuilder<Workshop>& t) {
    t.Field("Field", &Workshop::Field)
        .Field("Palette", &Workshop::Palette)
        .Field("Status", &Workshop::Status)
        .Field("BallsLabel", &Workshop::BallsLabel)
        .Field("NameLabel", &Workshop::NameLabel)
        .Field("ProofBar", &Workshop::ProofBar)
        .Field("ReplayButton", &Workshop::ReplayButton)
        .Field("Panels", &Workshop::Panels)
        .Field("pieceCount", &Workshop::pieceCount)
        .Field("balls", &Workshop::balls)
        .Field("selected", &Workshop::selected)
        .Field("refusals", &Workshop::refusals)
        .Field("status", &Workshop::status)
        .Field("levelName", &Workshop::levelName)
        .Field("proofState", &Workshop::proofState)
        .Field("proofProgress", &Workshop::proofProgress)
        .Field("code", &Workshop::code)
        .Field("undoSteps", &Workshop::undoSteps)
        .Field("redoSteps", &Workshop::redoSteps)
        .Field("levelsPage", &Workshop::levelsPage)
        .Field("levelsSaved", &Workshop::levelsSaved)
        .Method("Place", &Workshop::Place)
        .Method("Select", &Workshop::Select)
        .Method("Move", &Workshop::Move)
        .Method("Turn", &Workshop::Turn)
        .Method("Resize", &Workshop::Resize)
        .Method("FlipSwing", &Workshop::FlipSwing)
        .Method("Remove", &Workshop::Remove)
        .Method("SetBalls", &Workshop::SetBalls)
        .Method("MoreBalls", &Workshop::MoreBalls)
        .Method("FewerBalls", &Workshop::FewerBalls)
        .Method("Undo", &Workshop::Undo)
        .Method("Redo", &Workshop::Redo)
        .Method("Clear", &Workshop::Clear)
        .Method("Save", &Workshop::Save)
        .Method("SaveAs", &Workshop::SaveAs)
        .Method("Open", &Workshop::Open)
        .Method("Rename", &Workshop::Rename)
        .Method("DeleteLevel", &Workshop::DeleteLevel)
        .Method("ConfirmDelete", &Workshop::ConfirmDelete)
        .Method("CancelDelete", &Workshop::CancelDelete)
        .Method("ShowMyLevels", &Workshop::ShowMyLevels)
        .Method("CloseMyLevels", &Workshop::CloseMyLevels)
        .Method("NextLevelsPage", &Workshop::NextLevelsPage)
        .Method("PreviousLevelsPage", &Workshop::PreviousLevelsPage)
        .Method("PlayLevel", &Workshop::PlayLevel)
        .Method("Prove", &Workshop::Prove)
        .Method("CancelProof", &Workshop::CancelProof)
        .Method("AwaitProof", &Workshop::AwaitProof)
        .Method("Try", &Workshop::Try)
        .Method("ReplayFault", &Workshop::ReplayFault)
        .Method("Share", &Workshop::Share)
        .Method("Import", &Workshop::Import)
        .Method("ImportClipboard", &Workshop::ImportClipboard)
        .Method("Home", &Workshop::Home);
}

PLONK_REGISTER(Workshop)

}  // namespace game::workshop

/*
 * Works out placements in the hierarchy on demand: a setter stores a local field and marks this
 * transform and the kept ones below it as stale, and the next read recomputes them through
 * KeepAfresh. World setters convert to local values through the parent's placement, then take the
 * same path. A rect under a rect parent also depends on the parent's rectangle, so the chain above
 * is brought up to date first.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace eng {

void Transform::Changed() {
    // Cleared even when kept_ is already false: a change above may have dropped the world
    // placement while the local one was still held.
    localKept_ = false;
    if (kept_) Forget();
}

void Transform::Forget() const {
    kept_ = false;
    for (const Transform* c : children_)
        if (c->kept_) c->Forget();
}

void Transform::KeepAfresh() const {
    // The parent goes first, because its size_ and the local_ of every ancestor are read directly
    // below. Keeping it brings the whole chain above up to date.
    if (parent_) parent_->Keep();
    const bool underRect = isRect_ && parent_ && parent_->isRect_;
    Rect frame;  // what the local placement depends on besides its own fields
    if (underRect) {
        Vec2 ps = parent_->size_;
        // The anchors take a share of the parent's size and sizeDelta_ is added: a parent 800
        // wide, anchors 0 and 1 and a delta of -100 give 700. Equal anchors leave just the delta.
        size_ = {ps.x * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
                 ps.y * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
        frame = parent_->rect();
    } else {
        size_ = sizeDelta_;
    }
    // A change above (a parent turning, say) leaves the local placement as it was.
    if (!localKept_ || underRect != localUnderRect_ ||
        std::memcmp(&frame, &localFrame_, sizeof frame) != 0) {
        // This reads the parent's rectangle but not this transform's own size(), which would come
        // back here while kept_ is still false.
        Vec3 lp = localPosition();
        local_ = Affine::TRS(lp.xy(), localRot_, localScale_.xy());
        localKept_ = true;
        localUnderRect_ = underRect;
        localFrame_ = frame;
    }
    // The same sums and products, in the same order, as walking the chain
    // afresh would give (one walk up the chain for all four).
    AffineLanes m = Affine::Lanes(local_);
    float z = 0;
    z += LocalZ();
    float r = 0;
    r += localRot_;
    Vec3 sc = localScale_;
    for (const Transform* t = parent_; t; t = t->parent_) {
        m = Affine::Lanes(t->local_).After(m);
        z += t->LocalZ();
        r += t->localRot_;
        // Scales multiply axis by axis, whatever the rotations in between; the matrix does take
        // those into account.
        sc = {sc.x * t->localScale_.x, sc.y * t->localScale_.y, sc.z * t->localScale_.z};
    }
    world_ = Affine::Of(m);
    position_ = {world_.tx, world_.ty, z};
    rotation_ = r;
    lossyScale_ = sc;
    kept_ = true;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty and "." parts are skipped, so "A//B" leads where "A/B" does, and an empty path
        // gives this transform itself.
        if (part.empty() || part == ".") continue;
        const Transform* next = nullptr;
        for (auto* c : at->children_) {
            // The first live child of that name is taken; if the rest of the path fails below it,
            // a later namesake is not tried.
            if (!c->owner_.destroyed() && c->owner_.name() == part) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        at = next;
    }
    return const_cast<Transform*>(at);
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    // Taken out before the clamp, so the index counts the other siblings: in A, B, C, moving A to
    // 1 gives B, A, C.
    s.erase(std::find(s.begin(), s.end(), this));
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    // The count still includes this transform, so it is one too high after the erase and the clamp
    // brings it to the end.
    if (parent_) SetSiblingIndex(parent_->childCount());
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

void Transform::DetachFromParent() {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    parent_ = nullptr;
    gameObject().world().HierarchyChanged();
    Changed();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // A transform cannot go under itself or its own descendants, nor under a
    // destroyed object.
    if (parent && (parent->IsChildOf(*this) || parent->owner_.destroyed())) {
        Log::Warn("CORE", "'" + owner_.path() + "' cannot go under '" + parent->owner_.path() +
                              (parent->owner_.destroyed() ? "', which is destroyed"
                                                          : "', which is its own descendant"));
        return;
    }
    // Read before detaching, while the old parent still counts.
    Vec3 wp = position();
    float wr = rotation();
    Vec3 ws = lossyScale();
    DetachFromParent();
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    gameObject().world().HierarchyChanged();
    Changed();
    if (worldPositionStays) {
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
        // World scale 6 under a parent scale of 2 stores 3. Where the parent's scale is 0 no local
        // value can restore the world one, so it is stored undivided.
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        Assign(localScale_, Vec3{div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)});
        SetRotation(wr);
        SetPosition(wp);
    }
}

void Transform::MakeRect() {
    if (isRect_) return;
    // The plain local position becomes the anchored position: anchors and
    // pivot are usually set after this, and must not shift what was given.
    isRect_ = true;
    anchored_ = localPos_.xy();
    localZ_ = localPos_.z;
    Changed();
}

Rect Transform::rect() const {
    Vec2 s = size();
    // The corner is measured from the pivot: width 200 and pivot 0.25 span x from -50 to 150.
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Vec2 Transform::AnchorOrigin() const {
    // Without a rect parent there is no anchor frame, and the anchored position serves as the
    // plain local position.
    if (!(isRect_ && parent_ && parent_->isRect_)) return {};
    Rect pr = parent_->rect();
    Vec2 amin{pr.x + anchorMin_.x * pr.w, pr.y + anchorMin_.y * pr.h};
    Vec2 amax{pr.x + anchorMax_.x * pr.w, pr.y + anchorMax_.y * pr.h};
    // The pivot picks the point between the two anchors: a parent spanning -400 to 400, anchors 0
    // and 1 and pivot 0.25 give -200.
    return {amin.x + (amax.x - amin.x) * pivot_.x, amin.y + (amax.y - amin.y) * pivot_.y};
}

Vec3 Transform::localPosition() const {
    if (!isRect_) return localPos_;
    return {AnchorOrigin() + anchored_, localZ_};
}

void Transform::SetLocalPosition(Vec3 p) {
    if (!isRect_) {
        Assign(localPos_, p);
        return;
    }
    // Takes off what localPosition() adds back.
    Assign(anchored_, p.xy() - AnchorOrigin());
    Assign(localZ_, p.z);
}

void Transform::SetPosition(Vec3 p) {
    if (!parent_) {
        SetLocalPosition(p);
        return;
    }
    // Only x and y go through the matrix. World z is a plain sum along the chain, so under a
    // parent at z 5, a world z of 7 stores 2.
    Vec2 local = parent_->worldMatrix().Inverse().Apply(p.xy());
    SetLocalPosition({local, p.z - parent_->position().z});
}

void Transform::SetRotation(float degrees) {
    Assign(localRot_, parent_ ? degrees - parent_->rotation() : degrees);
}

}  // namespace eng

// Placement of a scene object: parent, children, local position, rotation
// about z (degrees) and local scale. A transform can also be a rect
// transform (user interface): then its local position follows from its
// anchors, pivot and anchored position inside the parent's rectangle.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace eng {

class Object;

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;  // min corner and size, in local units
    bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + w && p.y <= y + h; }
};

class Transform {
  public:
    explicit Transform(Object& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    Object& gameObject() const { return owner_; }

    // Hierarchy. Children are kept in sibling order; destroyed children are
    // taken out of the list at once.
    Transform* parent() const { return parent_; }
    // worldPositionStays keeps the world placement (position, rotation,
    // scale); otherwise the local values are kept and now hold relative to
    // the new parent.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    // Child by path such as "Content/Image/Yes"; inactive children included.
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    Transform* root();
    bool IsChildOf(const Transform& ancestor) const;

    // Local placement.
    Vec3 localPosition() const;
    void SetLocalPosition(Vec3 p);
    float localRotation() const { return localRot_; }
    void SetLocalRotation(float degrees) { Assign(localRot_, degrees); }
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) { Assign(localScale_, s); }

    // World placement.
    Vec3 position() const {
        Keep();
        return position_;
    }
    void SetPosition(Vec3 p);
    float rotation() const {  // degrees about z, sum along the chain
        Keep();
        return rotation_;
    }
    void SetRotation(float degrees);
    Vec3 lossyScale() const {
        Keep();
        return lossyScale_;
    }

    // The world placement is kept between changes: any change to a
    // transform forgets what it and everything below it kept.
    Affine localMatrix() const {
        Keep();
        return local_;
    }
    Affine worldMatrix() const {
        Keep();
        return world_;
    }
    Vec2 TransformPoint(Vec2 local) const { return worldMatrix().Apply(local); }
    Vec2 InverseTransformPoint(Vec2 world) const { return worldMatrix().Inverse().Apply(world); }

    // Rect transform part.
    bool isRect() const { return isRect_; }
    // Makes this a rect transform; its local position becomes its anchored position.
    void MakeRect();
    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 sizeDelta() const { return sizeDelta_; }
    void SetAnchors(Vec2 min, Vec2 max) {
        Assign(anchorMin_, min);
        Assign(anchorMax_, max);
    }
    void SetPivot(Vec2 p) { Assign(pivot_, p); }
    void SetSizeDelta(Vec2 s) { Assign(sizeDelta_, s); }
    Vec2 anchoredPosition() const { return anchored_; }
    void SetAnchoredPosition(Vec2 p) { Assign(anchored_, p); }
    // Anchored position and local z together.
    void SetAnchoredPosition3D(Vec3 p) {
        Assign(anchored_, p.xy());
        Assign(localZ_, p.z);
    }
    Vec3 anchoredPosition3D() const { return {anchored_, localZ_}; }
    // The resolved rectangle, relative to this transform's own pivot.
    Rect rect() const;
    Vec2 size() const {
        Keep();
        return size_;
    }

  private:
    friend class Object;
    friend class World;
    void DetachFromParent();
    // Stores a field; a new value (bit for bit) forgets the kept placements.
    template <class V>
    void Assign(V& field, const V& value) {
        if (std::memcmp(&field, &value, sizeof(V)) == 0) return;
        field = value;
        Changed();
    }
    // Forgets the kept placement of this transform and everything below it.
    // A kept transform always has kept ancestors, so the walk stops at the
    // first one that keeps nothing.
    void Changed();
    void Forget() const;
    void Keep() const {
        if (!kept_) KeepAfresh();
    }
    void KeepAfresh() const;
    // Where the anchor frame puts the pivot when the anchored position is 0.
    Vec2 AnchorOrigin() const;
    float LocalZ() const { return isRect_ ? localZ_ : localPos_.z; }

    Object& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    Vec3 localPos_;  // used when not a rect (or a rect under a non-rect parent)
    float localRot_ = 0;
    Vec3 localScale_{1, 1, 1};

    bool isRect_ = false;
    Vec2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f}, pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100, 100};
    Vec2 anchored_;
    float localZ_ = 0;

    // What was kept (valid while kept_; local_ while localKept_, for the
    // parent's rectangle localFrame_).
    mutable bool kept_ = false;
    mutable bool localKept_ = false;
    mutable bool localUnderRect_ = false;
    mutable Rect localFrame_;
    mutable Affine local_, world_;
    mutable Vec3 position_, lossyScale_;
    mutable Vec2 size_;
    mutable float rotation_ = 0;
};

}  // namespace eng

#include "engine/assets/dump.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace eng {
namespace {

// The value std::to_chars(float) writes, read back as a double: the
// correctly rounded decimal at the fewest digits that read back as `f`,
// except that a whole number it writes in plain notation (when that is no
// longer than scientific) keeps all its digits. Through printf, since the
// browser build's C++ library has no floating-point to_chars.
double ShortestDecimal(float f) {
    char buf[32];
    int digits = 1;
    for (; digits < 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*e", digits - 1, static_cast<double>(f));
        if (std::strtof(buf, nullptr) == f) break;
    }
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, static_cast<double>(f));
    if (std::isfinite(f) && f != 0 && std::trunc(f) == f) {
        const char* e = std::strchr(buf, 'e');
        int exponent = e ? std::atoi(e + 1) : 0;
        int scientific = digits + (digits > 1) + (std::abs(exponent) >= 100 ? 5 : 4);
        if (exponent + 1 <= scientific) return static_cast<double>(f);
    }
    return std::strtod(buf, nullptr);
}

// Fields and positions are floats; as doubles they print with float noise.
void Tidy(Json& j) {
    if (j.is_number_float()) {
        j = ShortestDecimal(static_cast<float>(j.get<double>()));
    } else if (j.is_structured()) {
        for (auto& item : j) Tidy(item);
    }
}

Json Vec(Vec3 v) {
    return Json::array({v.x, v.y, v.z});
}

Json DumpComponent(const Component& c) {
    Json out = {{"type", c.TypeName()}, {"enabled", c.enabled()}};
    if (const TypeInfo* type = Registry::Get().Find(c.TypeName()))
        for (const auto& f : type->fields) out[f.name] = f.write(c);
    return out;
}

Json DumpTree(const Object& o) {
    const Transform& t = o.transform();
    Json out = {{"name", o.name()},
                {"tag", o.tag()},
                {"active", o.activeSelf()},
                {"activeInHierarchy", o.activeInHierarchy()},
                {"position", Vec(t.position())},
                {"rotation", t.rotation()}};
    if (t.isRect()) {
        out["anchoredPosition"] = Vec(t.anchoredPosition3D());
        const Vec2 size = t.size();
        out["size"] = Json::array({size.x, size.y});
        out["pivot"] = Json::array({t.pivot().x, t.pivot().y});
    }
    Json comps = Json::array();
    for (const auto& c : o.components())
        if (!c->destroyed()) comps.push_back(DumpComponent(*c));
    out["components"] = std::move(comps);
    Json children = Json::array();
    for (const Transform* child : t.children())
        if (!child->gameObject().destroyed()) children.push_back(DumpTree(child->gameObject()));
    out["children"] = std::move(children);
    return out;
}

}  // namespace

Json DumpObject(const Object& o) {
    Json out = DumpTree(o);
    Tidy(out);
    return out;
}

Json DumpWorld(const World& world) {
    Json roots = Json::array();
    for (const Object* o : world.Roots()) roots.push_back(DumpTree(*o));
    Tidy(roots);
    return roots;
}

}  // namespace eng

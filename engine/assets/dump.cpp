#include "engine/assets/dump.h"

#include <charconv>
#include <cstdlib>

namespace eng {
namespace {

// Fields and positions are floats; as doubles they print with float noise.
void Tidy(Json& j) {
    if (j.is_number_float()) {
        const auto f = static_cast<float>(j.get<double>());
        char buf[32];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf - 1, f);
        if (ec == std::errc{}) {
            *end = '\0';
            j = std::strtod(buf, nullptr);
        }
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

/*
 * Converts floats, colours and object links between JSON and fields, and keeps the table of
 * component types that bindings are looked up in. Readers return false with a reason in err, which
 * callers may replace or prefix with their own. Types enter the registry through Add, and
 * ResolveCall then goes from type name to TypeInfo to MethodInfo, stopping at the first step that
 * fails.
 */
#include "engine/core/reflect.h"

#include <cstdio>

#include "engine/core/object.h"

namespace eng {

bool ReadFloats(const Json& j, float* out, int n, std::string& err) {
    if (!j.is_array() || static_cast<int>(j.size()) != n) {
        err = "expected a list of " + std::to_string(n) + " numbers";
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (!j[static_cast<std::size_t>(i)].is_number()) {
            err = "expected a list of " + std::to_string(n) + " numbers";
            return false;
        }
        // Checked as a double first, because narrowing a value beyond float's range would not give
        // a usable number.
        if (!FitsFloat(j[static_cast<std::size_t>(i)].get<double>())) {
            err = "number out of range";
            return false;
        }
        out[i] = j[static_cast<std::size_t>(i)].get<float>();
    }
    return true;
}

bool FieldTraits<Color>::Read(const Json& j, Color& v, FieldContext*, std::string& err) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        unsigned r = 0, g = 0, b = 0, a = 255;
        // The length is tested as well because %2x also accepts a single digit. "#ff8000" reads as
        // 255, 128, 0 and keeps alpha 255, giving about {1, 0.5, 0, 1}.
        bool ok = (s.size() == 7 && std::sscanf(s.c_str(), "#%2x%2x%2x", &r, &g, &b) == 3) ||
                  (s.size() == 9 && std::sscanf(s.c_str(), "#%2x%2x%2x%2x", &r, &g, &b, &a) == 4);
        if (!ok) {
            err = "expected a colour \"#rrggbb\" or \"#rrggbbaa\"";
            return false;
        }
        v = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
        return true;
    }
    // Alpha starts at 1, so a list of three numbers gives an opaque colour.
    float f[4] = {1, 1, 1, 1};
    if (j.is_array() && j.size() == 3) {
        if (!ReadFloats(j, f, 3, err)) return false;
    } else if (!ReadFloats(j, f, 4, err)) {
        err = "expected a colour [r, g, b, a] or \"#rrggbb\"";
        return false;
    }
    v = {f[0], f[1], f[2], f[3]};
    return true;
}

bool FieldTraits<Handle<Object>>::Read(const Json& j, Handle<Object>& v, FieldContext* ctx,
                                       std::string& err) {
    // Null clears the link and needs no context; only a path does.
    if (j.is_null()) {
        v = nullptr;
        return true;
    }
    if (!j.is_string()) {
        err = "expected an object path";
        return false;
    }
    if (!ctx) {
        err = "object links can only be set from a file";
        return false;
    }
    Object* o = ctx->ResolvePath(j.get<std::string>());
    if (!o) {
        err = "no object at path '" + j.get<std::string>() + "'";
        return false;
    }
    v = o;
    return true;
}

Json FieldTraits<Handle<Object>>::Write(const Handle<Object>& v) {
    Object* o = v.get();
    return o ? Json(o->path()) : Json(nullptr);
}

Json WriteComponentLink(const Component* c) {
    return c ? Json(c->gameObject().path()) : Json(nullptr);
}

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view n) const {
    for (auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

Registry& Registry::Get() {
    // Built on first call, so registrations made during static initialisation in other source
    // files find it ready whatever order they run in.
    static Registry r;
    return r;
}

void Registry::Add(TypeInfo info) {
    std::string name = info.name;
    // A second type of the same name replaces the first. Map nodes do not move, so pointers from
    // Find stay valid as other types are added.
    types_[name] = std::move(info);
}

const TypeInfo* Registry::Find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : &it->second;
}

ResolvedCall ResolveCall(std::string_view type, std::string_view operation) {
    ResolvedCall r;
    r.type = type;
    r.operation = operation;
    r.info = Registry::Get().Find(type);
    if (!r.info) {
        r.why = "no component type '" + r.type + "'";
        return r;
    }
    r.method = r.info->FindMethod(operation);
    // info stays set here, which tells an unknown operation from an unknown type.
    if (!r.method) r.why = r.type + " has no operation '" + r.operation + "'";
    return r;
}

ResolvedCall ResolveCall(std::string_view call) {
    // The first dot splits the text: "A.B.C" asks type "A" for operation "B.C".
    auto dot = call.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == call.size()) {
        ResolvedCall r;
        r.why = "'" + std::string(call) + "' is not \"Type.Operation\"";
        return r;
    }
    return ResolveCall(call.substr(0, dot), call.substr(dot + 1));
}

std::vector<std::string> Registry::Names() const {
    std::vector<std::string> out;
    // The map is ordered, so names come out sorted.
    for (auto& [n, t] : types_) out.push_back(n);
    return out;
}

}  // namespace eng

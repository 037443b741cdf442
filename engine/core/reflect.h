// The registry of component types: a type name makes a component, and its
// public fields and operations are reachable by name. Scene data fills the
// fields (engine/assets), --dump and the script's `expect` read them, and
// buttons and the script's `call` run the operations.
//
//   class SlingShot : public eng::Component {
//       PLONK_COMPONENT(SlingShot)
//   public:
//       float ThrowSpeed = 0;
//       static void Reflect(eng::TypeBuilder<SlingShot>& t) {
//           t.Field("ThrowSpeed", &SlingShot::ThrowSpeed);
//       }
//   };
//   PLONK_REGISTER(SlingShot)   // in the .cpp
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace eng {

using Json = nlohmann::json;

// A sprite by name: "pot" is assets/sprites/pot.svg. Drawing resolves it.
struct Sprite {
    std::string name;
    bool empty() const { return name.empty(); }
    bool operator==(const Sprite&) const = default;
};

// A resource template by path: "GamePlay/redBird".
struct TemplateRef {
    std::string path;
    bool empty() const { return path.empty(); }
    bool operator==(const TemplateRef&) const = default;
};

// Shared list, the way a C# List is shared by reference between components.
template <class T>
using SharedList = std::shared_ptr<std::vector<T>>;
template <class T>
SharedList<T> MakeList() {
    return std::make_shared<std::vector<T>>();
}

// Resolves links while a file is loaded: object paths relative to the file's root.
class FieldContext {
  public:
    virtual ~FieldContext() = default;
    virtual Object* ResolvePath(std::string_view path) = 0;
};

// Names of an enumeration's values, in value order.
template <class E>
struct EnumNames;  // specialise with: static constexpr const char* names[] = {...};

// How a field type reads from and writes to JSON.
template <class T, class = void>
struct FieldTraits;

#define PLONK_FIELD_ERR(msg) (err = (msg), false)

// Whether a JSON whole number fits T, and a JSON number a float: data out of
// range is an error, never a wrapped or infinite value.
template <class T>
bool FitsWhole(const Json& j) {
    if (j.is_number_unsigned())
        return j.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<T>::max());
    const auto i = j.get<std::int64_t>();
    if (i < 0)
        return std::is_signed_v<T> && i >= static_cast<std::int64_t>(std::numeric_limits<T>::min());
    return static_cast<std::uint64_t>(i) <=
           static_cast<std::uint64_t>(std::numeric_limits<T>::max());
}
inline bool FitsFloat(double d) {
    return std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max();
}

template <>
struct FieldTraits<bool> {
    static bool Read(const Json& j, bool& v, FieldContext*, std::string& err) {
        if (!j.is_boolean()) return PLONK_FIELD_ERR("expected true or false");
        v = j.get<bool>();
        return true;
    }
    static Json Write(const bool& v) { return v; }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static bool Read(const Json& j, T& v, FieldContext*, std::string& err) {
        if (!j.is_number_integer()) return PLONK_FIELD_ERR("expected a whole number");
        if (!FitsWhole<T>(j)) return PLONK_FIELD_ERR("whole number out of range");
        v = j.get<T>();
        return true;
    }
    static Json Write(const T& v) { return v; }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static bool Read(const Json& j, T& v, FieldContext*, std::string& err) {
        if (!j.is_number()) return PLONK_FIELD_ERR("expected a number");
        if (!FitsFloat(j.get<double>())) return PLONK_FIELD_ERR("number out of range");
        v = j.get<T>();
        return true;
    }
    static Json Write(const T& v) { return v; }
};

template <>
struct FieldTraits<std::string> {
    static bool Read(const Json& j, std::string& v, FieldContext*, std::string& err) {
        if (!j.is_string()) return PLONK_FIELD_ERR("expected a string");
        v = j.get<std::string>();
        return true;
    }
    static Json Write(const std::string& v) { return v; }
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static bool Read(const Json& j, E& v, FieldContext*, std::string& err) {
        if (j.is_number_integer()) {
            v = static_cast<E>(j.get<int>());
            return true;
        }
        if (!j.is_string()) return PLONK_FIELD_ERR("expected a name");
        int i = 0;
        for (const char* n : EnumNames<E>::names) {
            if (j.get<std::string>() == n) {
                v = static_cast<E>(i);
                return true;
            }
            ++i;
        }
        return PLONK_FIELD_ERR("unknown name '" + j.get<std::string>() + "'");
    }
    static Json Write(const E& v) {
        auto i = static_cast<std::size_t>(v);
        if (i < std::size(EnumNames<E>::names)) return EnumNames<E>::names[i];
        return static_cast<int>(v);
    }
};

bool ReadFloats(const Json& j, float* out, int n, std::string& err);

template <>
struct FieldTraits<Vec2> {
    static bool Read(const Json& j, Vec2& v, FieldContext*, std::string& err) {
        return ReadFloats(j, &v.x, 2, err);
    }
    static Json Write(const Vec2& v) { return Json::array({v.x, v.y}); }
};
template <>
struct FieldTraits<Vec3> {
    static bool Read(const Json& j, Vec3& v, FieldContext*, std::string& err) {
        float f[3] = {0, 0, 0};
        if (j.is_array() && j.size() == 2) {
            if (!ReadFloats(j, f, 2, err)) return false;
        } else if (!ReadFloats(j, f, 3, err)) {
            return false;
        }
        v = {f[0], f[1], f[2]};
        return true;
    }
    static Json Write(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
};
// Colours read as [r, g, b, a] in 0..1 or as "#rrggbb" / "#rrggbbaa".
template <>
struct FieldTraits<Color> {
    static bool Read(const Json& j, Color& v, FieldContext*, std::string& err);
    static Json Write(const Color& v) { return Json::array({v.r, v.g, v.b, v.a}); }
};
template <>
struct FieldTraits<Sprite> {
    static bool Read(const Json& j, Sprite& v, FieldContext*, std::string& err) {
        if (j.is_null()) {
            v = {};
            return true;
        }
        if (!j.is_string()) return PLONK_FIELD_ERR("expected a sprite name");
        v.name = j.get<std::string>();
        return true;
    }
    static Json Write(const Sprite& v) { return v.name; }
};
template <>
struct FieldTraits<TemplateRef> {
    static bool Read(const Json& j, TemplateRef& v, FieldContext*, std::string& err) {
        if (!j.is_string()) return PLONK_FIELD_ERR("expected a template path");
        v.path = j.get<std::string>();
        return true;
    }
    static Json Write(const TemplateRef& v) { return v.path; }
};

// Links: an object path within the same file ("Slingshot/LeftFork"), or null.
template <>
struct FieldTraits<Handle<Object>> {
    static bool Read(const Json& j, Handle<Object>& v, FieldContext* ctx, std::string& err);
    static Json Write(const Handle<Object>& v);
};
Json WriteComponentLink(const Component* c);
template <class T>
struct FieldTraits<Handle<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static bool Read(const Json& j, Handle<T>& v, FieldContext* ctx, std::string& err) {
        Handle<Object> o;
        if (!FieldTraits<Handle<Object>>::Read(j, o, ctx, err)) return false;
        if (!o) {
            v = nullptr;
            return true;
        }
        T* c = o->GetComponent<T>();
        if (!c)
            return PLONK_FIELD_ERR("object '" + j.get<std::string>() + "' has no " + T::kTypeName);
        v = c;
        return true;
    }
    static Json Write(const Handle<T>& v) { return WriteComponentLink(v.get()); }
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static bool Read(const Json& j, std::vector<T>& v, FieldContext* ctx, std::string& err) {
        if (!j.is_array()) return PLONK_FIELD_ERR("expected a list");
        std::vector<T> out;
        out.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            T item{};
            if (!FieldTraits<T>::Read(j[i], item, ctx, err)) {
                err = "item " + std::to_string(i) + ": " + err;
                return false;
            }
            out.push_back(std::move(item));
        }
        v = std::move(out);
        return true;
    }
    static Json Write(const std::vector<T>& v) {
        Json a = Json::array();
        for (const auto& item : v) a.push_back(FieldTraits<T>::Write(item));
        return a;
    }
};
template <class T>
struct FieldTraits<SharedList<T>> {
    static bool Read(const Json& j, SharedList<T>& v, FieldContext* ctx, std::string& err) {
        auto list = std::make_shared<std::vector<T>>();
        if (!FieldTraits<std::vector<T>>::Read(j, *list, ctx, err)) return false;
        v = std::move(list);
        return true;
    }
    static Json Write(const SharedList<T>& v) {
        return v ? FieldTraits<std::vector<T>>::Write(*v) : Json(nullptr);
    }
};

struct FieldInfo {
    std::string name;
    std::function<bool(Component&, const Json&, FieldContext*, std::string&)> read;
    std::function<Json(const Component&)> write;
};

struct MethodInfo {
    std::string name;
    bool takesArgument = false;
    // arg is the script's or button's argument text ("" when none).
    std::function<bool(Component&, const std::string& arg, std::string& err)> call;
};

struct TypeInfo {
    std::string name;
    std::function<std::unique_ptr<Component>()> make;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    const FieldInfo* FindField(std::string_view n) const;
    const MethodInfo* FindMethod(std::string_view n) const;
};

class Registry {
  public:
    static Registry& Get();
    void Add(TypeInfo info);
    const TypeInfo* Find(std::string_view name) const;
    std::vector<std::string> Names() const;

  private:
    std::map<std::string, TypeInfo, std::less<>> types_;
};

// A "Type.Operation" binding looked up in the registry. Buttons, the script
// runner and the preview resolve bindings with this one function, and the
// shipped data's bindings are checked with it, so all four agree on what
// resolves.
struct ResolvedCall {
    std::string type, operation;
    const TypeInfo* info = nullptr;      // empty: no component type of that name
    const MethodInfo* method = nullptr;  // empty: the binding does not resolve
    std::string why;                     // what is wrong, in words; empty when resolved
    explicit operator bool() const { return method != nullptr; }
};
// `call` is "Type.Operation"; text without a dot, or with nothing on one side
// of it, does not resolve.
ResolvedCall ResolveCall(std::string_view call);
ResolvedCall ResolveCall(std::string_view type, std::string_view operation);

template <class T>
class TypeBuilder {
  public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class F>
    TypeBuilder& Field(std::string name, F T::*member) {
        info_.fields.push_back(
            FieldInfo{std::move(name),
                      [member](Component& c, const Json& j, FieldContext* ctx, std::string& err) {
                          return FieldTraits<F>::Read(j, static_cast<T&>(c).*member, ctx, err);
                      },
                      [member](const Component& c) {
                          return FieldTraits<F>::Write(static_cast<const T&>(c).*member);
                      }});
        return *this;
    }
    // A field read through a getter only (dump and expect, not data).
    template <class G>
    TypeBuilder& Property(std::string name, G getter) {
        info_.fields.push_back(
            FieldInfo{std::move(name),
                      [](Component&, const Json&, FieldContext*, std::string& err) {
                          err = "read-only";
                          return false;
                      },
                      [getter](const Component& c) {
                          auto v = getter(static_cast<const T&>(c));
                          return FieldTraits<decltype(v)>::Write(v);
                      }});
        return *this;
    }
    TypeBuilder& Method(std::string name, void (T::*fn)()) {
        info_.methods.push_back(MethodInfo{std::move(name), false,
                                           [fn](Component& c, const std::string&, std::string&) {
                                               (static_cast<T&>(c).*fn)();
                                               return true;
                                           }});
        return *this;
    }
    TypeBuilder& Method(std::string name, void (T::*fn)(int)) {
        info_.methods.push_back(MethodInfo{
            std::move(name), true, [fn](Component& c, const std::string& arg, std::string& err) {
                try {
                    std::size_t used = 0;
                    int v = std::stoi(arg, &used);
                    if (used != arg.size()) throw std::invalid_argument(arg);
                    (static_cast<T&>(c).*fn)(v);
                    return true;
                } catch (const std::exception&) {
                    err = "expected a whole number, got '" + arg + "'";
                    return false;
                }
            }});
        return *this;
    }
    TypeBuilder& Method(std::string name, void (T::*fn)(std::string)) {
        info_.methods.push_back(MethodInfo{
            std::move(name), true, [fn](Component& c, const std::string& arg, std::string&) {
                (static_cast<T&>(c).*fn)(arg);
                return true;
            }});
        return *this;
    }

  private:
    TypeInfo& info_;
};

template <class T>
bool RegisterType() {
    TypeInfo info;
    info.name = T::kTypeName;
    info.make = [] { return std::make_unique<T>(); };
    TypeBuilder<T> b(info);
    if constexpr (requires { T::Reflect(b); }) T::Reflect(b);
    Registry::Get().Add(std::move(info));
    return true;
}

}  // namespace eng

// Registers a component type; write once, in its .cpp, at namespace scope.
#define PLONK_REGISTER(T) \
    [[maybe_unused]] static const bool plonk_registered_##T = ::eng::RegisterType<T>();

// Names an enumeration's values for data and dumps; at global scope.
#define PLONK_ENUM_NAMES(E, ...)                              \
    template <>                                               \
    struct eng::EnumNames<E> {                                \
        static constexpr const char* names[] = {__VA_ARGS__}; \
    };

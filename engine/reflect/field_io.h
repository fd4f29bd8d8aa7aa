#pragma once
// How each kind of designer-set field is read from a data file.
#include <nlohmann/json.hpp>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/reflect/enum_names.h"
#include "engine/reflect/load_context.h"

namespace engine {

class SceneObject;
class Component;
class DataAsset;
class Template;
struct TypeInfo;
template <class T>
const TypeInfo& TypeOf();

namespace detail {

using nlohmann::json;

template <class E>
struct EventArgKind;
template <class... A>
struct EventArgKind<Event<A...>> {
    static constexpr ArgKind value = [] {
        if constexpr (sizeof...(A) == 0) return ArgKind::None;
        else {
            using First = std::decay_t<std::tuple_element_t<0, std::tuple<A...>>>;
            if constexpr (std::is_same_v<First, bool>) return ArgKind::Bool;
            else if constexpr (std::is_integral_v<First>) return ArgKind::Int;
            else if constexpr (std::is_floating_point_v<First>) return ArgKind::Float;
            else if constexpr (std::is_convertible_v<First, std::string>) return ArgKind::Text;
            else return ArgKind::Object;
        }
    }();
};


bool ReadFloat(float& out, const json& j, LoadContext& ctx);
bool ReadVec(float* out, int n, const json& j, LoadContext& ctx);
bool ReadColor(Color& out, const json& j, LoadContext& ctx);
bool ReadLayerMask(LayerMask& out, const json& j, LoadContext& ctx);
bool ReadRecord(void* instance, const TypeInfo& type, const json& j, LoadContext& ctx);
bool ReadPersistentCalls(const json& j, LoadContext& ctx, ArgKind eventArg,
                         std::function<void(PersistentCall)> add);
DataAsset* LoadDataAsset(const json& j, const TypeInfo& type, LoadContext& ctx, bool& ok);
const Template* LoadTemplateRef(const json& j, LoadContext& ctx, bool& ok);

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsEvent : std::false_type {};
template <class... A>
struct IsEvent<Event<A...>> : std::true_type {};
template <class T>
struct IsStringMap : std::false_type {};
template <class V, class C, class A>
struct IsStringMap<std::map<std::string, V, C, A>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class F>
bool ReadField(F& out, const json& j, LoadContext& ctx) {
    if constexpr (std::is_same_v<F, bool>) {
        if (j.is_boolean()) out = j.get<bool>();
        else if (j.is_number_integer()) out = j.get<int64_t>() != 0;
        else {
            ctx.Error("expected true or false");
            return false;
        }
        return true;
    } else if constexpr (std::is_enum_v<F>) {
        using U = std::underlying_type_t<F>;
        if (j.is_number_integer()) {
            out = static_cast<F>(j.get<int64_t>());
            return true;
        }
        if (j.is_string()) {
            if (EnumNames<F>::Find(j.get<std::string>(), out)) return true;
            ctx.Error("unknown value \"" + j.get<std::string>() + "\"");
            return false;
        }
        if constexpr (IsFlagsEnum<F>::value) {
            if (j.is_array()) {
                U bits = 0;
                for (const auto& item : j) {
                    F v{};
                    if (!item.is_string() || !EnumNames<F>::Find(item.get<std::string>(), v)) {
                        ctx.Error("unknown flag " + item.dump());
                        return false;
                    }
                    bits |= static_cast<U>(v);
                }
                out = static_cast<F>(bits);
                return true;
            }
        }
        ctx.Error("expected a name or a number");
        return false;
    } else if constexpr (std::is_integral_v<F>) {
        if (j.is_number_integer() || (j.is_number_float() && j.get<double>() == static_cast<double>(static_cast<int64_t>(j.get<double>())))) {
            const int64_t v = j.is_number_integer() ? j.get<int64_t>() : static_cast<int64_t>(j.get<double>());
            if (v < static_cast<int64_t>(std::numeric_limits<F>::min()) ||
                v > static_cast<int64_t>(std::numeric_limits<F>::max())) {
                ctx.Error("number out of range");
                return false;
            }
            out = static_cast<F>(v);
            return true;
        }
        ctx.Error("expected a whole number");
        return false;
    } else if constexpr (std::is_same_v<F, float>) {
        return ReadFloat(out, j, ctx);
    } else if constexpr (std::is_same_v<F, double>) {
        float f = 0;
        if (!ReadFloat(f, j, ctx)) return false;
        out = f;
        return true;
    } else if constexpr (std::is_same_v<F, std::string>) {
        if (!j.is_string()) {
            ctx.Error("expected a text");
            return false;
        }
        out = j.get<std::string>();
        return true;
    } else if constexpr (std::is_same_v<F, vec2>) {
        return ReadVec(&out.x, 2, j, ctx);
    } else if constexpr (std::is_same_v<F, vec3>) {
        return ReadVec(&out.x, 3, j, ctx);
    } else if constexpr (std::is_same_v<F, vec4>) {
        return ReadVec(&out.x, 4, j, ctx);
    } else if constexpr (std::is_same_v<F, quat>) {
        vec3 e{0};
        if (!ReadVec(&e.x, 3, j, ctx)) return false;
        out = EulerToQuat(e);
        return true;
    } else if constexpr (std::is_same_v<F, Color>) {
        return ReadColor(out, j, ctx);
    } else if constexpr (std::is_same_v<F, LayerMask>) {
        return ReadLayerMask(out, j, ctx);
    } else if constexpr (IsOptional<F>::value) {
        if (j.is_null()) {
            out.reset();
            return true;
        }
        typename F::value_type v{};
        if (!ReadField(v, j, ctx)) return false;
        out = std::move(v);
        return true;
    } else if constexpr (IsStringMap<F>::value) {
        if (!j.is_object()) {
            ctx.Error("expected an object of named values");
            return false;
        }
        bool ok = true;
        const std::string field = ctx.field;
        for (const auto& [key, value] : j.items()) {
            ctx.field = field + "." + key;
            typename F::mapped_type v{};
            if (ReadField(v, value, ctx)) out[key] = std::move(v);
            else ok = false;
        }
        ctx.field = field;
        return ok;
    } else if constexpr (IsVector<F>::value) {
        if (!j.is_array()) {
            ctx.Error("expected a list");
            return false;
        }
        // Sized before reading so element addresses stay put for reference fix-ups.
        out.clear();
        out.resize(j.size());
        bool ok = true;
        const std::string field = ctx.field;
        for (size_t i = 0; i < j.size(); ++i) {
            ctx.field = field + "[" + std::to_string(i) + "]";
            ok = ReadField(out[i], j[i], ctx) && ok;
        }
        ctx.field = field;
        return ok;
    } else if constexpr (IsRef<F>::value) {
        using T = typename IsRef<F>::Target;
        if (j.is_null()) {
            out.Reset();
            return true;
        }
        if (!j.is_string() || j.get<std::string>().empty() || j.get<std::string>()[0] != '#') {
            ctx.Error("expected a reference like \"#id\" or \"#id:Type\"");
            return false;
        }
        ctx.Defer([&out, &ctx, ref = j.get<std::string>(), where = ctx.objectPath,
                   type = ctx.componentType, field = ctx.field] {
            ctx.objectPath = where;
            ctx.componentType = type;
            ctx.field = field;
            if constexpr (std::is_same_v<T, SceneObject>) {
                out = ctx.ResolveObject(ref);
            } else {
                Component* c = ctx.ResolveComponent(
                    ref, [](Component* x) { return dynamic_cast<T*>(x) != nullptr; },
                    TypeOf<T>().name);
                out = Ref<T>(dynamic_cast<T*>(c));
            }
        });
        return true;
    } else if constexpr (IsEvent<F>::value) {
        return ReadPersistentCalls(j, ctx, EventArgKind<F>::value,
                                   [&out](PersistentCall call) {
                                       out.AddPersistentListener(std::move(call));
                                   });
    } else if constexpr (std::is_pointer_v<F> &&
                         std::is_base_of_v<DataAsset, std::remove_cv_t<std::remove_pointer_t<F>>>) {
        using T = std::remove_cv_t<std::remove_pointer_t<F>>;
        bool ok = true;
        DataAsset* asset = LoadDataAsset(j, TypeOf<T>(), ctx, ok);
        out = dynamic_cast<T*>(asset);
        if (asset && !out) {
            ctx.Error("data asset is of another type");
            return false;
        }
        return ok;
    } else if constexpr (std::is_same_v<F, const Template*>) {
        bool ok = true;
        out = LoadTemplateRef(j, ctx, ok);
        return ok;
    } else if constexpr (std::is_class_v<F>) {
        return ReadRecord(&out, TypeOf<F>(), j, ctx);
    } else {
        static_assert(sizeof(F) == 0, "field type cannot be read from data files");
    }
}

}  // namespace detail
}  // namespace engine

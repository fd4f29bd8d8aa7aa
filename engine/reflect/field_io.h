/*
 * Turns a JSON value into a C++ member by picking a branch on the member's static type at compile
 * time. ReadField is the way in: it calls itself for what optionals, maps and vectors hold, and
 * passes records to ReadRecord with their TypeInfo. A false result travels back up through the
 * nested calls. References are not settled on the spot; they are queued on the LoadContext and
 * looked up when its fix-ups run.
 */
#pragma once
// How each kind of designer-set field is read from a data file.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <nlohmann/json_fwd.hpp>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/reflect/enum_names.h"
#include "engine/reflect/load_context.h"

namespace engine {

// Declarations are enough here, and a full include would go round in a circle:
// type_registry_impl.h includes this header and then defines TypeOf itself.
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
    // Only the first parameter decides the kind, so Event<float, int> gives Float. A const char*
    // converts to std::string and therefore counts as Text.
    static constexpr ArgKind value = [] {
        if constexpr (sizeof...(A) == 0) return ArgKind::None;
        else {
            using First = std::decay_t<std::tuple_element_t<0, std::tuple<A...>>>;
            // Tested before the integral case, because std::is_integral_v<bool> is true and would
            // turn it into Int.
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
// Only maps keyed by std::string match, as JSON member names are strings. A std::map<int, V> would
// fall through to the record branch of ReadField.
template <class V, class C, class A>
struct IsStringMap<std::map<std::string, V, C, A>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// The JSON side of each kind of field, so that the templates below (instantiated in every
// type's Describe) never see the JSON library itself.
bool ReadBool(bool& out, const json& j, LoadContext& ctx);
// `find` looks a value's name up; `flags` also takes a list of names, or'ed together.
bool ReadEnumValue(int64_t& out, const json& j, LoadContext& ctx,
                   bool (*find)(std::string_view name, int64_t& value), bool flags);
bool ReadInteger(int64_t& out, const json& j, LoadContext& ctx, int64_t min, int64_t max);
bool ReadText(std::string& out, const json& j, LoadContext& ctx);
bool IsNull(const json& j);
// Calls `read` for each member of an object, with the context's field naming it.
bool ReadNamedValues(const json& j, LoadContext& ctx, void* target,
                     bool (*read)(void* target, const std::string& key, const json& value,
                                  LoadContext& ctx));
// Sizes the list with `resize`, then calls `read` for each element, with the context's field
// naming its index.
bool ReadList(const json& j, LoadContext& ctx, void* list, void (*resize)(void* list, size_t n),
              bool (*read)(void* list, size_t i, const json& item, LoadContext& ctx));
// A reference text "#id" or "#id:Type": true with `ref` set, or with `ref` empty for null.
bool ReadReferenceText(std::string& ref, const json& j, LoadContext& ctx);

// The tests run from specific to general. The is_class_v branch has to stay last, since strings,
// vectors, maps and optionals are classes too and would otherwise be handed to ReadRecord.
template <class F>
bool ReadField(F& out, const json& j, LoadContext& ctx) {
    if constexpr (std::is_same_v<F, bool>) {
        return ReadBool(out, j, ctx);
    } else if constexpr (std::is_enum_v<F>) {
        using U = std::underlying_type_t<F>;
        // Captures nothing, so it converts to the plain function pointer that ReadEnumValue takes,
        // and the lookup needs no template on the JSON side.
        auto find = [](std::string_view name, int64_t& value) {
            F v{};
            if (!EnumNames<F>::Find(name, v)) return false;
            value = static_cast<int64_t>(static_cast<U>(v));
            return true;
        };
        // Read into a local first, so a failed read leaves the member with the value it had.
        int64_t value = 0;
        if (!ReadEnumValue(value, j, ctx, find, IsFlagsEnum<F>::value)) return false;
        out = static_cast<F>(static_cast<U>(value));
        return true;
    } else if constexpr (std::is_integral_v<F>) {
        int64_t value = 0;
        // For a uint8_t field the limits passed are 0 and 255; a value inside them survives the
        // narrowing cast below unchanged.
        if (!ReadInteger(value, j, ctx, static_cast<int64_t>(std::numeric_limits<F>::min()),
                         static_cast<int64_t>(std::numeric_limits<F>::max())))
            return false;
        out = static_cast<F>(value);
        return true;
    } else if constexpr (std::is_same_v<F, float>) {
        return ReadFloat(out, j, ctx);
    } else if constexpr (std::is_same_v<F, double>) {
        // A double goes through a float and keeps only float precision: 0.1 arrives as roughly
        // 0.1000000015.
        float f = 0;
        if (!ReadFloat(f, j, ctx)) return false;
        out = f;
        return true;
    } else if constexpr (std::is_same_v<F, std::string>) {
        return ReadText(out, j, ctx);
    } else if constexpr (std::is_same_v<F, vec2>) {
        // The address of x is used as the start of an array of n floats, so the components must
        // lie next to each other in order. The same holds for the other vector sizes below.
        return ReadVec(&out.x, 2, j, ctx);
    } else if constexpr (std::is_same_v<F, vec3>) {
        return ReadVec(&out.x, 3, j, ctx);
    } else if constexpr (std::is_same_v<F, vec4>) {
        return ReadVec(&out.x, 4, j, ctx);
    } else if constexpr (std::is_same_v<F, quat>) {
        // The file gives three Euler angles, not the four quaternion components. The old rotation
        // stays if they cannot be read.
        vec3 e{0};
        if (!ReadVec(&e.x, 3, j, ctx)) return false;
        out = EulerToQuat(e);
        return true;
    } else if constexpr (std::is_same_v<F, Color>) {
        return ReadColor(out, j, ctx);
    } else if constexpr (std::is_same_v<F, LayerMask>) {
        return ReadLayerMask(out, j, ctx);
    } else if constexpr (IsOptional<F>::value) {
        // Null is a valid value here and empties the optional. Anything else is read into a
        // temporary, so a failure does not leave the optional holding a half-read value.
        if (IsNull(j)) {
            out.reset();
            return true;
        }
        typename F::value_type v{};
        if (!ReadField(v, j, ctx)) return false;
        out = std::move(v);
        return true;
    } else if constexpr (IsStringMap<F>::value) {
        // Entries are merged into what the map already holds, as nothing here clears it: a default
        // entry survives unless the file names the same key, and then it is replaced. A value that
        // fails to read is not inserted.
        auto read = [](void* target, const std::string& key, const json& value, LoadContext& c) {
            typename F::mapped_type v{};
            if (!ReadField(v, value, c)) return false;
            (*static_cast<F*>(target))[key] = std::move(v);
            return true;
        };
        return ReadNamedValues(j, ctx, &out, read);
    } else if constexpr (IsVector<F>::value) {
        // Sized before reading so element addresses stay put for reference fix-ups.
        auto resize = [](void* list, size_t n) {
            // Clearing first makes each element a fresh default. With resize alone, a list of {5,
            // 6} sized to 3 would start as {5, 6, 0} and old values could show through.
            static_cast<F*>(list)->clear();
            static_cast<F*>(list)->resize(n);
        };
        auto read = [](void* list, size_t i, const json& item, LoadContext& c) {
            return ReadField((*static_cast<F*>(list))[i], item, c);
        };
        return ReadList(j, ctx, &out, resize, read);
    } else if constexpr (IsRef<F>::value) {
        using T = typename IsRef<F>::Target;
        std::string ref;
        if (!ReadReferenceText(ref, j, ctx)) return false;
        // An empty text stands for null, which needs no lookup, so the reference is reset at once.
        if (ref.empty()) {
            out.Reset();
            return true;
        }
        // The target may be an object that comes later in the file, so the lookup waits. The
        // lambda refers to the member and the context themselves, and both must still be at the
        // same address when it runs. The location is copied, because the context will have moved
        // on by then.
        ctx.Defer([&out, &ctx, ref = std::move(ref), where = ctx.objectPath,
                   type = ctx.componentType, field = ctx.field] {
            // Puts the saved location back, so that an error from the lookup names the field the
            // reference was written in.
            ctx.objectPath = where;
            ctx.componentType = type;
            ctx.field = field;
            if constexpr (std::is_same_v<T, SceneObject>) {
                out = ctx.ResolveObject(ref);
            } else {
                // The test is a dynamic_cast, so a component derived from T is accepted as well;
                // the type name only serves the error line. A failed lookup has been logged by the
                // time it returns null, and the reference is then set from that null.
                Component* c = ctx.ResolveComponent(
                    ref, [](Component* x) { return dynamic_cast<T*>(x) != nullptr; },
                    TypeOf<T>().name);
                out = Ref<T>(dynamic_cast<T*>(c));
            }
        });
        // True only says that the text was readable. A reference that names nothing shows up
        // later, in the context's error count.
        return true;
    } else if constexpr (IsEvent<F>::value) {
        // The reader is not a template, so it gets the event's argument kind as a plain value and
        // hands calls back through the callback.
        return ReadPersistentCalls(j, ctx, EventArgKind<F>::value,
                                   [&out](PersistentCall call) {
                                       out.AddPersistentListener(std::move(call));
                                   });
    } else if constexpr (std::is_pointer_v<F> &&
                         std::is_base_of_v<DataAsset, std::remove_cv_t<std::remove_pointer_t<F>>>) {
        using T = std::remove_cv_t<std::remove_pointer_t<F>>;
        bool ok = true;
        // The flag tells a failure from an intended null: a null asset with ok still true is
        // accepted and leaves the field null. The field is overwritten even when the read fails.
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
        // The condition depends on F, so it stops the build only when this branch is instantiated
        // for an unsupported type.
        static_assert(sizeof(F) == 0, "field type cannot be read from data files");
    }
}

}  // namespace detail
}  // namespace engine

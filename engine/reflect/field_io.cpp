/*
 * Turns parsed JSON into the values of C++ fields and reports what doesn't fit through the
 * LoadContext. ReadRecord matches the keys of an object to the fields of a type and hands each
 * value to that field's reader; lists and named values work alike through callbacks. On the way
 * down they extend ctx.field, so that an error names the full path, and put it back afterwards.
 * They carry on after a bad entry, so one load can report several errors. Event bindings are
 * checked for shape at once but resolved later, through ctx.Defer.
 */
#include "engine/reflect/field_io.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/component.h"
#include "engine/core/layers.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/asset_source.h"
#include "engine/reflect/type_registry.h"

namespace engine::detail {

// Whole numbers count too: 0 is false and anything else true, while 1.0 is refused because it's
// stored as a float. On an error out keeps its value.
bool ReadBool(bool& out, const json& j, LoadContext& ctx) {
    if (j.is_boolean()) out = j.get<bool>();
    else if (j.is_number_integer()) out = j.get<int64_t>() != 0;
    else {
        ctx.Error("expected true or false");
        return false;
    }
    return true;
}

// Works on int64_t and gets the name lookup as a function, so one body serves enums of different
// types. A number is taken as it stands, without a lookup; a list is accepted only when flags is
// set.
bool ReadEnumValue(int64_t& out, const json& j, LoadContext& ctx,
                   bool (*find)(std::string_view name, int64_t& value), bool flags) {
    if (j.is_number_integer()) {
        out = j.get<int64_t>();
        return true;
    }
    if (j.is_string()) {
        if (find(j.get<std::string>(), out)) return true;
        ctx.Error("unknown value \"" + j.get<std::string>() + "\"");
        return false;
    }
    if (flags && j.is_array()) {
        // Gathered apart from out, so an unknown name halfway leaves out unchanged. Names worth 1
        // and 4 give 5, and an empty list gives 0.
        int64_t bits = 0;
        for (const auto& item : j) {
            int64_t v = 0;
            if (!item.is_string() || !find(item.get<std::string>(), v)) {
                ctx.Error("unknown flag " + item.dump());
                return false;
            }
            bits |= v;
        }
        out = bits;
        return true;
    }
    ctx.Error("expected a name or a number");
    return false;
}

// Accepts 3 and also 3.0, but not 3.5; min and max are both allowed values.
bool ReadInteger(int64_t& out, const json& j, LoadContext& ctx, int64_t min, int64_t max) {
    const double d = j.is_number_float() ? j.get<double>() : 0.0;
    const bool whole = j.is_number_integer() || (j.is_number_float() && std::isfinite(d) && d == std::trunc(d));
    if (!whole) {
        ctx.Error("expected a whole number");
        return false;
    }
    // Numbers beyond 64 bits, written whole or with a fraction of zeros, are out of any range.
    constexpr double kBeyond = 9223372036854775808.0;  // 2^63
    // Checked before the cast, because converting a double outside the int64_t range is undefined.
    // The upper test is strict since 2^63 is one more than the largest int64_t, while -2^63 is
    // itself a valid value.
    const bool fits = j.is_number_unsigned() ? j.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                      : j.is_number_float()  ? d >= -kBeyond && d < kBeyond
                                             : true;
    // The 0 is a filler that never reaches out: the next test refuses whatever doesn't fit.
    const int64_t v = !fits ? 0 : j.is_number_integer() ? j.get<int64_t>() : static_cast<int64_t>(d);
    if (!fits || v < min || v > max) {
        ctx.Error("number out of range");
        return false;
    }
    out = v;
    return true;
}

bool ReadText(std::string& out, const json& j, LoadContext& ctx) {
    if (!j.is_string()) {
        ctx.Error("expected a text");
        return false;
    }
    out = j.get<std::string>();
    return true;
}

bool IsNull(const json& j) { return j.is_null(); }

bool ReadNamedValues(const json& j, LoadContext& ctx, void* target,
                     bool (*read)(void* target, const std::string& key, const json& value,
                                  LoadContext& ctx)) {
    if (!j.is_object()) {
        ctx.Error("expected an object of named values");
        return false;
    }
    bool ok = true;
    // Kept as the prefix for each entry: with the field "costs", the key "wood" is reported as
    // "costs.wood". Without putting it back after the loop, later errors would carry the last key.
    const std::string field = ctx.field;
    for (const auto& [key, value] : j.items()) {
        ctx.field = field + "." + key;
        if (!read(target, key, value, ctx)) ok = false;
    }
    ctx.field = field;
    return ok;
}

bool ReadList(const json& j, LoadContext& ctx, void* list, void (*resize)(void* list, size_t n),
              bool (*read)(void* list, size_t i, const json& item, LoadContext& ctx)) {
    if (!j.is_array()) {
        ctx.Error("expected a list");
        return false;
    }
    // Sized before reading, as the callback fills items by index. The list therefore has j.size()
    // items even if some of them fail.
    resize(list, j.size());
    bool ok = true;
    const std::string field = ctx.field;
    for (size_t i = 0; i < j.size(); ++i) {
        ctx.field = field + "[" + std::to_string(i) + "]";
        // The read stands left of && so that it still runs after an earlier item has failed.
        ok = read(list, i, j[i], ctx) && ok;
    }
    ctx.field = field;
    return ok;
}

// Checks only the form of the text and looks nothing up. Null means no reference and succeeds; ref
// is emptied first, so a failed read doesn't leave the old reference behind.
bool ReadReferenceText(std::string& ref, const json& j, LoadContext& ctx) {
    ref.clear();
    if (j.is_null()) return true;
    if (!j.is_string() || j.get<std::string>().empty() || j.get<std::string>()[0] != '#') {
        ctx.Error("expected a reference like \"#id\" or \"#id:Type\"");
        return false;
    }
    ref = j.get<std::string>();
    return true;
}

bool ReadFloat(float& out, const json& j, LoadContext& ctx) {
    if (!j.is_number()) {
        ctx.Error("expected a number");
        return false;
    }
    const double v = j.get<double>();
    // A finite double can still be too large for a float, such as 1e39 against a maximum of about
    // 3.4e38, so the range is tested before narrowing.
    if (!std::isfinite(v) || std::abs(v) > static_cast<double>(std::numeric_limits<float>::max())) {
        ctx.Error("number out of range");
        return false;
    }
    out = static_cast<float>(v);
    return true;
}

bool ReadVec(float* out, int n, const json& j, LoadContext& ctx) {
    if (!j.is_array() || j.size() != static_cast<size_t>(n)) {
        ctx.Error("expected a list of " + std::to_string(n) + " numbers");
        return false;
    }
    // Holds the parts until all of them are read, so out is never half written. Its size limits n
    // to 4.
    float tmp[4] = {};
    for (int i = 0; i < n; ++i)
        if (!ReadFloat(tmp[i], j[static_cast<size_t>(i)], ctx)) return false;
    for (int i = 0; i < n; ++i) out[i] = tmp[i];
    return true;
}

bool ReadColor(Color& out, const json& j, LoadContext& ctx) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            // Alpha starts at 1, so a colour given without it is opaque.
            float v[4] = {1, 1, 1, 1};
            // Each step takes the two digits after position i: i = 0 reads s[1] and s[2] into
            // v[0], and i = 6, reached only with nine characters, fills alpha. The length test
            // above keeps s[i + 2] inside the text. "#ff8000" gives 1, 128 / 255 (about 0.502) and
            // 0.
            for (size_t i = 0; i + 1 < s.size(); i += 2) {
                const int hi = hex(s[i + 1]), lo = hex(s[i + 2]);
                if (hi < 0 || lo < 0) {
                    ctx.Error("bad colour " + s);
                    return false;
                }
                v[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            out = {v[0], v[1], v[2], v[3]};
            return true;
        }
        ctx.Error("bad colour " + s);
        return false;
    }
    // List parts are stored as written, with no division by 255 and no clamping.
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        float v[4] = {1, 1, 1, 1};
        if (!ReadVec(v, static_cast<int>(j.size()), j, ctx)) return false;
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    ctx.Error("expected a colour: \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)]");
    return false;
}

bool ReadLayerMask(LayerMask& out, const json& j, LoadContext& ctx) {
    // A bare number is the mask itself, whereas a number inside a list is a layer index: 5 selects
    // layers 0 and 2, but [5] selects layer 5 alone. Only the low 32 bits are kept, so -1 selects
    // all layers.
    if (j.is_number_integer()) {
        out.bits = static_cast<uint32_t>(j.get<int64_t>());
        return true;
    }
    if (j.is_string() && j.get<std::string>() == "Everything") {
        out = LayerMask::Everything();
        return true;
    }
    if (!j.is_array()) {
        ctx.Error("expected a list of layer names");
        return false;
    }
    LayerMask mask;
    for (const auto& item : j) {
        const int layer = item.is_string() ? Layers::NameToLayer(item.get<std::string>())
                          : item.is_number_integer() ? static_cast<int>(item.get<int64_t>())
                                                     : -1;
        // The mask has 32 bits, and shifting by a negative count or by 32 and more is undefined.
        // Items that are neither text nor whole numbers arrive here as -1.
        if (layer < 0 || layer > 31) {
            ctx.Error("unknown layer " + item.dump());
            return false;
        }
        mask.bits |= 1u << layer;
    }
    out = mask;
    return true;
}

namespace {
bool ReadRecordFields(void* instance, const TypeInfo& type, const json& j, LoadContext& ctx) {
    // A type with a text form may be written as a plain string; for other types a string falls
    // through to the error below.
    if (type.textForm.read && j.is_string()) return type.textForm.read(instance, j, ctx);
    if (!j.is_object()) {
        ctx.Error("expected an object with the fields of " + type.name);
        return false;
    }
    bool ok = true;
    const std::string field = ctx.field;
    for (const auto& [key, value] : j.items()) {
        const FieldInfo* f = type.FindField(key);
        // At the top level there is no prefix, so the path is "mass" and not ".mass".
        ctx.field = field.empty() ? key : field + "." + key;
        if (!f) {
            ctx.Error("unknown field of " + type.name);
            ok = false;
            continue;
        }
        ok = f->read(instance, value, ctx) && ok;
    }
    ctx.field = field;
    return ok;
}
}  // namespace

// The afterRead hook runs even if some fields failed, so it must cope with a partly filled
// instance. Its errors are noticed by comparing the error count from just before it with the one
// after.
bool ReadRecord(void* instance, const TypeInfo& type, const json& j, LoadContext& ctx) {
    const bool ok = ReadRecordFields(instance, type, j, ctx);
    if (!type.afterRead) return ok;
    const int before = ctx.errors;
    type.afterRead(instance, ctx);
    return ok && ctx.errors == before;
}

namespace {
// A fitting value is stored and returns true at once through the comma operator; a break leads to
// the shared error at the end. Float parameters accept 2 as well as 2.0, Int parameters only 2.
bool ConstantArgument(const json& j, ArgKind kind, LoadContext& ctx, Value& out,
                      PersistentCall& call) {
    switch (kind) {
        case ArgKind::None: out = {}; return true;
        case ArgKind::Bool:
            if (j.is_boolean()) return out = j.get<bool>(), true;
            break;
        case ArgKind::Int:
            if (j.is_number_integer()) return out = static_cast<int32_t>(j.get<int64_t>()), true;
            break;
        case ArgKind::Float:
            if (j.is_number()) return out = static_cast<float>(j.get<double>()), true;
            break;
        case ArgKind::Text:
            if (j.is_string()) return out = j.get<std::string>(), true;
            break;
        case ArgKind::Object:
        case ArgKind::Component:
            if (j.is_string()) {
                (void)call;
                return true;  // resolved by the caller's fix-up
            }
            break;
    }
    ctx.Error(std::string("argument ") + j.dump() + " does not fit a " + ArgKindName(kind) +
              " parameter");
    return false;
}
}  // namespace

// The result tells only whether j was a list. A malformed binding is reported and skipped, and the
// others still go ahead.
bool ReadPersistentCalls(const json& j, LoadContext& ctx, ArgKind eventArg,
                         std::function<void(PersistentCall)> add) {
    if (!j.is_array()) {
        ctx.Error("expected a list of bindings {\"target\", \"method\", \"arg\"}");
        return false;
    }
    for (const auto& b : j) {
        if (!b.is_object() || !b.contains("target") || !b["target"].is_string() ||
            !b.contains("method") || !b["method"].is_string()) {
            ctx.Error("a binding needs a \"target\" reference and a \"method\" name");
            continue;
        }
        // When this runs, the context may be describing another object, so the place is copied now
        // and set again for the error messages. The binding is copied too, but ctx is held by
        // reference and must outlive the deferred call, as must whatever add refers to.
        ctx.Defer([&ctx, b, eventArg, add, where = ctx.objectPath, type = ctx.componentType,
                   field = ctx.field] {
            ctx.objectPath = where;
            ctx.componentType = type;
            ctx.field = field;
            const std::string target = b["target"].get<std::string>();
            const std::string methodName = b["method"].get<std::string>();
            // The test passed in accepts only components whose type has the named method.
            Component* c = ctx.ResolveComponent(
                target, [&](Component* x) { return x->Type().FindMethod(methodName) != nullptr; },
                "with method " + methodName);
            if (!c) return;
            PersistentCall call;
            call.target = c;
            call.method = c->Type().FindMethod(methodName);
            if (b.contains("arg")) {
                Value v;
                // Has to come before the lookups below: it makes sure that an object or component
                // argument is a string, which they read without checking.
                if (!ConstantArgument(b["arg"], call.method->arg, ctx, v, call)) return;
                if (call.method->arg == ArgKind::Object) {
                    if (SceneObject* o = ctx.ResolveObject(b["arg"].get<std::string>()))
                        v = Ref<SceneObject>(o);
                } else if (call.method->arg == ArgKind::Component) {
                    if (Component* x = ctx.ResolveComponent(
                            b["arg"].get<std::string>(), [](Component*) { return true; }, "any"))
                        v = Ref<Component>(x);
                }
                call.argument = std::move(v);
            } else if (call.method->arg != ArgKind::None && call.method->arg == eventArg) {
                // With no "arg" written, the method receives what the event itself passes,
                // provided that the kinds match. A written argument takes precedence.
                call.useEventArgument = true;
            }
            add(std::move(call));
        });
    }
    return true;
}

// A null result has two meanings that ok tells apart: JSON null is a valid empty field and leaves
// ok true, while an error sets it to false.
DataAsset* LoadDataAsset(const json& j, const TypeInfo& type, LoadContext& ctx, bool& ok) {
    ok = true;
    if (j.is_null()) return nullptr;
    if (!j.is_string() || j.get<std::string>().empty() || j.get<std::string>()[0] != '@') {
        ctx.Error("expected a data asset path like \"@data/name.json\"");
        ok = false;
        return nullptr;
    }
    // No asset source is treated like a missing file. The leading @ is cut off before the lookup,
    // so "@data/wood.json" is sought as "data/wood.json".
    AssetSource* db = ctx.assets;
    // A missing file is this file's fault (one line here); a broken one is reported by its own.
    DataAsset* asset = db && db->Exists(j.get<std::string>().substr(1))
                           ? db->LoadAsset(j.get<std::string>().substr(1), &type)
                           : nullptr;
    if (!asset) {
        ctx.Error("missing data asset " + j.get<std::string>());
        ok = false;
    }
    return asset;
}

const Template* LoadTemplateRef(const json& j, LoadContext& ctx, bool& ok) {
    ok = true;
    if (j.is_null()) return nullptr;
    if (!j.is_string() || j.get<std::string>().empty()) {
        ctx.Error("expected a template name or \"@templates/name.json\"");
        ok = false;
        return nullptr;
    }
    std::string name = j.get<std::string>();
    // Here the @ is optional: "@templates/tree.json" becomes "templates/tree.json", and a bare
    // "tree" is passed on as it is.
    if (name[0] == '@') name.erase(0, 1);
    // Passing false keeps the loader quiet about an absent file, since the error below reports it
    // along with the field that named it.
    const Template* t = ctx.assets ? ctx.assets->LoadTemplate(name, false) : nullptr;
    if (!t) {
        ctx.Error("missing template " + j.get<std::string>());
        ok = false;
    }
    return t;
}

}  // namespace engine::detail

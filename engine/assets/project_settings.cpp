/*
 * Reads project.json into the shared ProjectSettings and passes layer names and execution order on
 * to the engine. Load fills a local copy that starts from the defaults, reports bad entries
 * through a LoadContext and carries on, then replaces the shared instance and calls Apply. Layers
 * are read before ignoreCollisions, because its pairs are looked up by layer name.
 */
#include "engine/assets/project_settings.h"

#include <nlohmann/json.hpp>

#include "engine/assets/asset_database.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/reflect/field_io.h"
#include "engine/reflect/type_registry.h"

namespace engine {

using nlohmann::json;

ProjectSettings::ProjectSettings() {
    // All bits set means that layers collide with each other until ignoreCollisions clears a pair.
    collisionMatrix.fill(0xffffffffu);
    layers[0] = "Default";
}

bool ProjectSettings::LayersCollide(int a, int b) const {
    // The range check protects both the array index and the shift. For a = 2 and b = 5 the next
    // line moves bit 5 of entry 2 down to the lowest place and tests it.
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (collisionMatrix[static_cast<size_t>(a)] >> b) & 1u;
}

// The first axis of that name is returned, or null. The pointer leads into axes, so do not keep it
// across a Load, which replaces the list.
const InputAxisSettings* ProjectSettings::FindAxis(std::string_view name) const {
    for (const auto& a : axes)
        if (a.name == name) return &a;
    return nullptr;
}

ProjectSettings& ProjectSettings::Instance() {
    static ProjectSettings settings;
    return settings;
}

namespace {
void ReadNames(const json& j, std::vector<std::string>& out, LoadContext& ctx) {
    // Lets one key be written as plain text: "space" is the same as ["space"].
    if (j.is_string()) out = {j.get<std::string>()};
    else detail::ReadField(out, j, ctx);
}
}  // namespace

bool ProjectSettings::Load() {
    auto j = AssetDatabase::Instance().ReadJson("project.json");
    ProjectSettings s;
    if (!j || !j->is_object()) {
        if (j) Log::Error("project.json: expected an object");
        // The defaults are installed and applied here as well, so values from an earlier load do
        // not linger after a failed one.
        Instance() = s;
        Instance().Apply();
        return false;
    }
    LoadContext ctx;
    ctx.file = "project.json";
    // Also sets ctx.field, so errors that follow name this key. A missing key gives null and
    // leaves the default in place.
    auto field = [&](const char* key) -> const json* {
        ctx.field = key;
        return j->contains(key) ? &(*j)[key] : nullptr;
    };
    if (auto* v = field("scenes")) detail::ReadField(s.scenes, *v, ctx);
    if (auto* v = field("layers")) {
        // The position in the list is the layer number, so an entry that is not text leaves its
        // slot unchanged but still counts: in ["Default", null, "Water"], Water is layer 2. A list
        // that is too long is refused as a whole.
        if (!v->is_array() || v->size() > 32) ctx.Error("expected a list of up to 32 names");
        else
            for (size_t i = 0; i < v->size(); ++i)
                if ((*v)[i].is_string()) s.layers[i] = (*v)[i].get<std::string>();
    }
    auto layerIndex = [&](const json& name) {
        for (int i = 0; i < 32; ++i)
            if (name.is_string() && s.layers[static_cast<size_t>(i)] == name.get<std::string>())
                return i;
        return -1;
    };
    if (auto* v = field("ignoreCollisions")) {
        if (!v->is_array()) ctx.Error("expected a list of [layer, layer] pairs");
        else
            for (const auto& pair : *v) {
                const int a = pair.is_array() && pair.size() == 2 ? layerIndex(pair[0]) : -1;
                const int b = pair.is_array() && pair.size() == 2 ? layerIndex(pair[1]) : -1;
                if (a < 0 || b < 0) {
                    ctx.Error("unknown layer pair " + pair.dump());
                    continue;
                }
                // Both entries are cleared because LayersCollide looks at entry a alone. For
                // layers 2 and 5 this clears bit 5 of entry 2 and bit 2 of entry 5, so the answer
                // is the same in either order.
                s.collisionMatrix[static_cast<size_t>(a)] &= ~(1u << b);
                s.collisionMatrix[static_cast<size_t>(b)] &= ~(1u << a);
            }
    }
    if (auto* v = field("physics")) {
        if (v->contains("fixedStep")) {
            ctx.field = "physics.fixedStep";
            // Read into a copy first, so a zero or negative step is reported and does not replace
            // the default.
            float step = s.fixedStep;
            if (detail::ReadField(step, (*v)["fixedStep"], ctx)) {
                if (step > 0) s.fixedStep = step;
                else ctx.Error("must be above 0");
            }
        }
        if (v->contains("maxStepsPerFrame")) {
            ctx.field = "physics.maxStepsPerFrame";
            detail::ReadField(s.maxStepsPerFrame, (*v)["maxStepsPerFrame"], ctx);
            if (s.maxStepsPerFrame < 1) s.maxStepsPerFrame = 1;
        }
        if (v->contains("gravity")) {
            ctx.field = "physics.gravity";
            detail::ReadField(s.gravity, (*v)["gravity"], ctx);
        }
    }
    if (auto* v = field("inputAxes")) {
        if (!v->is_array()) ctx.Error("expected a list of axes");
        else
            for (const auto& a : *v) {
                // Starts from the defaults of InputAxisSettings; only the name is required.
                InputAxisSettings axis;
                if (!a.is_object() || !a.contains("name") || !a["name"].is_string()) {
                    ctx.Error("an axis needs a name");
                    continue;
                }
                axis.name = a["name"].get<std::string>();
                ctx.field = "inputAxes." + axis.name;
                if (a.contains("positive")) ReadNames(a["positive"], axis.positive, ctx);
                if (a.contains("negative")) ReadNames(a["negative"], axis.negative, ctx);
                if (a.contains("gravity")) detail::ReadField(axis.gravity, a["gravity"], ctx);
                if (a.contains("sensitivity"))
                    detail::ReadField(axis.sensitivity, a["sensitivity"], ctx);
                if (a.contains("dead")) detail::ReadField(axis.dead, a["dead"], ctx);
                if (a.contains("snap")) detail::ReadField(axis.snap, a["snap"], ctx);
                s.axes.push_back(std::move(axis));
            }
    }
    if (auto* v = field("executionOrder")) {
        if (!v->is_object()) ctx.Error("expected {\"Type\": order}");
        else
            for (const auto& [name, order] : v->items()) {
                if (!order.is_number_integer()) {
                    ctx.Error("order of " + name + " must be a whole number");
                    continue;
                }
                s.executionOrder.emplace_back(name, static_cast<int>(order.get<int64_t>()));
            }
    }
    // Catches misspelt keys. A new setting must be added to known as well, or it is read and still
    // reported as an error.
    for (const auto& [key, value] : j->items()) {
        static const char* known[] = {"scenes",   "layers",   "ignoreCollisions", "physics",
                                      "inputAxes", "executionOrder"};
        bool ok = false;
        for (const char* k : known) ok = ok || key == k;
        if (!ok) {
            ctx.field = key;
            ctx.Error("unknown setting");
        }
    }
    // The finished settings replace the old ones in one go, and Apply follows because it reads
    // them. Errors do not hold this back; the result only tells whether there were any.
    Instance() = std::move(s);
    Instance().Apply();
    return ctx.errors == 0;
}

void ProjectSettings::Apply() const {
    // Pushes all 32 names, including unset ones, so that names from an earlier load are replaced.
    for (int i = 0; i < 32; ++i) Layers::SetName(i, layers[static_cast<size_t>(i)]);
    for (const auto& [name, order] : executionOrder) TypeRegistry::SetExecutionOrder(name, order);
}

}  // namespace engine

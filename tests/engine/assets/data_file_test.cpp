/*
 * Loads scenes, data assets, templates and project settings from JSON text, and checks both the
 * values that arrive and the error lines logged for bad input. The small types at the top describe
 * their fields by name, and the fixture registers them before any text mentions them. A test
 * writes its files, loads them, finds objects by name and compares fields. The captured log is the
 * second result: good input must leave no errors, and a bad value must leave exactly one while the
 * rest still loads.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/assets/asset_database.h"
#include "engine/assets/project_settings.h"
#include "engine/core/layers.h"
#include "engine/reflect/data_asset.h"
#include "engine/reflect/type_registry.h"
#include "tests/support/probe.h"

using testsupport::Probe;

namespace {
// The JSON spelling of these values comes from the table given to the registry in the fixture's
// constructor.
enum class Flavour { Sweet, Sour };

// Describes itself but is not registered by name, since it is read only as an element of Fruit's
// list and never chosen by a "type" entry.
struct Amount {
    std::string kind;
    int count = 0;
    static void Describe(engine::TypeBuilder<Amount>& type) {
        type.Field("kind", &Amount::kind).Field("count", &Amount::count);
    }
};

// Covers the field kinds of a shared asset: text, an enum, a colour written as hex text and a list
// of nested structs.
class Fruit : public engine::DataAsset {
public:
    std::string id;
    Flavour flavour = Flavour::Sweet;
    engine::Color tint;
    std::vector<Amount> seeds;
    static void Describe(engine::TypeBuilder<Fruit>& type) {
        type.Field("id", &Fruit::id)
            .Field("flavour", &Fruit::flavour)
            .Field("tint", &Fruit::tint)
            .Field("seeds", &Fruit::seeds);
    }
};

// Each field is read in its own way: an asset path, a list of paths, layer names, three angles and
// a reference into the scene.
class Basket : public engine::Component {
public:
    // Points at the object the asset database hands out for the path. It is not deleted here, and
    // spares may hold the same pointer.
    Fruit* fruit = nullptr;
    std::vector<Fruit*> spares;
    engine::LayerMask mask;
    // The scene text gives three angles, which are turned into a quaternion on loading.
    engine::quat turn = engine::kIdentityRotation;
    engine::Ref<Probe> probe;
    static void Describe(engine::TypeBuilder<Basket>& type) {
        type.Field("fruit", &Basket::fruit)
            .Field("spares", &Basket::spares)
            .Field("mask", &Basket::mask)
            .Field("turn", &Basket::turn)
            .Field("probe", &Basket::probe);
    }
};
}  // namespace

class DataFileTest : public testsupport::WorldTest {
protected:
    // A new fixture is built for each test, so these registrations are repeated on the same
    // registry and must bear that.
    DataFileTest() {
        engine::TypeRegistry& types = engine::TypeRegistry::Instance();
        types.Enum<Flavour>({{"Sweet", Flavour::Sweet}, {"Sour", Flavour::Sour}});
        types.Register<Fruit>("Fruit");
        types.Register<Basket>("Basket");
    }
};

TEST_F(DataFileTest, FieldsReferencesAndSharedDataAssetsLoad) {
    // The name must exist before the scene loads, because both the object's "layer" and the
    // basket's "mask" look it up.
    engine::Layers::SetName(9, "Player");
    WriteAsset("data/apple.json", R"({ "type": "Fruit", "id": "apple", "flavour": "Sour",
        "tint": "#ff8000", "seeds": [ { "kind": "big", "count": 2 }, { "kind": "small", "count": 5 } ] })");
    LoadSceneText(R"({ "objects": [
        { "id": "b", "name": "Basket", "layer": "Player", "position": [1, 2, 3], "rotation": [0, 90, 0],
          "components": [ { "type": "Basket", "fruit": "@data/apple.json", "spares": ["@data/apple.json"],
                            "mask": ["Default", "Player"], "turn": [0, 180, 0], "probe": "#b/Inner:Probe" } ],
          "children": [ { "name": "Inner", "components": [ { "type": "Probe", "label": "inner",
                                                              "other": "#b/Inner", "target": "#b" } ] } ] }
    ] })");
    // The first log line is added to the failure text; the check for an empty log keeps the index
    // valid.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << (log.Lines().empty() ? "" : log.Lines()[0].text);
    engine::SceneObject* basketObject = Find("Basket");
    ASSERT_NE(basketObject, nullptr);
    EXPECT_EQ(basketObject->Layer(), 9);
    EXPECT_LT(glm::length(basketObject->transform.Position() - engine::vec3(1, 2, 3)), 1e-5f);
    auto* basket = basketObject->GetComponent<Basket>();
    ASSERT_NE(basket->fruit, nullptr);
    EXPECT_EQ(basket->fruit, basket->spares.at(0));  // one path, one object
    EXPECT_EQ(basket->fruit, engine::AssetDatabase::Instance().Load<Fruit>("data/apple.json"));
    EXPECT_EQ(basket->fruit->flavour, Flavour::Sour);
    // The green part of "#ff8000" is hex 80, or 128, so about 0.502 is expected: the value is
    // scaled to 0..1 and not gamma-converted.
    EXPECT_NEAR(basket->fruit->tint.g, 128.0f / 255.0f, 1e-4f);
    ASSERT_EQ(basket->fruit->seeds.size(), 2u);
    EXPECT_EQ(basket->fruit->seeds[1].count, 5);
    // Default is layer 0 and Player is layer 9, so the mask is 1 + 512 = 513.
    EXPECT_EQ(basket->mask.bits, (1u << 0) | (1u << 9));
    auto* inner = basketObject->FindChild("Inner")->GetComponent<Probe>();
    // "#b/Inner:Probe" goes from the id to a child and then to a component of that type, while
    // "#b" alone is the object. The basket's text comes before its child's, so the reference can
    // be resolved only once the child exists.
    EXPECT_EQ(basket->probe.Get(), inner);
    EXPECT_EQ(inner->target.Get(), basketObject);
}

TEST_F(DataFileTest, EachBadValueIsOneErrorLineNamingFileAndObjectAndTheRestLoads) {
    struct Case { const char* component; const char* fragment; };
    // Each component has one thing wrong, and the fragment must appear in its error. The three
    // large counters take different routes through the JSON library: 18446744073709551615 is kept
    // as an unsigned integer and would turn into -1 if cast to a signed one, while 1e12 and 2e122
    // are kept as floating point.
    const Case cases[] = {
        {R"({ "type": "NoSuchType" })", "unknown component type"},
        {R"({ "type": "Probe", "nosuchfield": 1 })", "unknown field"},
        {R"({ "type": "Probe", "counter": "three" })", "expected a whole number"},
        {R"({ "type": "Probe", "counter": 1e12 })", "out of range"},
        {R"({ "type": "Probe", "counter": 18446744073709551615 })", "out of range"},
        {R"({ "type": "Probe", "counter": 2e122 })", "out of range"},
        {R"({ "type": "Probe", "amount": [1] })", "expected a number"},
        {R"({ "type": "Probe", "other": "#nobody" })", "names no object"},
        {R"({ "type": "Probe", "other": "plain" })", "expected a reference"},
        {R"({ "type": "Basket", "fruit": "@data/missing.json" })", "missing data asset"},
        {R"({ "type": "Basket", "mask": ["NoLayer"] })", "unknown layer"},
        {R"({ "type": "Basket", "turn": [0, "x", 0] })", "expected a number"},
        {R"({ "type": "Probe", "OnPinged": [ { "target": "#ok", "method": "Nope" } ] })", "with method Nope"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        // Without this the errors of earlier cases would be counted too.
        log.Clear();
        // The faulty component stands first and a good Probe follows it, so a loader that gave up
        // at the first error would lose the one labelled "kept".
        LoadSceneText(std::string(R"({ "objects": [ { "id": "ok", "name": "Holder", "components": [ )") +
                          c.component + R"(, { "type": "Probe", "label": "kept", "logUpdates": false } ] } ] })",
                      "scenes/broken.json");
        const auto errors = log.Lines(engine::LogLevel::Error);
        // Asserted, not just expected, because the next lines index the first error.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].text.find("scenes/broken.json: Holder"), std::string::npos) << errors[0].text;
        EXPECT_NE(errors[0].text.find(c.fragment), std::string::npos) << errors[0].text;
        // The object and its other components still load.
        engine::SceneObject* holder = Find("Holder");
        ASSERT_NE(holder, nullptr);
        std::vector<Probe*> probes;
        holder->GetComponents(probes);
        ASSERT_FALSE(probes.empty());
        // When the faulty component is itself a Probe the list may hold two, so the good one is
        // taken from the back.
        EXPECT_EQ(probes.back()->label, "kept");
    }
}

TEST_F(DataFileTest, BrokenFilesAreReportedWithoutCrashing) {
    WriteAsset("scenes/garbage.json", "{ not json");
    scenes->LoadSceneFile("scenes/garbage.json");
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "scenes/garbage.json"), 1);
    log.Clear();
    // A template needs an object to copy, so valid JSON with an empty list still gives null and
    // one error.
    WriteAsset("templates/Empty.json", R"({ "objects": [] })");
    EXPECT_EQ(engine::AssetDatabase::Instance().LoadTemplate("Empty"), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "templates/Empty.json"), 1);
    log.Clear();
    // The path climbs out of the assets folder, so it is refused with an error of its own and not
    // reported as a missing file.
    EXPECT_EQ(engine::AssetDatabase::Instance().ReadJson("../outside.json"), std::nullopt);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "leaves the assets folder"), 1);
}

TEST_F(DataFileTest, TemplateCopiesTakeOverridesFromTheScene) {
    WriteAsset("templates/Crate.json", R"({ "objects": [
        { "name": "Crate", "components": [ { "type": "Probe", "label": "crate", "counter": 1 } ],
          "children": [ { "name": "Lid" } ] } ] })");
    LoadSceneText(R"({ "objects": [
        { "id": "c", "name": "Big Crate", "template": "Crate", "position": [0, 1, 0],
          "components": [ { "type": "Probe", "counter": 7 } ] },
        { "name": "Pointer", "components": [ { "type": "Probe", "target": "#c/Lid" } ] }
    ] })");
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    engine::SceneObject* crate = Find("Big Crate");
    ASSERT_NE(crate, nullptr);
    std::vector<Probe*> probes;
    crate->GetComponents(probes);
    // A single Probe shows that the scene's component was merged into the template's one and not
    // added beside it. Only the fields it names change: counter goes from 1 to 7 and label stays
    // "crate".
    ASSERT_EQ(probes.size(), 1u);
    EXPECT_EQ(probes[0]->label, "crate");
    EXPECT_EQ(probes[0]->counter, 7);
    // The id is given in the scene but Lid comes from the template, so the reference has to be
    // resolved after the copy is made.
    EXPECT_EQ(Find("Pointer")->GetComponent<Probe>()->target.Get(), crate->FindChild("Lid"));
}

TEST_F(DataFileTest, ProjectSettingsReadScenesLayersMatrixAndAxes) {
    // A layer's number is its place in the list. The empty names hold places 1 to 8, which puts
    // Player at 9 and Chunks at 10.
    WriteAsset("project.json", R"({ "scenes": ["scenes/a.json", "scenes/b.json"],
        "layers": ["Default", "", "", "", "", "", "", "", "", "Player", "Chunks"],
        "ignoreCollisions": [["Player", "Chunks"]],
        "physics": { "fixedStep": 0.01, "gravity": [0, -20, 0] },
        "inputAxes": [ { "name": "Horizontal", "positive": ["right", "d"], "negative": "left" } ],
        "executionOrder": { "EarlyProbe": -50 },
        "bogus": 1 })");
    engine::ProjectSettings::Load();
    const auto& s = engine::ProjectSettings::Instance();
    EXPECT_EQ(s.scenes.size(), 2u);
    EXPECT_EQ(engine::Layers::NameToLayer("Chunks"), 10);
    // Only the listed pair is switched off; Player still collides with itself.
    EXPECT_FALSE(s.LayersCollide(9, 10));
    EXPECT_TRUE(s.LayersCollide(9, 9));
    EXPECT_FLOAT_EQ(s.fixedStep, 0.01f);
    ASSERT_NE(s.FindAxis("Horizontal"), nullptr);
    // A lone string is accepted where a list is meant and becomes a list of one.
    EXPECT_EQ(s.FindAxis("Horizontal")->negative, (std::vector<std::string>{"left"}));
    EXPECT_EQ(engine::TypeRegistry::Find("EarlyProbe")->executionOrder, -50);
    // The unknown key costs one error line and does not stop the other settings.
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "bogus"), 1);
    // The registry outlives this test, so the order is set again for the tests that run after it.
    engine::TypeRegistry::SetExecutionOrder("EarlyProbe", -10);
}

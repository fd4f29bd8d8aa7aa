#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/layers.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_text.h"
#include "game/common/custom_trigger.h"
#include "game/construction/resource_consumer.h"
#include "game/inventory/inventory.h"
#include "game/inventory/resource_element_ui.h"
#include "game/quests/requirements_quest.h"
#include "game/resources/resource.h"
#include "tests/support/world_fixture.h"

namespace testsupport {

// Writes the delivery events bound to it in a scene file to the journal.
class DeliveryRecorder : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<DeliveryRecorder>& type);

    void Progress(float progress);
    void Completed();
    void LoadedComplete();
};

// One delivery point (a consumer or a requirements quest, listed at position 0 of its manager)
// with its volume at the origin, a wider panel volume, a hidden panel with one row per
// requirement, an inventory of grass and stone, and a kinematic player on the "Player" layer
// standing 20 m away.
class DeliveryTest : public WorldTest {
protected:
    struct Setup {
        std::string type = "ResourceConsumer";  // or "RequirementsQuest"
        std::vector<std::pair<std::string, int>> required = {{"grass", 5}, {"stone", 3}};
        int rows = -1;  // -1: one per requirement
        int grass = 0;  // held at the start
        int stone = 0;
        std::string fields;  // more JSON fields of the taker, each starting with ","
        std::string objects;  // more root objects, each starting with ","
        bool listed = true;
    };

    DeliveryTest();

    // Builds the level (a fresh scene; the store carries over) and returns the taker.
    engine::Component* Load(const Setup& setup);
    template <class T>
    T& LoadAs(const Setup& setup) {
        engine::Component* taker = Load(setup);
        EXPECT_NE(taker, nullptr);
        return *dynamic_cast<T*>(taker);
    }

    void Unload() { LoadSceneText(R"({ "objects": [] })", "empty.json"); }
    // Moves the player into or out of the consumption volume and lets physics notice.
    void Enter();
    void StandAtPanel();
    void Leave();

    const game::Resource* Kind(const std::string& id) const;
    int Held(const std::string& id) const { return game::Inventory::Instance->GetResourceAmount(Kind(id)); }
    engine::UIElement* Panel() { return Taker()->FindChild("Panel")->GetComponent<engine::UIElement>(); }
    engine::SceneObject* Taker() { return Find("Taker"); }
    std::string RowText(int i);
    engine::SceneObject* Zone() { return Taker()->FindChild("Zone"); }
    template <class T>
    static std::vector<int> Delivered(const T& taker) {
        std::vector<int> out;
        for (const game::ResourceElement& e : taker.GetCurrentResources()) out.push_back(e.GetAmount());
        return out;
    }
    engine::SceneObject* PanelZone() { return Taker()->FindChild("PanelZone"); }

    // Runs frames of `dt` until `done` holds or `seconds` have passed; true when it held.
    template <class F>
    bool RunUntil(F done, float seconds, float dt = 0.005f) {
        const int frames = static_cast<int>(seconds / dt + 0.5f);
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            Frame(dt);
        }
        return done();
    }

    engine::SceneObject* player = nullptr;
};

// What differs between the two kinds of delivery point, for the tests that hold for both.
template <class T>
struct TakerTraits;

template <>
struct TakerTraits<game::ResourceConsumer> {
    static constexpr const char* name = "Consumer";
    static constexpr const char* type = "ResourceConsumer";
    static constexpr const char* amountsKey = "RESOURCE_CONSUMER_0";
    static constexpr const char* stateKey = nullptr;  // the amounts are the whole record
    static constexpr int completionEvents = 1;
    static constexpr float defaultRamp = 1.0f;
    static constexpr int defaultMaxCount = 2;
    // A reset stores zeros and leaves the volumes open.
    static void Reset(game::ResourceConsumer& c) { c.ResetResources(); }
    static constexpr const char* amountsAfterReset = "0,0";
    static constexpr bool takesAfterReset = true;
};

template <>
struct TakerTraits<game::RequirementsQuest> {
    static constexpr const char* name = "Quest";
    static constexpr const char* type = "RequirementsQuest";
    static constexpr const char* amountsKey = "QUESTVALUE_0";
    static constexpr const char* stateKey = "QUEST_0";
    static constexpr int completionEvents = 2;  // once before the state is stored, once after
    static constexpr float defaultRamp = 2.0f;
    static constexpr int defaultMaxCount = 10;
    // A reset deletes both keys; a quest completed before keeps its volumes put away.
    static void Reset(game::RequirementsQuest& q) { q.ResetQuest(); }
    static constexpr const char* amountsAfterReset = "";
    static constexpr bool takesAfterReset = false;
};

// A fixture for tests that hold for consumers and requirements quests alike.
template <class T>
class TakerTest : public DeliveryTest {
protected:
    using Traits = TakerTraits<T>;

    T& LoadTaker(Setup s = {}) {
        s.type = Traits::type;
        return LoadAs<T>(s);
    }
    static std::vector<std::string> CompletionJournal() {
        return std::vector<std::string>(Traits::completionEvents, "complete");
    }
    // The completion's own record, when the kind keeps one beside the amounts.
    static void ExpectStateStored(const engine::SettingsStore& store) {
        if constexpr (Traits::stateKey != nullptr) {
            EXPECT_EQ(store.GetInt(Traits::stateKey), 1) << Traits::stateKey;
        }
    }
};

using Takers = ::testing::Types<game::ResourceConsumer, game::RequirementsQuest>;

struct TakerName {
    template <class T>
    static std::string GetName(int) {
        return TakerTraits<T>::name;
    }
};

}  // namespace testsupport

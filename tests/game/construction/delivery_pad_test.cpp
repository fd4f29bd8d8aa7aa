// The pad's marker follows its delivery point: a glow while open, an arrow while the player
// carries what it still needs, nothing once complete.
#include "game/construction/delivery_pad.h"

#include <gtest/gtest.h>

#include "engine/render/mesh_renderer.h"
#include "tests/game/construction/delivery_fixture.h"

namespace game {
namespace {

// Adds a pad, a glow and an arrow to the level as extra root objects beside the taker, so they
// load in the same scene file as the taker they refer to.
class DeliveryPadTest : public testsupport::DeliveryTest {
protected:
    template <class T>
    DeliveryPad& LoadWithPad(const char* field) {
        // The pad refers to a consumer and a quest through different JSON keys, so the caller
        // passes the key. The type in the "#taker:" reference must match the component the base
        // fixture creates, so both use s.type.
        Setup s;
        s.type = TakerTypeName<T>();
        s.objects = std::string(R"(, { "name": "Pad", "components": [ { "type": "DeliveryPad", ")") + field +
                    R"(": "#taker:)" + s.type + R"(", "glow": "#glow:MeshRenderer", "arrow": "#arrow" } ] },
            { "id": "glow", "name": "Glow", "components": [ { "type": "MeshRenderer", "mesh": "cylinder" } ] },
            { "id": "arrow", "name": "Arrow", "position": [0, 1.5, 0] })";
        // The pad is looked up only after loading, and the returned reference belongs to that
        // scene. A later load builds a new one.
        LoadAs<T>(s);
        return *Find("Pad")->GetComponent<DeliveryPad>();
    }
    template <class T>
    static std::string TakerTypeName() {
        return std::is_same_v<T, ResourceConsumer> ? "ResourceConsumer" : "RequirementsQuest";
    }
    // An object that is not in the scene counts as not shown.
    bool GlowShown() { return Find("Glow") && Find("Glow")->ActiveSelf(); }
    bool ArrowShown() { return Find("Arrow") && Find("Arrow")->ActiveSelf(); }
};

TEST_F(DeliveryPadTest, GlowWhileOpenArrowWhileCarryingWhatIsNeededNothingOnceComplete) {
    struct Case {
        const char* field;
        bool quest;
    };
    for (const Case c : {Case{"consumer", false}, Case{"quest", true}}) {
        SCOPED_TRACE(c.field);
        // The store outlives a level load, so each case starts with nothing delivered.
        engine::Store::DeleteAll();
        DeliveryPad& pad = c.quest ? LoadWithPad<RequirementsQuest>(c.field) : LoadWithPad<ResourceConsumer>(c.field);
        Frame();
        EXPECT_EQ(pad.Current(), DeliveryPad::State::Open);
        EXPECT_TRUE(GlowShown());
        EXPECT_FALSE(ArrowShown());
        const float idleAlpha = Find("Glow")->GetComponent<engine::MeshRenderer>()->color.a;

        // Five grass meets one of the two requirements. Three stone are still missing, yet the pad
        // already turns to Wanted.
        Inventory::Instance->Add(Kind("grass"), 5);
        Frame();
        EXPECT_EQ(pad.Current(), DeliveryPad::State::Wanted);
        EXPECT_TRUE(ArrowShown());
        EXPECT_GT(Find("Glow")->GetComponent<engine::MeshRenderer>()->color.a, idleAlpha);
        // The arrow bobs above where it was placed.
        Step(0.4f);
        EXPECT_GT(Find("Arrow")->transform.LocalPosition().y, 1.5f);

        // With the stone the player can deliver all eight units. Ten seconds is only an upper
        // limit, because RunUntil stops at completion.
        Inventory::Instance->Add(Kind("stone"), 3);
        Enter();
        ASSERT_TRUE(RunUntil([&] { return pad.Current() == DeliveryPad::State::Complete; }, 10.0f));
        Frame();
        EXPECT_FALSE(GlowShown());
        EXPECT_FALSE(ArrowShown());
        Leave();
    }
}

TEST_F(DeliveryPadTest, APadMarkingNothingSaysSoAndOnlyGlows) {
    // Neither "consumer" nor "quest" is set here, which must give exactly one warning and leave
    // the glow on.
    Setup s;
    s.objects = R"(, { "name": "Pad", "components": [ { "type": "DeliveryPad", "glow": "#glow:MeshRenderer" } ] },
        { "id": "glow", "name": "Glow", "components": [ { "type": "MeshRenderer", "mesh": "cylinder" } ] })";
    Load(s);
    Frame();
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "marks no delivery point"), 1);
    EXPECT_TRUE(GlowShown());
}

}  // namespace
}  // namespace game

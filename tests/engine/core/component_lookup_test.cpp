#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/reflect/type_registry.h"
#include "tests/support/world_fixture.h"

using namespace engine;

namespace {
// Something a component can also be, apart from its line of components.
struct Tappable {
    virtual ~Tappable() = default;
    virtual int Taps() const = 0;
};
class TapPad : public SphereCollider, public Tappable {
public:
    int Taps() const override { return 3; }
};
}  // namespace

class ComponentLookupTest : public testsupport::WorldTest {
protected:
    ComponentLookupTest() { TypeRegistry::Instance().Register<TapPad>("TapPad"); }
};

// Lookups remember per component type what a cast said: the answers must stay those of a cast
// whatever order the types are met in, for bases, for other bases and for destroyed components.
TEST_F(ComponentLookupTest, LookupsFindByOwnTypeOrAnyBaseInComponentOrderSkippingTheDestroyed) {
    SceneObject& a = World().CreateObject("A");
    auto* body = a.AddComponent<RigidBody>();
    auto* box = a.AddComponent<BoxCollider>();
    auto* sphere = a.AddComponent<SphereCollider>();
    SceneObject& b = World().CreateObject("B");
    auto* pad = b.AddComponent<TapPad>();
    auto* bBox = b.AddComponent<BoxCollider>();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(a.GetComponent<Collider>(), box);
        EXPECT_EQ(a.GetComponent<SphereCollider>(), sphere);
        EXPECT_EQ(a.GetComponent<RigidBody>(), body);
        EXPECT_EQ(a.GetComponent<Tappable>(), nullptr);
        EXPECT_EQ(b.GetComponent<Collider>(), pad);
        EXPECT_EQ(b.GetComponent<SphereCollider>(), pad);
        Tappable* tappable = b.GetComponent<Tappable>();
        ASSERT_NE(tappable, nullptr);
        EXPECT_EQ(tappable->Taps(), 3);
        EXPECT_EQ(dynamic_cast<TapPad*>(tappable), pad);
        EXPECT_EQ(b.GetComponent<BoxCollider>(), bBox);
        EXPECT_EQ(b.GetComponent<RigidBody>(), nullptr);
        std::vector<Collider*> colliders;
        a.GetComponents(colliders);
        EXPECT_EQ(colliders, (std::vector<Collider*>{box, sphere}));
    }
    World().Destroy(box);
    EXPECT_EQ(a.GetComponent<Collider>(), sphere);
}

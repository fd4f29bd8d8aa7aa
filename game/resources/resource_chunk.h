#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "game/resources/resource.h"

namespace game {

// A small physical piece of a resource: the picture of a harvest flying into the vacuum's tank
// and of a delivery flying out of it. Lives in the chunk pool of its kind.
class ResourceChunk : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ResourceChunk>& type);

    engine::vec3 insideVacuumScale{0.5f};  // designer-set; local scale inside the tank
    engine::vec3 spittingScale{1.0f};      // designer-set; local scale while flying to a taker
    bool useInitialScale = true;           // designer-set; restore the template's scale on reuse

    void Initialize(const Resource* resource);
    void Collect() { isCollected = true; }

    bool IsCollected() const { return isCollected; }
    engine::vec3 GetInsideVacuumScale() const { return insideVacuumScale; }
    engine::vec3 GetSpittingScale() const { return spittingScale; }
    engine::vec3 GetInitialScale() const { return initialScale; }
    const Resource* GetResource() const { return myResource; }
    engine::Collider* GetCollider() const { return myCollider.Get(); }
    engine::RigidBody* GetRigidBody() const { return rb.Get(); }

protected:
    void OnCreate() override;

private:
    engine::vec3 initialScale{1.0f};
    bool isCollected = false;
    const Resource* myResource = nullptr;
    engine::Ref<engine::RigidBody> rb;
    engine::Ref<engine::Collider> myCollider;
};

}  // namespace game

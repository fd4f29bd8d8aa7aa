#pragma once
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class ParticleSystem;
}  // namespace engine

namespace game {

class DinoController;
class RigidPlayerController;

// Puts the player on the dinosaur's saddle and takes them off again. The level binds Mount and
// Dismount to its mount and dismount points; only one of the two points is on at a time.
class DinoMount : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<DinoMount>& type);

    engine::Ref<DinoController> dino;                     // designer-set
    engine::Ref<engine::SceneObject> saddle;              // designer-set; active only while ridden
    engine::Ref<engine::SceneObject> dismountPosition;    // designer-set; where the rider gets off
    engine::Ref<engine::SceneObject> mountTriggerGO;      // designer-set
    engine::Ref<engine::SceneObject> dismountTriggerGO;   // designer-set
    bool mountAvailableOnStart = false;                   // designer-set
    std::vector<engine::Ref<engine::ParticleSystem>> dismountVFX;  // designer-set
    std::vector<engine::Ref<engine::ParticleSystem>> mountVFX;     // designer-set
    engine::Event<> OnMount;
    engine::Event<> OnDismount;

    void Mount();
    void Dismount();
    void EnableMount();
    void EnableDismount();

    bool IsRidden() const { return ridden; }
    RigidPlayerController* Rider() const;

    // Where a player's body (its centre, hovering) may be put down near `wanted`: `wanted` itself
    // when there is ground under it within the spring's reach and nothing solid in the way (the
    // dinosaur included), else the nearest such point on the walkable surface or around it.
    // Empty when there is none.
    static std::optional<engine::vec3> FindStandingPoint(const RigidPlayerController& player, engine::vec3 wanted);

protected:
    void OnStart() override;

private:
    RigidPlayerController* Player();
    void Play(const std::vector<engine::Ref<engine::ParticleSystem>>& effects);

    engine::Ref<RigidPlayerController> playerController;
    engine::Ref<engine::SceneObject> playerDefaultParent;
    engine::quat riderRotation = engine::kIdentityRotation;  // the player's own, given back on dismount
    bool ridden = false;
    bool reportedCannotSeat = false;
    bool reportedNoGround = false;
};

}  // namespace game

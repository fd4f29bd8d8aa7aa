#pragma once
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/common/custom_trigger.h"

namespace game {

// A volume that knocks apart any whole skeleton that walks into it.
class SkeletonKillerTrigger : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<SkeletonKillerTrigger>& type);

    engine::Ref<CustomTrigger> trigger;  // designer-set

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnEntered(engine::Collider* other);
};

}  // namespace game

#pragma once
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/resources/resource_element.h"

namespace game {

class Area;
class Quest;
class Resource;
class SFXClip;
class VacuumUpgradeShop;

// One hint of the level: it waits for its trigger condition, then the hints manager points the
// arrow at its target until its complete condition is met. Its state is stored as "HINT_" + its
// position in the manager's list: 0 waiting, 1 triggered, 2 completed.
class HintPropertyHolder : public engine::Component {
public:
    enum class Conditions : uint8_t {
        UnlockArea = 0,
        Quest = 1,
        VacuumUpgrade = 2,
        ResourceCollection = 3
    };

    static void Describe(engine::TypeBuilder<HintPropertyHolder>& type);
    static std::string KeyFor(int index) { return "HINT_" + std::to_string(index); }

    std::string hintIcon;  // designer-set sprite; empty keeps the arrow's icon
    engine::Ref<engine::SceneObject> targetTransform;  // designer-set
    Conditions triggerCondition = Conditions::UnlockArea;
    engine::Ref<Area> t_area;
    engine::Ref<Quest> t_quest;
    engine::Ref<VacuumUpgradeShop> t_vacuumShop;
    ResourceElement t_resourceElement;
    Conditions completeCondition = Conditions::UnlockArea;
    engine::Ref<Area> c_area;
    engine::Ref<Quest> c_quest;
    engine::Ref<VacuumUpgradeShop> c_vacuumShop;
    ResourceElement c_resourceElement;
    const SFXClip* completeSFX = nullptr;
    const SFXClip* triggerSFX = nullptr;
    engine::Event<> OnHintTrigger;
    engine::Event<> OnHintComplete;

    bool completed = false;
    int triggerRequiredAmount = 0;
    const Resource* triggerResource = nullptr;
    int completeRequiredAmount = 0;
    const Resource* completeResource = nullptr;
    int index_ = -1;

    // Called by the hints manager at its start, with the hint's position in its list.
    void Initialize(int index);
    // Triggers or completes the hint when its conditions already hold (the manager asks again a
    // frame after the level's start, once every component has started).
    void CheckConditions();
    void OnTriggered();
    void OnComplete();
    void T_OnResourceChange(const Resource* resource, int amount);
    void C_OnResourceChange(const Resource* resource, int amount);

    bool IsTriggered() const { return triggered; }
    // The subject the condition names, or null when it has none.
    const engine::Component* Subject(bool completeSide) const;

protected:
    void OnDisable() override;

private:
    // What one side subscribed to, so that exactly that is unsubscribed.
    struct Subscription {
        Conditions condition = Conditions::UnlockArea;
        engine::Ref<engine::Component> subject;
        bool active = false;
    };
    bool Subscribe(bool completeSide);
    void Unsubscribe(Subscription& s, bool completeSide);
    void Connect(Conditions condition, engine::Component* subject, bool completeSide, bool on);
    bool Met(bool completeSide) const;

    Subscription triggerSubscription;
    Subscription completeSubscription;
    bool triggered = false;
};

}  // namespace game

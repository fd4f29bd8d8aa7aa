#pragma once
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace game {

class HatScriptable;

// Puts the worn hat on the character: at its start, at every level start and whenever another
// hat is worn.
class HatsListener : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<HatsListener>& type);

    engine::Ref<engine::SceneObject> hatsParent;  // designer-set: the hat's attachment point

    // Takes the current hat off and puts `hat` on; an empty hat (or template) leaves the head bare.
    void EquipHat(const HatScriptable* hat);
    void OnLevelStart(int level);
    void OnHatEquipped(const HatScriptable* hat);
    engine::SceneObject* CurrentHatObject() const { return curHat.Get(); }

protected:
    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;

private:
    void WearCurrent();

    engine::Ref<engine::SceneObject> curHat;
};

// A level object that introduces hats: the hats button is shown from then on.
class HatsIntro : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<HatsIntro>& type);

protected:
    void OnStart() override;
};

}  // namespace game

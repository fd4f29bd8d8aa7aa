#pragma once
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"

namespace game {

class HatScriptable;
class HatsManager;

enum class HatState { Equipped = 0, Purchased = 1, UnPurchased = 2 };

// One card of the hats menu: the hat's icon and price, and one of three controls: buy, wear, or
// the worn mark.
class HatData : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<HatData>& type);

    engine::Ref<engine::UIImage> hatIMG;          // designer-set
    engine::Ref<engine::UIText> hatPriceText;     // designer-set
    engine::Ref<engine::UIText> hatNameText;      // designer-set, optional
    engine::Ref<engine::SceneObject> purchaseGO;  // designer-set: the buy control
    engine::Ref<engine::SceneObject> equipGO;     // designer-set: the wear control
    engine::Ref<engine::SceneObject> equipedGO;   // designer-set: the worn mark

    // `storedState` is the stored value (2 worn, 1 bought, anything else not bought).
    void InitializeHat(HatsManager* manager, const HatScriptable* hat, int storedState, int index);
    // The buy control: buys and wears the hat when the gold covers its price.
    void PurchaseHat();
    // The wear control: wears a bought hat.
    void EquipHat();
    void UnEquipHat();

    void OnHatPurchased(const HatScriptable* hat);
    void OnHatEquipped(const HatScriptable* hat);
    void OnHatUnEquipped(const HatScriptable* hat);

    HatState GetState() const { return state; }
    const HatScriptable* GetHat() const { return hatScriptable; }
    int GetPrice() const { return hatPrice; }

protected:
    void OnDestroy() override;

private:
    void ShowControls(bool worn, bool wear, bool buy);
    void Unsubscribe();

    HatState state = HatState::UnPurchased;
    int hatState = 0;
    int hatPrice = 0;
    int hatIndex = -1;
    const HatScriptable* hatScriptable = nullptr;
    engine::Ref<HatsManager> hatsManager;
};

}  // namespace game

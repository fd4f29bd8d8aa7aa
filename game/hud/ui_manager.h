#pragma once
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/ui_element.h"
#include "game/resources/resource.h"

namespace game {

class ResourceBar;

// The resource HUD: one bar per kind in a panel that shows with the first change and hides when
// nothing is held.
class UIManager : public engine::Component {
public:
    struct ResourceSlot {
        static void Describe(engine::TypeBuilder<ResourceSlot>& type);
        const Resource* resource = nullptr;
        engine::Ref<ResourceBar> resourceUIE;
    };

    static void Describe(engine::TypeBuilder<UIManager>& type);

    static inline engine::Ref<UIManager> Instance;

    engine::Ref<engine::UIElement> resourceSlotsHolderUIE;  // designer-set
    std::vector<ResourceSlot> resourcesSlots;               // designer-set

    void InitializeResourceUI(const Resource* resource, int amount);
    void OnResourceAmountChange(const Resource* resource, int newAmount);
    void CheckAvailableResources();
    void ResetAllElements();

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDisable() override;

private:
    std::unordered_map<const Resource*, ResourceBar*> resourcesUIEDictionary;
};

}  // namespace game

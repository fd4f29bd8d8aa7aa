#pragma once
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/ui_element.h"
#include "game/resources/resource.h"

namespace game {

class Inventory;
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
    // Above 0, the shown bars close up in slot order, this far apart (canvas units), so a kind
    // held at 0 leaves no gap in the panel; 0 keeps the bars where they were placed.
    float stackSpacing = 0;                                 // designer-set

    void InitializeResourceUI(const Resource* resource, int amount);
    void OnResourceAmountChange(const Resource* resource, int newAmount);
    void CheckAvailableResources();
    void ResetAllElements();

    // The kind's bar; null for a kind without a slot.
    ResourceBar* GetResourceBar(const Resource* resource) const;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnLateUpdate() override;

private:
    void Subscribe();
    void Unsubscribe();
    ResourceBar* FindBar(const Resource* resource) const;
    bool PanelVisible() const;

    std::unordered_map<const Resource*, engine::Ref<ResourceBar>> resourcesUIEDictionary;
    engine::Ref<Inventory> subscribedInventory;
    bool started = false;
    uint32_t stackedMask = ~0u;  // which bars were shown when the panel was last closed up
};

}  // namespace game

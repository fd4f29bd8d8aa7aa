/*
 * Keeps the resource bars in step with the inventory. OnCreate turns the designer's slots into a
 * lookup from resource to bar; OnStart, and later enables, attach a listener to the inventory,
 * whose changes arrive in OnResourceAmountChange and go to the bar found in that lookup. Hiding
 * the panel lies outside that path and happens when CheckAvailableResources or ResetAllElements is
 * called. OnLateUpdate closes up the shown bars by itself, working from the slots and not from the
 * lookup.
 */
#include "game/inventory/ui_manager.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"
#include "engine/ui/rect_transform.h"
#include "game/inventory/resource_bar.h"
#include "game/inventory/inventory.h"

namespace game {

namespace {
std::string KindName(const Resource* resource) {
    return resource ? resource->Id() : std::string("(none)");
}
}  // namespace

void UIManager::ResourceSlot::Describe(engine::TypeBuilder<ResourceSlot>& type) {
    type.Field("resource", &ResourceSlot::resource).Field("resourceUIE", &ResourceSlot::resourceUIE);
}

void UIManager::Describe(engine::TypeBuilder<UIManager>& type) {
    type.Field("resourceSlotsHolderUIE", &UIManager::resourceSlotsHolderUIE)
        .Field("resourcesSlots", &UIManager::resourcesSlots)
        .Field("stackSpacing", &UIManager::stackSpacing)
        .Method("CheckAvailableResources", &UIManager::CheckAvailableResources)
        .Method("ResetAllElements", &UIManager::ResetAllElements);
}

// Built here, not at start, because the inventory fills the bars in its own start.
void UIManager::OnCreate() {
    Instance = this;
    resourcesUIEDictionary.clear();
    for (const ResourceSlot& slot : resourcesSlots) {
        ResourceBar* bar = slot.resourceUIE.Get();
        if (!slot.resource || !bar) {
            engine::Log::Error("UIManager on " + sceneObject.Path() + " has a slot without " +
                               (slot.resource ? "a bar" : "a resource") + ".");
            continue;
        }
        // The first slot to name a resource wins, as emplace refuses a second entry for the same
        // key. The later bar can't be found by its resource, though ResetAllElements and the
        // stacking still reach it through the slots.
        if (!resourcesUIEDictionary.emplace(slot.resource, engine::Ref<ResourceBar>(bar)).second)
            engine::Log::Error("UIManager on " + sceneObject.Path() + " lists the resource " +
                               KindName(slot.resource) + " twice.");
    }
}

void UIManager::OnEnable() {
    // Before the first start this does nothing and leaves the subscribing to OnStart; a later
    // enable renews what OnDisable ended.
    if (started) Subscribe();
}

void UIManager::OnStart() {
    started = true;
    Subscribe();
}

void UIManager::OnDisable() { Unsubscribe(); }

void UIManager::Unsubscribe() {
    // The listener comes off the inventory it was added to, which need not be the one
    // Inventory::Instance holds by now.
    if (Inventory* inventory = subscribedInventory.Get())
        inventory->OnResourceAmountChange.RemoveListener(this, &UIManager::OnResourceAmountChange);
    subscribedInventory.Reset();
}

void UIManager::OnDestroy() {
    // A manager created later may have taken over Instance, and this one's end must not clear it.
    if (Instance.Get() == this) Instance.Reset();
}

void UIManager::Subscribe() {
    Inventory* inventory = Inventory::Instance.Get();
    if (!inventory) {
        engine::Log::Warning("UIManager on " + sceneObject.Path() + " found no inventory to follow.");
        return;
    }
    // Following the same inventory again would add the listener a second time; a different one is
    // swapped in after the old one is let go.
    if (subscribedInventory.Get() == inventory) return;
    Unsubscribe();
    inventory->OnResourceAmountChange.AddListener(this, &UIManager::OnResourceAmountChange);
    subscribedInventory = inventory;
}

ResourceBar* UIManager::GetResourceBar(const Resource* resource) const {
    auto it = resourcesUIEDictionary.find(resource);
    return it == resourcesUIEDictionary.end() ? nullptr : it->second.Get();
}

ResourceBar* UIManager::FindBar(const Resource* resource) const {
    ResourceBar* bar = GetResourceBar(resource);
    if (!bar)
        engine::Log::Error("UIManager on " + sceneObject.Path() + " has no bar for the resource " +
                           KindName(resource) + ".");
    return bar;
}

bool UIManager::PanelVisible() const {
    const engine::UIElement* panel = resourceSlotsHolderUIE.Get();
    return panel && panel->IsVisible();
}

void UIManager::InitializeResourceUI(const Resource* resource, int amount) {
    ResourceBar* bar = FindBar(resource);
    // This also covers a null resource: OnCreate puts no null key in the lookup, so the icon is
    // read from a real resource.
    if (!bar) return;
    bar->UpdateIcon(resource->ResourceIcon());
    bar->UpdateResourceAmount(amount, true);
}

void UIManager::OnResourceAmountChange(const Resource* resource, int newAmount) {
    ResourceBar* bar = FindBar(resource);
    if (!bar) return;
    // The panel opens after the bar is found, so a resource without a slot leaves a hidden panel
    // hidden.
    if (engine::UIElement* panel = resourceSlotsHolderUIE.Get(); panel && !panel->IsVisible()) panel->Show();
    bar->UpdateResourceAmount(newAmount, false);
}

void UIManager::CheckAvailableResources() {
    const Inventory* inventory = Inventory::Instance.Get();
    // PanelVisible has already ruled out an empty panel reference, so it can be used here without
    // another test.
    if (inventory && inventory->IsEmpty() && PanelVisible()) resourceSlotsHolderUIE->Hide();
}

void UIManager::ResetAllElements() {
    for (const ResourceSlot& slot : resourcesSlots)
        if (ResourceBar* bar = slot.resourceUIE.Get()) bar->UpdateResourceAmount(0, true);
    if (PanelVisible()) resourceSlotsHolderUIE->Hide();
}

void UIManager::OnLateUpdate() {
    if (stackSpacing <= 0) return;
    // One bit per slot, for the first 32 slots. With slots 0 and 2 shown the mask is binary 101;
    // at a spacing of 40 their bars go to y 0 and -40, and slot 1 takes no row.
    uint32_t mask = 0;
    for (size_t i = 0; i < resourcesSlots.size() && i < 32; ++i)
        if (const ResourceBar* bar = resourcesSlots[i].resourceUIE.Get(); bar && bar->sceneObject.ActiveSelf())
            mask |= 1u << i;
    // Positions are written when the set of shown bars changes, not every frame. A spacing changed
    // at run time therefore waits for the next such change.
    if (mask == stackedMask) return;
    stackedMask = mask;
    int row = 0;
    for (size_t i = 0; i < resourcesSlots.size() && i < 32; ++i) {
        if (!(mask & (1u << i))) continue;
        if (auto* rect = resourcesSlots[i].resourceUIE->sceneObject.GetComponent<engine::RectTransform>())
            rect->anchoredPosition.y = -stackSpacing * static_cast<float>(row);
        ++row;
    }
}

}  // namespace game

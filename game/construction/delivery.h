#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_element.h"
#include "game/common/custom_trigger.h"
#include "game/resources/resource_element.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

class Inventory;
class ResourceElementUI;
class VacuumCollector;

using OnCunsumingEvent = engine::Event<float>;  // progress, 0 to 1

// What a designer sets on a delivery point, whether a consumer or a requirements quest. The
// owners inherit it, so data files and other code name these fields on the owner itself.
struct DeliverySettings {
    engine::Ref<CustomTrigger> consumptionTrigger;
    std::vector<ResourceElement> requiredResources;
    engine::Ref<engine::SceneObject> resourceChunksTarget;
    float minConsumptionRate = 0.1f;  // seconds
    float maxConsumeRate = 0.01f;     // seconds
    int maxConsumptionCount;
    float durationToReachMaxConsumptionRate;                          // seconds
    std::vector<engine::Ref<ResourceElementUI>> requiredResourcesUI;  // one row per requirement
    bool alwaysOn = false;
    engine::Ref<CustomTrigger> panelTrigger;
    engine::Ref<engine::UIElement> requiredResourcesPanelUIE;

    OnCunsumingEvent OnConsuming;

    // Registers the fields and OnConsuming under their own names on the owner's type.
    template <class T>
    static void DescribeFields(engine::TypeBuilder<T>& type);

protected:
    // The two owners differ only in how hard their runs push.
    DeliverySettings(int maxConsumptionCount, float durationToReachMaxConsumptionRate)
        : maxConsumptionCount(maxConsumptionCount),
          durationToReachMaxConsumptionRate(durationToReachMaxConsumptionRate) {}

private:
    template <class T, class F>
    static void Field(engine::TypeBuilder<T>& type, const char* name, F DeliverySettings::*member) {
        type.Field(name, static_cast<F T::*>(member));
    }
};

// The run-time side of a delivery point: the delivered amounts and their stored text, the
// rising-rate run that takes resources from the inventory, the requirement rows and the panel,
// and the player coming and going in the volumes. It lives in its owner component, reads the
// owner's designer-set fields and starts its routines on the owner, so they end with it.
class Delivery {
public:
    // What the owner decides for itself.
    class Owner {
    public:
        // Where the delivered amounts are stored; empty while no manager lists the owner.
        virtual const std::string& AmountsKey() const = 0;
        // A run has delivered the last unit. The amounts are already written; the store is
        // flushed right after.
        virtual void OnConsumtionComplete() = 0;

    protected:
        ~Owner() = default;
    };

    // The owner's handlers for its two volumes; a subclass may override them to turn the
    // player away.
    template <class C>
    struct Volumes {
        void (C::*enter)(engine::Collider*);
        void (C::*stay)(engine::Collider*);
        void (C::*exit)(engine::Collider*);
        void (C::*panelEnter)(engine::Collider*);
        void (C::*panelExit)(engine::Collider*);
    };

    Delivery(engine::Component& component, DeliverySettings& settings, Owner& owner)
        : component(component), settings(settings), owner(owner) {}
    Delivery(const Delivery&) = delete;
    Delivery& operator=(const Delivery&) = delete;

    static constexpr float saveDelay = 0.1f;  // seconds after the last step

    // The wait after a step taken `elapsed` seconds into a run: from minRate to maxRate over
    // rampLength, then maxRate exactly.
    static float RateAt(double elapsed, float rampLength, float minRate, float maxRate);
    // Units of one requirement taken in a step; the player holds `held` (at least 1) and
    // `missing` (at least 1) are still to come.
    static int StepSize(float rate, float maxRate, int held, int maxCount, int missing);

    enum class Parsed { Empty, Amounts, WrongCount, NotWholeNumbers };
    // Reads "0,15,3": whole decimal numbers joined by ",", exactly `expectedCount` of them.
    static Parsed ParseAmounts(std::string_view text, size_t expectedCount, std::vector<int>& out);
    static std::string FormatAmounts(const std::vector<ResourceElement>& amounts);
    static std::string RowText(int delivered, int required);
    // Delivered over required, summed, in [0, 1]; with nothing to deliver, 1 once complete.
    static float Progress(const std::vector<ResourceElement>& delivered,
                          const std::vector<ResourceElement>& required, bool fullyConsumed);

    const std::vector<ResourceElement>& GetCurrentResources() const { return currentResources; }
    bool IsFullyConsumed() const { return fullyConsumed; }
    bool IsConsuming() const { return isConsuming; }
    float Progress() const;
    // "<type> on <object path>", for log lines.
    std::string Label() const;

    // Rebuilds the delivered amounts from the stored text; a text that does not fit is replaced
    // by zeros (written at once, with one warning). Also reports rows missing for requirements
    // and requirements that sum to nothing. Returns whether every requirement is met.
    bool LoadAmounts();
    // Counts as complete from now on, whatever the amounts say.
    void MarkComplete() { fullyConsumed = true; }
    // Every delivered amount becomes its requirement (or stays above it with keepSurplus).
    void FillToRequirements(bool keepSurplus);
    // Zero delivered, open again, rows shown.
    void Reset();
    // Asks for `required` from now on. What was delivered stays with its kind, up to what the
    // new list asks of that kind, and is stored at once under the new list's shape.
    void Reprice(const std::vector<ResourceElement>& required);
    // The rows, and the panel when always on, of a delivery point still open.
    void ShowOpen();
    void InitializeRows();
    void RefreshRows();
    void HidePanel();

    // Debounced save; writes at once when the owner's object is inactive (no routine can run).
    void ScheduleSave();
    void WriteAmountsNow();
    void CancelPendingSave();
    // Drops a save not yet written and ends a run.
    void StopPendingWork();

    // From the owner's on start: reports an owner no manager lists (`manager` names the one
    // that should), finds the inventory and the vacuum and reports the progress once.
    void Start(bool listed, std::string_view manager);
    void StartConsuming();
    void StopConsuming();
    bool PlayerGotEnoughResources() const;

    void HandleEnter();
    void HandleStay();
    void HandleExit();
    void HandlePanelEnter();
    void HandlePanelExit();

    // From the owner's on enable and on disable. Deactivation ends routines: a pending save is
    // written now and the run counts as over.
    template <class C>
    void Enable(C* self, const Volumes<C>& volumes);
    template <class C>
    void Disable(C* self, const Volumes<C>& volumes);

private:
    template <class C>
    void ListenToVolumes(C* self, const Volumes<C>& volumes, bool listen);
    engine::Routine ConsumingResources();
    engine::Routine SavingResources();
    void TakeStep(bool& allMet, bool& tookAny);
    ResourceElementUI* Row(size_t i) const;

    engine::Component& component;
    DeliverySettings& settings;
    Owner& owner;

    std::vector<ResourceElement> currentResources;
    bool fullyConsumed = false;
    float curConsumptionRate = 0.1f;
    bool isConsuming = false;
    engine::Ref<Inventory> inventory;
    engine::Ref<VacuumCollector> vacuumCollector;
    engine::RoutineHandle consumingRoutine;
    engine::RoutineHandle savingRoutine;
    bool savePending = false;
};

template <class T>
void DeliverySettings::DescribeFields(engine::TypeBuilder<T>& type) {
    Field(type, "consumptionTrigger", &DeliverySettings::consumptionTrigger);
    Field(type, "requiredResources", &DeliverySettings::requiredResources);
    Field(type, "resourceChunksTarget", &DeliverySettings::resourceChunksTarget);
    Field(type, "minConsumptionRate", &DeliverySettings::minConsumptionRate);
    Field(type, "maxConsumeRate", &DeliverySettings::maxConsumeRate);
    Field(type, "maxConsumptionCount", &DeliverySettings::maxConsumptionCount);
    Field(type, "durationToReachMaxConsumptionRate", &DeliverySettings::durationToReachMaxConsumptionRate);
    Field(type, "requiredResourcesUI", &DeliverySettings::requiredResourcesUI);
    Field(type, "alwaysOn", &DeliverySettings::alwaysOn);
    Field(type, "panelTrigger", &DeliverySettings::panelTrigger);
    Field(type, "requiredResourcesPanelUIE", &DeliverySettings::requiredResourcesPanelUIE);
    type.Event("OnConsuming", static_cast<OnCunsumingEvent T::*>(&DeliverySettings::OnConsuming));
}

template <class C>
void Delivery::ListenToVolumes(C* self, const Volumes<C>& volumes, bool listen) {
    auto bind = [self, listen](engine::Event<engine::Collider*>& event, void (C::*handler)(engine::Collider*)) {
        if (listen) event.AddListener(self, handler);
        else event.RemoveListener(self, handler);
    };
    if (CustomTrigger* trigger = settings.consumptionTrigger.Get()) {
        bind(trigger->OnEnter, volumes.enter);
        bind(trigger->OnStay, volumes.stay);
        bind(trigger->OnExit, volumes.exit);
    }
    if (CustomTrigger* trigger = settings.panelTrigger.Get()) {
        bind(trigger->OnEnter, volumes.panelEnter);
        bind(trigger->OnExit, volumes.panelExit);
    }
}

template <class C>
void Delivery::Enable(C* self, const Volumes<C>& volumes) {
    ListenToVolumes(self, volumes, true);
}

template <class C>
void Delivery::Disable(C* self, const Volumes<C>& volumes) {
    ListenToVolumes(self, volumes, false);
    if (savePending) WriteAmountsNow();
    StopConsuming();
}

}  // namespace game

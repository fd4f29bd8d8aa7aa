/*
 * Drives one hint from waiting to triggered to completed. Initialize reads the stored state,
 * subscribes to the subjects of both conditions and checks whether either already holds; after
 * that the subjects' events call OnTriggered and OnComplete, which raise the hint's own events,
 * play the sounds, tell the hints manager and store the new state. Subject, Connect and Met each
 * switch on the condition, so a new kind of condition needs a case in all three. One condition may
 * be reported more than once, which the triggered and completed flags absorb.
 */
#include "game/hints/hint_property_holder.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/enum_names.h"
#include "engine/reflect/type_registry.h"
#include "engine/store/settings_store.h"
#include "game/audio/sfx_clip.h"
#include "game/audio/sfx_manager.h"
#include "game/construction/area.h"
#include "game/hints/hints_manager.h"
#include "game/inventory/inventory.h"
#include "game/quests/quest.h"
#include "game/vacuum/vacuum_upgrade_shop.h"

namespace game {

using Conditions = HintPropertyHolder::Conditions;

void HintPropertyHolder::Describe(engine::TypeBuilder<HintPropertyHolder>& type) {
    engine::RegisterEnum<Conditions>({{"UnlockArea", Conditions::UnlockArea},
                                      {"Quest", Conditions::Quest},
                                      {"VacuumUpgrade", Conditions::VacuumUpgrade},
                                      {"ResourceCollection", Conditions::ResourceCollection}});
    // The t_ fields serve the trigger condition and the c_ fields the complete one; of each set,
    // only the subject that matches the chosen condition is watched.
    type.Field("hintIcon", &HintPropertyHolder::hintIcon)
        .Field("targetTransform", &HintPropertyHolder::targetTransform)
        .Field("triggerCondition", &HintPropertyHolder::triggerCondition)
        .Field("t_area", &HintPropertyHolder::t_area)
        .Field("t_quest", &HintPropertyHolder::t_quest)
        .Field("t_vacuumShop", &HintPropertyHolder::t_vacuumShop)
        .Field("t_resourceElement", &HintPropertyHolder::t_resourceElement)
        .Field("completeCondition", &HintPropertyHolder::completeCondition)
        .Field("c_area", &HintPropertyHolder::c_area)
        .Field("c_quest", &HintPropertyHolder::c_quest)
        .Field("c_vacuumShop", &HintPropertyHolder::c_vacuumShop)
        .Field("c_resourceElement", &HintPropertyHolder::c_resourceElement)
        .Field("completeSFX", &HintPropertyHolder::completeSFX)
        .Field("triggerSFX", &HintPropertyHolder::triggerSFX)
        .Event("OnHintTrigger", &HintPropertyHolder::OnHintTrigger)
        .Event("OnHintComplete", &HintPropertyHolder::OnHintComplete)
        .Method("OnTriggered", &HintPropertyHolder::OnTriggered)
        .Method("OnComplete", &HintPropertyHolder::OnComplete);
}

const engine::Component* HintPropertyHolder::Subject(bool completeSide) const {
    switch (completeSide ? completeCondition : triggerCondition) {
        case Conditions::UnlockArea:
            return (completeSide ? c_area : t_area).Get();
        case Conditions::Quest:
            return (completeSide ? c_quest : t_quest).Get();
        case Conditions::VacuumUpgrade:
            return (completeSide ? c_vacuumShop : t_vacuumShop).Get();
        // The component to watch is the inventory, not the resource itself. An element without a
        // resource gives null, so that side is neither subscribed nor ever met.
        case Conditions::ResourceCollection: {
            const ResourceElement& e = completeSide ? c_resourceElement : t_resourceElement;
            return e.GetResource() ? Inventory::Instance.Get() : nullptr;
        }
    }
    return nullptr;
}

void HintPropertyHolder::Initialize(int index) {
    index_ = index;
    const int stored = engine::Store::GetInt(KeyFor(index), 0);
    // A hint completed earlier gets no subscriptions, and its events and sounds are not repeated.
    if (stored > 1) {
        completed = true;
        return;
    }
    // Copied before subscribing, because Met and the resource handlers compare against these
    // copies and not against the elements.
    triggerRequiredAmount = t_resourceElement.amount;
    triggerResource = t_resourceElement.GetResource();
    completeRequiredAmount = c_resourceElement.amount;
    completeResource = c_resourceElement.GetResource();
    if (!Subscribe(false))
        engine::Log::Warning("Hint " + std::to_string(index) + " on " + sceneObject.Path() +
                             " has no subject for its trigger condition; it never shows.");
    // A hint without a complete subject points until the level ends.
    Subscribe(true);
    // A hint that was showing when the game was left shows again even if its trigger no longer
    // holds, for example when the resources that triggered it have been spent. If its complete
    // condition already holds, CheckConditions finishes it instead.
    if (stored == 1 && !Met(true)) OnTriggered();
    CheckConditions();
}

// Whatever already holds counts now, whichever component started first: a condition met while
// the hint still waits completes it without showing it.
void HintPropertyHolder::CheckConditions() {
    // A negative index means Initialize has not run, so there is no key to store under and no
    // required amounts to compare with.
    if (completed || index_ < 0) return;
    if (Met(true))
        OnComplete();
    else if (Met(false))
        OnTriggered();
}

namespace {

// A template because the events carry different arguments: none for consumers and quests, a
// resource and an amount for the inventory.
template <class Event, class Method>
void Wire(Event& event, HintPropertyHolder* self, Method method, bool on) {
    if (on)
        event.AddListener(self, method);
    else
        event.RemoveListener(self, method);
}

}  // namespace

// Adds (`on`) or removes the listeners of one side's condition on its subject, the same ones
// either way, so a hint takes away exactly what it put on.
void HintPropertyHolder::Connect(Conditions condition, engine::Component* subject, bool completeSide, bool on) {
    // Consumers and quests report without arguments, so they can call the state change directly;
    // the inventory reports every change and goes through a handler that filters by resource and
    // amount.
    void (HintPropertyHolder::*handler)() =
        completeSide ? &HintPropertyHolder::OnComplete : &HintPropertyHolder::OnTriggered;
    switch (condition) {
        case Conditions::UnlockArea:
        case Conditions::VacuumUpgrade: {
            // The cast is unchecked: the subject must be the one that Subject returned for this
            // same condition.
            auto* consumer = static_cast<ResourceConsumer*>(subject);
            Wire(consumer->OnConsumptionCompleteEvent, this, handler, on);
            Wire(consumer->OnFullyConsumedAtSceneStart, this, handler, on);
            break;
        }
        case Conditions::Quest: {
            auto* quest = static_cast<Quest*>(subject);
            Wire(quest->OnQuestComplete, this, handler, on);
            Wire(quest->OnSceneLoadQuestComplete, this, handler, on);
            break;
        }
        case Conditions::ResourceCollection:
            Wire(static_cast<Inventory*>(subject)->OnResourceAmountChange, this,
                 completeSide ? &HintPropertyHolder::C_OnResourceChange : &HintPropertyHolder::T_OnResourceChange,
                 on);
            break;
    }
}

bool HintPropertyHolder::Subscribe(bool completeSide) {
    Subscription& s = completeSide ? completeSubscription : triggerSubscription;
    // The condition is remembered with the subject, so that Unsubscribe casts to the right type
    // even if the public field has been changed since.
    s.condition = completeSide ? completeCondition : triggerCondition;
    engine::Component* subject = const_cast<engine::Component*>(Subject(completeSide));
    if (!subject) return false;
    Connect(s.condition, subject, completeSide, true);
    s.subject = subject;
    s.active = true;
    return true;
}

void HintPropertyHolder::Unsubscribe(Subscription& s, bool completeSide) {
    if (!s.active) return;
    // Cleared first, so a second call does nothing; a subject that no longer exists has no
    // listeners left to remove.
    s.active = false;
    if (engine::Component* subject = s.subject.Get()) Connect(s.condition, subject, completeSide, false);
}

bool HintPropertyHolder::Met(bool completeSide) const {
    const engine::Component* subject = Subject(completeSide);
    if (!subject) return false;
    switch (completeSide ? completeCondition : triggerCondition) {
        case Conditions::UnlockArea:
        case Conditions::VacuumUpgrade:
            return static_cast<const ResourceConsumer*>(subject)->IsFullyConsumed();
        case Conditions::Quest:
            // Any quest state from 1 up counts as complete.
            return static_cast<const Quest*>(subject)->GetQuestState() >= 1;
        case Conditions::ResourceCollection: {
            const Resource* kind = completeSide ? completeResource : triggerResource;
            const int needed = completeSide ? completeRequiredAmount : triggerRequiredAmount;
            // The threshold is inclusive: with 5 needed, 4 held is not enough and 5 is. A needed
            // amount of 0 is met at once, even with nothing held.
            return static_cast<const Inventory*>(subject)->GetResourceAmount(kind) >= needed;
        }
    }
    return false;
}

// The amount is the new total held, not the change: with 7 held and 10 needed, adding 3 reports 10
// and triggers the hint.
void HintPropertyHolder::T_OnResourceChange(const Resource* resource, int amount) {
    if (!completed && resource == triggerResource && amount >= triggerRequiredAmount) OnTriggered();
}

void HintPropertyHolder::C_OnResourceChange(const Resource* resource, int amount) {
    if (!completed && resource == completeResource && amount >= completeRequiredAmount)
        OnComplete();
}

void HintPropertyHolder::OnTriggered() {
    // Both the live event and the check at load may report one trigger: it counts once.
    if (completed || triggered) return;
    // Set before the event is raised, so a listener that leads back here cannot trigger the hint
    // twice.
    triggered = true;
    OnHintTrigger.Invoke();
    if (SFXManager* sfx = SFXManager::Instance.Get(); sfx && triggerSFX) sfx->PlayClip(triggerSFX);
    if (HintsManager* manager = HintsManager::Instance.Get()) manager->ShowHint(this);
    // The stored 1 makes Initialize show the hint again after a reload.
    if (index_ >= 0) engine::Store::SetInt(KeyFor(index_), 1);
}

// Also reached by a hint that was never triggered; the manager then leaves the arrow alone, as it
// belongs to another hint. The subscriptions stay until OnDisable, and the completed flag turns
// later reports away.
void HintPropertyHolder::OnComplete() {
    if (completed) return;
    OnHintComplete.Invoke();
    if (SFXManager* sfx = SFXManager::Instance.Get(); sfx && completeSFX)
        sfx->PlayClip(completeSFX);
    if (HintsManager* manager = HintsManager::Instance.Get()) manager->HideHint(this);
    if (index_ >= 0) engine::Store::SetInt(KeyFor(index_), 2);
    completed = true;
}

void HintPropertyHolder::OnDisable() {
    Unsubscribe(triggerSubscription, false);
    Unsubscribe(completeSubscription, true);
}

}  // namespace game

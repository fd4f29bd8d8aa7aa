/*
 * Turns chests, traders, quests completed by a trigger volume and the hat shop into delivery
 * points, words the goal for a chosen point, and carries that goal out. ReadEconomy fills the
 * snapshot, EconomyGoal maps a point's kind to a goal kind, and Claiming, Trading, Visiting and
 * BuyingHat are called again and again until they return true, which ends the goal. Between calls
 * their progress lives in the executor's ActionState (phase, tries, count), since one tap spans
 * two calls. When a button cannot be found or tapped in time, they call the method its click would
 * have called.
 */
#include "app/autoplay_economy.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "app/autoplay_executor.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_system.h"
#include "game/bonus/daily_bonus_area.h"
#include "game/common/custom_trigger.h"
#include "game/currency/virtual_currency_manager.h"
#include "game/hats/hat_data.h"
#include "game/hats/hat_scriptable.h"
#include "game/hats/hats_manager.h"
#include "game/inventory/inventory.h"
#include "game/quests/event_quest.h"
#include "game/quests/exchange_quest_npc.h"
#include "game/quests/quests_manager.h"
#include "game/rewards/gold_coins_chest.h"
#include "game/rewards/gold_coins_reward_manager.h"

namespace app {

namespace {

using engine::vec3;

// Frames a tap may miss or be covered by another popup before the bot does what the button does.
constexpr int kTapTries = 30;

// The collider's centre is in local space; the 1 as fourth component makes the matrix apply the
// object's translation too. An object without a collider gives its own position.
vec3 VolumeCentre(const engine::SceneObject& object) {
    if (auto* c = object.GetComponent<engine::Collider>())
        return vec3(object.transform.LocalToWorld() * glm::vec4(c->center, 1.0f));
    return object.transform.Position();
}

// A null trigger or one without a collider counts as closed. The trigger and its collider can be
// switched off separately, so both are checked.
bool Open(const game::CustomTrigger* t) {
    const engine::Collider* c = t ? t->GetCollider() : nullptr;
    return t && t->IsActiveAndEnabled() && t->sceneObject.ActiveInHierarchy() && c &&
           c->IsActiveAndEnabled();
}

// Rows hold a non-const reference while the readers see const components, hence the cast. The path
// is written only when asked for.
template <class Row>
void Name(Row& row, const engine::Component& c, bool paths) {
    row.ref = const_cast<engine::Component*>(&c);
    row.name.assign(c.sceneObject.name);
    if (paths) row.path = c.sceneObject.Path();
}

// Compares by identity, not by name. With no quests manager in the level, every quest counts as
// listed.
bool Listed(const game::Quest& q) {
    const game::QuestsManager* manager = game::QuestsManager::Instance.Get();
    return !manager || std::any_of(manager->Quests.begin(), manager->Quests.end(),
                                   [&](const auto& r) { return r.Get() == &q; });
}

// The cheapest hat not bought yet that the gold covers, or -1.
int AffordableHat(const game::HatsManager& hats) {
    const game::VirtualCurrencyManager* gold = game::VirtualCurrencyManager::Instance.Get();
    if (!gold) return -1;
    int best = -1, price = std::numeric_limits<int>::max();
    for (int i = 0; i < hats.GetHatsCount(); ++i) {
        const game::HatScriptable* hat = hats.hats[static_cast<size_t>(i)].hatScriptable;
        if (!hat || hats.StoredState(i) != game::HatsManager::kNotBought) continue;
        // With 100 gold and prices 80, 50, 50 and 120, the pick goes to 0 and then 1: the strict
        // comparison keeps the earlier of two equal prices, and 120 fails the gold test.
        if (hat->Price() <= gold->GetCurrentGoldAmount() && hat->Price() < price)
            best = i, price = hat->Price();
    }
    return best;
}

bool Visible(const engine::Ref<engine::UIElement>& e) {
    return e.Get() && e->IsVisible();
}

void ReadChests(const EconomyLists& lists, LevelSnapshot& s, bool paths) {
    const game::GoldCoinsRewardManager* rewards = game::GoldCoinsRewardManager::Instance.Get();
    for (const game::GoldCoinsChest* c : lists.chests) {
        DeliveryPoint& p = s.points.Add();
        Name(p, *c, paths);
        p.kind = PointKind::Chest;
        p.type = c->TypeName();
        p.complete = c->IsRewardTaken();
        // The chest the reward manager is busy with stays open even if it no longer says it is
        // claimable, so that Claiming can finish with its popup.
        p.open = !p.complete && (c->IsClaimable() || (rewards && rewards->GetCurChest() == c));
        const game::CustomTrigger* touch = c->chestTrigger.Get();
        p.volume = touch ? VolumeCentre(touch->sceneObject) : c->transform.Position();
    }
}

void ReadTraders(const EconomyLists& lists, LevelSnapshot& s, bool paths) {
    for (const game::ExchangeQuestNPC* t : lists.traders) {
        DeliveryPoint& p = s.points.Add();
        Name(p, *t, paths);
        p.kind = PointKind::Trade;
        p.type = t->TypeName();
        p.listed = Listed(*t);
        // A state above zero means done, the same test Trading uses to end its goal.
        p.complete = t->GetQuestState() > 0;
        const game::CustomTrigger* panel = t->exchangePanelTrigger.Get();
        // Needs every condition at once: a trader without a save id, or whose panel trigger is
        // missing or switched off, is not open.
        p.open = !p.complete && t->IsValid() && !t->GetSaveId().empty() &&
                 t->IsActiveAndEnabled() && Open(panel);
        p.volume = panel ? VolumeCentre(panel->sceneObject) : t->transform.Position();
        // A trade is all or nothing, so there is no partial progress: a price of 5 reads as 5 and
        // 0 before the trade, and as 5 and 5 after it.
        for (const game::ResourceElement& e : t->requiredResources)
            p.needs.push_back({e.GetResource(), e.GetAmount(), p.complete ? e.GetAmount() : 0});
        // The reward rows below carry the trader's own reference, name and path, so a reward leads
        // back to whoever hands it out.
        const vec3 where = p.volume;
        const engine::Ref<engine::Component> ref = p.ref;
        const std::string name = p.name, path = p.path;
        // What the trader hands out counts for the level, but is in play only through the trade:
        // the bot takes it by trading, never by walking up to it.
        for (const game::ResourceElement& e : t->rewardResources) {
            if (!e.GetResource() || e.GetAmount() <= 0) continue;
            Source& r = s.sources.Add();
            r.how = SourceKind::Object;
            r.ref = ref;
            r.name = name;
            r.path = path;
            r.kind = e.GetResource();
            r.level = 1;
            r.stock = e.GetAmount();
            // The stock keeps the full size of the reward while the amount tells what is left: a
            // reward of 3 is stock 3, amount 3 before the trade, and stock 3, amount 0, depleted
            // after it.
            r.amount = p.complete ? 0 : e.GetAmount();
            r.depleted = p.complete;
            r.point = where;
        }
    }
}

void ReadEvents(const EconomyLists& lists, LevelSnapshot& s, bool paths) {
    for (const game::EventQuest* q : lists.events) {
        // Only a quest a volume completes can be played: walk into that volume.
        const game::CustomTrigger* volume = nullptr;
        // Looks for a trigger whose enter event calls CompleteQuest on this very quest; a trigger
        // that completes another quest does not match. The first such trigger in list order is
        // taken.
        for (const game::CustomTrigger* t : lists.triggers) {
            for (const engine::PersistentCall& call : t->OnEnter.PersistentListeners())
                if (call.target.Get() == q && call.method && call.method->name == "CompleteQuest")
                    volume = t;
            if (volume) break;
        }
        // A quest that no volume completes gets no row at all, rather than a closed one.
        if (!volume) continue;
        DeliveryPoint& p = s.points.Add();
        Name(p, *q, paths);
        p.kind = PointKind::Event;
        p.type = q->TypeName();
        p.listed = Listed(*q);
        p.complete = q->GetQuestState() > 0;
        p.open = !p.complete && q->IsActiveAndEnabled() && Open(volume);
        p.volume = VolumeCentre(volume->sceneObject);
    }
}

void ReadHats(LevelSnapshot& s) {
    game::HatsManager* hats = game::HatsManager::Instance.Get();
    if (!hats) return;
    const game::GoldCoinsRewardManager* rewards = game::GoldCoinsRewardManager::Instance.Get();
    DeliveryPoint& p = s.points.Add();
    p.ref = hats;
    p.name.assign("Hat Shop");
    p.kind = PointKind::Hats;
    p.type = hats->TypeName();
    const bool popup = rewards && rewards->IsShowingPopup();
    const bool menu = Visible(hats->hatsMenuUIE);
    // A menu already on screen keeps the point open even when no hat is affordable any more, so
    // that BuyingHat can still close it after the last purchase. A gold popup shuts the point
    // meanwhile.
    p.open = !popup && (menu || (hats->IsHatsIntroduced() && Visible(hats->hatsButtonUIE) &&
                                 AffordableHat(*hats) >= 0));
    // The shop is a menu, not a place, so its spot is wherever the player stands.
    p.volume = s.player;
}

// The objects of a bonus area are there on bonus days only: nothing the level can count on.
void DropBonusAreas(const EconomyLists& lists, LevelSnapshot& s) {
    // Matches by identity and skips rows with an empty reference, which would otherwise equal an
    // empty entry of the area. It clears both the flags and the amounts, so the row stays but
    // offers nothing.
    for (const game::DailyBonusArea* area : lists.bonusAreas)
        for (const auto& resource : area->resources)
            for (Source& r : s.sources)
                if (r.ref.Get() && r.ref.Get() == resource.Get()) {
                    r.active = r.ripe = r.restocks = r.refilling = false;
                    r.stock = r.amount = 0;
                }
}

// ---------------------------------------------------------------------------------------------
// Taps, as a finger would: down on one frame, up on the next.

// The first active, interactable button below `root` whose click calls `method`.
engine::UIButton* ButtonCalling(engine::SceneObject& root, const char* method) {
    std::vector<engine::UIButton*> buttons;
    root.GetComponentsInChildren(buttons);
    for (engine::UIButton* b : buttons) {
        if (!b->IsActiveAndEnabled() || !b->IsInteractable() || !b->sceneObject.ActiveInHierarchy())
            continue;
        // Goes by the method's name alone, not by its target or the button's label, so callers
        // pass a root narrow enough to hold the button they mean.
        for (const engine::PersistentCall& call : b->OnClick.PersistentListeners())
            if (call.method && call.method->name == method) return b;
    }
    // Callers take null as the sign to call the method directly.
    return nullptr;
}

// The topmost graphic is often a child of the button, such as its label, so the search climbs from
// the hit to the root. Hitting nothing gives false.
bool Under(const engine::UIGraphic* hit, const engine::SceneObject& root) {
    for (const engine::SceneObject* o = hit ? &hit->sceneObject : nullptr; o; o = o->Parent())
        if (o == &root) return true;
    return false;
}

// Presses `button` (phase 0 to 1) or lets go of it (1 to 0). True when a tap has just ended.
bool Tap(AutoplayExecutor& x, engine::UIButton& button) {
    AutoplayExecutor::ActionState& tap = x.State();
    // Letting go comes before any check of the button, so a press is ended even if the button has
    // since moved or been covered. A clean tap runs: first call phase 0 to 1, returns false;
    // second call 1 to 0, returns true.
    if (tap.phase == 1) {
        x.Keys().PointerUp();
        tap.phase = 0;
        return true;
    }
    auto* rect = button.sceneObject.GetComponent<engine::RectTransform>();
    if (!rect || !engine::UISystem::Instance()) return false;
    const engine::vec2 at = rect->ScreenRect().Center();
    if (!rect->ContainsScreenPoint(at)) return false;
    // Counted before the cover check, so blocked attempts use up the limit too. A button covered
    // all along gets 31 attempts, as callers let tries 0 to 30 through, and then they act without
    // it.
    ++tap.tries;
    // Something above it (another popup) would take the tap: a finger would not press there.
    if (!Under(engine::UISystem::Instance()->RaycastGraphic(at), button.sceneObject)) return false;
    x.Keys().PointerDown(at);
    tap.phase = 1;
    return false;
}

}  // namespace

// DropBonusAreas goes last because it only strikes rows already in the snapshot, including those
// ReadTraders adds; the level's other sources must have been read before this call.
void ReadEconomy(const EconomyLists& lists, LevelSnapshot& s, bool paths) {
    ReadChests(lists, s, paths);
    ReadTraders(lists, s, paths);
    ReadEvents(lists, s, paths);
    ReadHats(s);
    DropBonusAreas(lists, s);
}

void EconomyGoal(const LevelSnapshot& s, const DeliveryPoint& t, Goal& g) {
    const std::string name = PointName(t.name);
    switch (t.kind) {
        case PointKind::Chest:
            g.kind = GoalKind::Claim;
            g.arrive = 0.5f;
            g.text = "claiming the gold of " + name;
            break;
        case PointKind::Trade:
            // Each resource must be held in full before setting off: with 5 missing and 3 held,
            // the goal becomes a wait on the spot, and the early return keeps it from being turned
            // into a trade.
            for (const Need& n : t.needs)
                if (n.Missing() > s.HeldOf(n.kind)) {
                    g.kind = GoalKind::Wait;
                    g.go = false;
                    g.text =
                        "waiting to hold the whole price of " + name + " (" + MissingText(t) + ")";
                    return;
                }
            g.kind = GoalKind::Trade;
            g.arrive = 0.5f;
            g.text = "trading with " + name + " (" + MissingText(t) + ")";
            break;
        case PointKind::Event:
            g.kind = GoalKind::Visit;
            g.arrive = 0.3f;
            g.text = "walking up to " + name + " for its quest";
            break;
        case PointKind::Hats:
            g.kind = GoalKind::BuyHat;
            g.spot = s.player;
            g.arrive = 1e6f;  // where it stands
            g.text = "buying a hat at the " + t.name;
            break;
        // Other kinds leave the goal as the caller passed it.
        default:
            break;
    }
}

// Works in two stages: walk until the reward manager names this chest as its current one, then
// deal with the popup. A goal object that is gone or already claimed ends the goal at once.
bool Claiming(AutoplayExecutor& x, BotMemory& memory, double now) {
    auto* chest = dynamic_cast<game::GoldCoinsChest*>(x.Current().what.Get());
    game::GoldCoinsRewardManager* rewards = game::GoldCoinsRewardManager::Instance.Get();
    if (!chest || !rewards || chest->IsRewardTaken()) return true;
    if (rewards->GetCurChest() != chest) {
        // Three seconds at the chest without it becoming current means it is not responding; it is
        // blocked for 20 seconds so that the next plan picks something else.
        if (x.Arrived() && now - x.ArrivedAt() > 3) {
            memory.Block(chest, now + 20);
            return true;
        }
        const bool replan = x.GiveUpUnreached(memory, 40, 30);
        x.Walk();
        return replan;
    }
    x.Release();
    engine::SceneObject* popup = rewards->canvasParent.Get();
    // With no popup canvas or no matching button this is null, and the direct claim below runs
    // after the same short wait.
    engine::UIButton* claim = popup ? ButtonCalling(*popup, "ClaimChestReward") : nullptr;
    // Let the popup grow in before the tap, as a player would.
    if (now - x.ArrivedAt() < 0.6) return false;
    if (claim && x.State().tries <= kTapTries) {
        // The click lands in this frame's UI pass; the next look sees the chest taken.
        if (Tap(x, *claim))
            Say("tapped Claim for the " + std::to_string(rewards->GetCurReward()) + " gold of " +
                PointName(chest->sceneObject.name));
        return false;
    }
    rewards->ClaimChestReward();
    Say("claimed " + PointName(chest->sceneObject.name) +
        " (its claim button could not be tapped)");
    return true;
}

// Success is not read from the tap but from the trader's state, checked at the top of the next
// call.
bool Trading(AutoplayExecutor& x, BotMemory& memory, double now) {
    auto* trader = dynamic_cast<game::ExchangeQuestNPC*>(x.Current().what.Get());
    if (!trader || trader->GetQuestState() > 0) return true;
    if (!x.Arrived()) {
        const bool replan = x.GiveUpUnreached(memory, 40, 30);
        x.Walk();
        return replan;
    }
    x.Release();
    // Checked again on arrival, since what the player holds may have changed since the goal was
    // planned.
    if (!trader->CanExchange()) return true;
    engine::UIButton* trade = ButtonCalling(trader->sceneObject, "Exchange");
    if (trade && x.State().tries <= kTapTries) {
        if (now - x.ArrivedAt() < 0.5) return false;
        if (Tap(x, *trade)) Say("tapped Trade at " + PointName(trader->sceneObject.name));
        return false;
    }
    trader->Exchange();
    Say("traded with " + PointName(trader->sceneObject.name) +
        " (its trade button could not be tapped)");
    return true;
}

// There is nothing to tap here: entering the volume completes the quest through the trigger's
// enter event, which shows as a state above zero on a later call.
bool Visiting(AutoplayExecutor& x, BotMemory& memory, double now) {
    auto* quest = dynamic_cast<game::EventQuest*>(x.Current().what.Get());
    if (!quest || quest->GetQuestState() > 0) return true;
    if (x.Arrived() && now - x.ArrivedAt() > 3) {
        memory.Block(quest, now + 30);
        return true;
    }
    // Walking goes on after arrival too, so the bot keeps heading into the volume during the three
    // seconds it is given.
    const bool replan = x.GiveUpUnreached(memory, 40, 30);
    x.Walk();
    return replan;
}

// Steps through opening the menu, choosing, buying and closing, one small action a call. The
// menu's visibility and the state's count together tell which step is due.
bool BuyingHat(AutoplayExecutor& x, BotMemory& memory, double now) {
    game::HatsManager* hats = game::HatsManager::Instance.Get();
    if (!hats) return true;
    x.Release();
    AutoplayExecutor::ActionState& state = x.State();
    engine::UIElement* menu = hats->hatsMenuUIE.Get();
    if (!menu) return true;
    // A tap in progress is let go first, whatever it was for.
    if (state.phase == 1) {
        // Done ahead of the timeout and animation returns, which would otherwise leave the pointer
        // down; it also means the Tap calls below only start presses.
        x.Keys().PointerUp();
        state.phase = 0;
        return false;
    }
    // The limit covers the whole visit, from opening to closing, not a single step.
    if (now - x.GoalStart() > 15) {
        // The menu will not play along: close it the way its button does and leave the hats be.
        if (menu->IsVisible()) menu->Hide();
        memory.Block(hats, now + 60);
        return true;
    }
    if (!menu->IsVisible()) {
        // A hidden menu has two meanings: with count 0 it has yet to be opened, with a higher
        // count the visit is over.
        if (state.count > 0) return true;  // bought and closed
        engine::UIButton* open =
            hats->hatsButtonUIE
                ? ButtonCalling(hats->hatsButtonUIE->sceneObject, "ShowHatsTutorial")
                : nullptr;
        if (open && state.tries <= kTapTries)
            Tap(x, *open);
        else
            hats->ShowHatsTutorial();
        return false;
    }
    if (menu->IsAnimating()) return false;
    // One hat a visit (the shop opens again while more can be bought): count is 0 before the
    // choice, 2 + the hat's position while buying it, 1 once done.
    if (state.count == 0) {
        const int pick = AffordableHat(*hats);
        // Hat 0 is stored as 2 and hat 3 as 5, and the purchase step takes the 2 off again. No
        // affordable hat (-1) gives 1, which goes straight to closing.
        state.count = pick >= 0 ? pick + 2 : 1;
        // Each step starts with fresh tries, so those spent opening the menu do not shorten the
        // purchase.
        state.tries = 0;
    }
    if (state.count >= 2) {
        game::HatData* card = hats->hats[static_cast<size_t>(state.count - 2)].hatUIData.Get();
        // Leaving the unpurchased state is the proof of purchase, whether the tap or the direct
        // call brought it about. A missing card also moves on to closing, without a message.
        if (!card || card->GetState() != game::HatState::UnPurchased) {
            if (card)
                Say("bought the " + card->GetHat()->HatName() + " for " +
                    std::to_string(card->GetPrice()) + " gold");
            state.count = 1;
            state.tries = 0;
            return false;
        }
        engine::SceneObject* buy = card->purchaseGO.Get();
        engine::UIButton* button = buy ? ButtonCalling(*buy, "PurchaseHat") : nullptr;
        if (button && state.tries <= kTapTries)
            Tap(x, *button);
        else
            card->PurchaseHat();
        return false;
    }
    // Bought, or nothing to buy: close the menu.
    engine::SceneObject* window = &menu->sceneObject;
    // Closing gets three times the usual tries before the menu is hidden directly. Once it is
    // hidden, the next call finds a count of 1 and ends the goal.
    if (engine::UIButton* close = ButtonCalling(*window, "Hide");
        close && state.tries <= kTapTries * 3)
        Tap(x, *close);
    else
        menu->Hide();
    return false;
}

}  // namespace app

/*
 * Runs a timed or endless scoring round over a list of targets. StartRound starts the countdown
 * routine, which opens the round and hands it to the clock and the spawner; hits arrive through
 * TargetHit, and EndRound closes the round and resets it. `countingDown` and `roundRunning`
 * together tell the phase and decide whether starts, hits and returning targets are accepted. The
 * spawner moves targets from `availableTargets` to `curVisibleTargets`, and TargetHidden moves
 * them back, so a target has to report when it has gone down to be picked again that round.
 */
#include "game/minigames/cannon_targets_manager.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/particle_system.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_text.h"
#include "game/minigames/cannon_target.h"
#include "game/minigames/minigame_fx.h"

namespace game {

void CannonTargetsManager::Describe(engine::TypeBuilder<CannonTargetsManager>& type) {
    type.Field("targets", &CannonTargetsManager::targets)
        .Field("curScoreText", &CannonTargetsManager::curScoreText)
        .Field("timerText", &CannonTargetsManager::timerText)
        .Field("roundStartCountDownText", &CannonTargetsManager::roundStartCountDownText)
        .Field("textUIE", &CannonTargetsManager::textUIE)
        .Field("roundStartCountDownUIE", &CannonTargetsManager::roundStartCountDownUIE)
        .Field("roundStartTimer", &CannonTargetsManager::roundStartTimer)
        .Field("maxVisibleTargetsCount", &CannonTargetsManager::maxVisibleTargetsCount)
        .Field("perShowMaxTargetsCount", &CannonTargetsManager::perShowMaxTargetsCount)
        .Field("targetScore", &CannonTargetsManager::targetScore)
        .Field("targetVisibleDuration", &CannonTargetsManager::targetVisibleDuration)
        .Field("showingTargetChance", &CannonTargetsManager::showingTargetChance)
        .Field("delayBeforeTryingToShowNewTarget", &CannonTargetsManager::delayBeforeTryingToShowNewTarget)
        .Field("autoShowNextTarget", &CannonTargetsManager::autoShowNextTarget)
        .Field("roundDuration", &CannonTargetsManager::roundDuration)
        .Field("infiniteRound", &CannonTargetsManager::infiniteRound)
        .Field("durationBeforeHidingScore", &CannonTargetsManager::durationBeforeHidingScore)
        .Field("winSFX", &CannonTargetsManager::winSFX)
        .Field("loseSFX", &CannonTargetsManager::loseSFX)
        .Field("winVFX", &CannonTargetsManager::winVFX)
        .Field("logMiniGameEvents", &CannonTargetsManager::logMiniGameEvents)
        .Event("onRoundCountDownStart", &CannonTargetsManager::onRoundCountDownStart)
        .Event("onRoundStart", &CannonTargetsManager::onRoundStart)
        .Event("onRoundWon", &CannonTargetsManager::onRoundWon)
        .Event("onRoundLost", &CannonTargetsManager::onRoundLost)
        .Method("StartRound", &CannonTargetsManager::StartRound);
}

namespace {

void SetText(const engine::Ref<engine::UIText>& label, const std::string& text) {
    if (engine::UIText* t = label.Get()) t->SetText(text);
}

template <class List>
void EraseTarget(List& list, const CannonTarget* target) {
    // Dead references go too, so the list sheds destroyed targets on the way.
    std::erase_if(list, [target](const engine::Ref<CannonTarget>& r) { return r.Get() == target || !r.Get(); });
}

}  // namespace

void CannonTargetsManager::OnCreate() {
    curVisibleTargets.clear();
    // Binding happens at creation, so the targets are listening to onRoundStart before a round
    // opens.
    for (const auto& t : targets)
        if (CannonTarget* target = t.Get()) target->InitializeTarget(this);
}

void CannonTargetsManager::OnStart() {
    // This only warns; the round can still be started and played.
    const std::string reason = UnwinnableReason();
    if (!reason.empty())
        engine::Log::Warning("CannonTargetsManager on " + sceneObject.Path() + " " + reason +
                             ": its round can never be won.");
}

// Gives the highest score the targets allow, or -1 for no limit. Without the spawner only
// permanent targets visible at the start count, once each, as nothing here shows them again within
// a round: scores of 5, 1 and -2 give 6.
int CannonTargetsManager::MaxReachableScore() const {
    bool any = false;
    int permanent = 0;
    for (const auto& r : targets) {
        const CannonTarget* t = r.Get();
        if (!t) continue;
        if (t->score > 0) any = true;
        if (t->visibleAtStart && t->permenantOnVisible) permanent += std::max(t->score, 0);
    }
    // Shown by the spawner, a target comes back up after every hit.
    if (autoShowNextTarget && any) return -1;
    return permanent;
}

// Builds the middle of OnStart's warning. With a reachable 6 and a targetScore of 10 it reads
// "asks for 10 points but its targets can score at most 6"; a -1 skips the comparison.
std::string CannonTargetsManager::UnwinnableReason() const {
    const bool none = std::none_of(targets.begin(), targets.end(), [](const auto& r) { return r.Get() != nullptr; });
    if (none) return "has no targets";
    const int most = MaxReachableScore();
    if (most >= 0 && targetScore > most)
        return "asks for " + std::to_string(targetScore) + " points but its targets can score at most " +
               std::to_string(most);
    return {};
}

void CannonTargetsManager::StartRound() {
    // Both flags are needed, because the countdown spans several waits before `roundRunning` is
    // set.
    if (countingDown || roundRunning) return;
    StopRoutine(starting);
    starting = StartRoutine(StartingRound());
}

void CannonTargetsManager::ShowScore() {
    SetText(curScoreText, std::to_string(curScore) + "/" + std::to_string(targetScore));
}

engine::Routine CannonTargetsManager::StartingRound() {
    countingDown = true;
    // A panel still waiting to hide from the last round stays for this one.
    StopRoutine(hidingScore);
    curScore = 0;
    SetText(timerText, std::to_string(roundDuration));
    ShowScore();
    availableTargets.clear();
    // Refilled from the full list each round, since ResetRound emptied it.
    for (const auto& t : targets)
        if (t.Get()) availableTargets.push_back(t);
    if (roundStartTimer) {
        int counter = 3;
        SetText(roundStartCountDownText, std::to_string(counter));
        SetPanelVisible(roundStartCountDownUIE, true);
        onRoundCountDownStart.Invoke();
        for (int i = 0; i < 3; ++i) {
            co_await engine::Wait(1);
            --counter;
            SetText(roundStartCountDownText, std::to_string(counter));
        }
        SetPanelVisible(roundStartCountDownUIE, false);
    } else {
        onRoundCountDownStart.Invoke();
    }
    co_await engine::Wait(0.5f);
    // No wait lies between these two flags, so StartRound finds no gap to slip into. Both are set
    // before onRoundStart, so hits on targets shown by that event already score.
    countingDown = false;
    roundRunning = true;
    SetPanelVisible(textUIE, true);
    if (logMiniGameEvents) engine::Log::Info("Cannon round of " + sceneObject.Path() + " started.");
    // An endless round has no clock, so here only reaching targetScore ends it. In a timed round
    // CountingTime starts the spawner.
    if (infiniteRound) {
        RestartSpawner();
    } else {
        StopRoutine(timer);
        timer = StartRoutine(CountingTime());
    }
    onRoundStart.Invoke();
}

void CannonTargetsManager::RestartSpawner() {
    StopRoutine(spawner);
    spawner = StartRoutine(SpawningTargets());
}

engine::Routine CannonTargetsManager::CountingTime() {
    RestartSpawner();
    int t = roundDuration;
    for (;;) {
        // Zero gets its own second: a roundDuration of 30 shows 30 down to 0 and is lost about 31
        // s in.
        if (t < 0) {
            EndRound(Outcome::Lost);
            co_return;
        }
        SetText(timerText, std::to_string(t));
        co_await engine::Wait(1);
        --t;
    }
}

engine::Routine CannonTargetsManager::SpawningTargets() {
    if (!autoShowNextTarget) co_return;
    const double start = engine::Time::Now();
    while (infiniteRound || engine::Time::Now() - start < roundDuration) {
        std::erase_if(curVisibleTargets, [](const auto& r) { return !r.Get(); });
        std::erase_if(availableTargets, [](const auto& r) { return !r.Get(); });
        if (static_cast<int>(curVisibleTargets.size()) >= maxVisibleTargetsCount || availableTargets.empty()) {
            // Without this wait the loop would spin inside one frame, and no target could go down
            // to make room.
            co_await engine::NextFrame();
            continue;
        }
        co_await engine::Wait(delayBeforeTryingToShowNewTarget);
        if (engine::Random::Value() <= showingTargetChance) {
            const int k = engine::Random::Range(1, perShowMaxTargetsCount);
            // Counted after the delay, when the list may have changed. A draw of 4 with 2 targets
            // available shows 2, and a draw below 1 still shows one.
            const int n = std::min(std::max(k, 1), static_cast<int>(availableTargets.size()));
            for (int i = 0; i < n && !availableTargets.empty(); ++i) {
                const int pick = engine::Random::Range(0, static_cast<int>(availableTargets.size()));
                engine::Ref<CannonTarget> chosen = availableTargets[static_cast<size_t>(pick)];
                // Taken out before the next pick, so one batch can't draw the same entry twice. It
                // is listed as visible before ShowTarget, so a hide reported from inside that call
                // finds it.
                availableTargets.erase(availableTargets.begin() + pick);
                curVisibleTargets.push_back(chosen);
                if (CannonTarget* target = chosen.Get())
                    target->ShowTarget(engine::Random::Range(targetVisibleDuration.x, targetVisibleDuration.y));
            }
        }
        co_await engine::NextFrame();
    }
}

void CannonTargetsManager::TargetHit(int hitScore) {
    // Only a running round keeps score.
    if (!roundRunning) return;
    // Negative scores add nothing and the sum stops at the goal: at 9 of 10, a hit worth 3 gives
    // 10.
    curScore = std::min(curScore + std::max(hitScore, 0), targetScore);
    // Drawn before EndRound, which zeroes curScore without redrawing, so the final score stays
    // readable until the panel hides.
    ShowScore();
    if (curScore >= targetScore) EndRound(Outcome::Won);
}

void CannonTargetsManager::TargetHidden(CannonTarget* target) {
    if (!target) return;
    EraseTarget(curVisibleTargets, target);
    // Back for the rest of a running round; once each, however often it was hidden.
    if (!roundRunning && !countingDown) return;
    const bool listed = std::any_of(targets.begin(), targets.end(), [target](const auto& r) { return r.Get() == target; });
    // Targets wait in this list from the start of the countdown, so this check prevents a
    // duplicate entry, which would raise the target's chance of being picked.
    const bool waiting = std::any_of(availableTargets.begin(), availableTargets.end(),
                                     [target](const auto& r) { return r.Get() == target; });
    if (listed && !waiting) availableTargets.emplace_back(target);
}

void CannonTargetsManager::EndRound(Outcome outcome) {
    // Both routines stop before an event is raised, so a won round can't also run out of time.
    // Clearing `roundRunning` next makes hits caused by listeners count for nothing.
    StopRoutine(timer);
    StopRoutine(spawner);
    roundRunning = false;
    if (logMiniGameEvents)
        engine::Log::Info("Cannon round of " + sceneObject.Path() + (outcome == Outcome::Won ? " won." : " lost."));
    if (outcome == Outcome::Won) {
        ++roundsWon;
        PlaySound(winSFX);
        PlayEffect(winVFX);
        onRoundWon.Invoke();
    } else {
        PlaySound(loseSFX);
        onRoundLost.Invoke();
    }
    ResetRound();
}

void CannonTargetsManager::ResetRound() {
    // Every target still up goes down, the spawner's and any the level showed itself.
    std::vector<engine::Ref<CannonTarget>> up = curVisibleTargets;
    for (const auto& r : targets) {
        CannonTarget* t = r.Get();
        if (!t || !t->CanBeHit()) continue;
        if (std::none_of(up.begin(), up.end(), [t](const auto& u) { return u.Get() == t; })) up.push_back(r);
    }
    // Walks a copy, because TargetHidden erases from curVisibleTargets and may be called as a
    // target hides.
    for (const auto& r : up)
        if (CannonTarget* t = r.Get()) t->HideTarget();
    curVisibleTargets.clear();
    availableTargets.clear();
    curScore = 0;
    StopRoutine(hidingScore);
    hidingScore = StartRoutine(HidingScore());
}

engine::Routine CannonTargetsManager::HidingScore() {
    co_await engine::Wait(durationBeforeHidingScore);
    SetPanelVisible(textUIE, false);
}

}  // namespace game

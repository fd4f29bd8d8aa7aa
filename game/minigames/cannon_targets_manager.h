#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/audio/sfx_clip.h"

namespace engine {
class ParticleSystem;
class UIElement;
class UIText;
}  // namespace engine

namespace game {

class CannonTarget;

// One timed round of target shooting: a 3-2-1 countdown, then targets pop up a few at a time,
// each hit adds its score against the goal, and reaching the goal before the time runs out
// wins. The level starts it (StartRound, usually from a cannon taking the player) and listens
// to onRoundWon and onRoundLost.
class CannonTargetsManager : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<CannonTargetsManager>& type);

    std::vector<engine::Ref<CannonTarget>> targets;            // designer-set
    engine::Ref<engine::UIText> curScoreText;                  // designer-set: "score/goal"
    engine::Ref<engine::UIText> timerText;                     // designer-set: seconds left
    engine::Ref<engine::UIText> roundStartCountDownText;       // designer-set
    engine::Ref<engine::UIElement> textUIE;                    // designer-set: score and timer
    engine::Ref<engine::UIElement> roundStartCountDownUIE;     // designer-set
    bool roundStartTimer = true;                               // designer-set: 3-2-1 first
    int maxVisibleTargetsCount = 2;                            // designer-set
    int perShowMaxTargetsCount = 2;                            // designer-set: exclusive bound
    int targetScore = 10;                                      // designer-set: the goal
    engine::vec2 targetVisibleDuration{2, 4};                  // designer-set: (min, max) s
    float showingTargetChance = 1;                             // designer-set: 0..1
    float delayBeforeTryingToShowNewTarget = 0.5f;             // designer-set, seconds
    bool autoShowNextTarget = false;                           // designer-set
    int roundDuration = 30;                                    // designer-set, seconds
    bool infiniteRound = false;                                // designer-set
    float durationBeforeHidingScore = 2;                       // designer-set, seconds
    const SFXClip* winSFX = nullptr;                           // designer-set
    const SFXClip* loseSFX = nullptr;                          // designer-set
    engine::Ref<engine::ParticleSystem> winVFX;                // designer-set, may be empty
    engine::Event<> onRoundCountDownStart;
    engine::Event<> onRoundStart;
    engine::Event<> onRoundWon;
    engine::Event<> onRoundLost;
    bool logMiniGameEvents = false;                            // designer-set

    // Counts down and runs a round; a call while one is counting down or running is ignored.
    void StartRound();
    // From the targets.
    void TargetHit(int hitScore);
    void TargetHidden(CannonTarget* target);

    bool IsCountingDown() const { return countingDown; }
    bool IsRoundRunning() const { return roundRunning; }
    int CurScore() const { return curScore; }
    int RoundsWon() const { return roundsWon; }
    const std::vector<engine::Ref<CannonTarget>>& VisibleTargets() const { return curVisibleTargets; }
    // The most a round can score: -1 when targets come back up again and again.
    int MaxReachableScore() const;
    // Why no round can be won, or empty.
    std::string UnwinnableReason() const;

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    enum class Outcome { Won, Lost };
    engine::Routine StartingRound();
    engine::Routine CountingTime();
    engine::Routine SpawningTargets();
    engine::Routine HidingScore();
    void RestartSpawner();
    void EndRound(Outcome outcome);
    void ResetRound();
    void ShowScore();

    std::vector<engine::Ref<CannonTarget>> curVisibleTargets;
    std::vector<engine::Ref<CannonTarget>> availableTargets;
    int curScore = 0;
    int roundsWon = 0;
    bool countingDown = false;
    bool roundRunning = false;
    engine::RoutineHandle starting;
    engine::RoutineHandle timer;
    engine::RoutineHandle spawner;
    engine::RoutineHandle hidingScore;
};

}  // namespace game

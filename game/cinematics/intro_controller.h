#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class AudioSource;
class TimelinePlayer;
}  // namespace engine

namespace game {

class Attractable;

// The cinematic intro before the tutorial. Its timeline calls the key moments by name (the
// apples shaking, the branch pulled, an apple flying off, the music fading, the hand-over to
// the tutorial); a tap or a skip key hands over at once. The intro counts as watched only once
// it has handed over, so quitting before that shows it again at the next start.
class CinematicIntroController : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<CinematicIntroController>& type);

    engine::Ref<engine::SceneObject> mainAppleTransform;          // designer-set
    std::vector<engine::Ref<engine::SceneObject>> shakingApples;  // designer-set
    float shakePower = 0.05f;                                     // designer-set, local units
    float durationToTargetPoint = 1;                              // designer-set, seconds
    engine::Ref<engine::SceneObject> targetPoint;                 // designer-set
    bool disableOnReachPosition = true;                           // designer-set
    bool moveOnAttractionEnd = true;                              // designer-set
    engine::Ref<Attractable> attractor;                           // designer-set: the branch
    engine::Ref<engine::SceneObject> attractionSource;            // designer-set
    float angleLerpSpeed = 4;                                     // designer-set
    float minDistance = 0.2f;                                     // designer-set
    engine::Ref<engine::AudioSource> musicSource;                 // designer-set
    float musicFadeOutDuration = 2;                               // designer-set, seconds
    // Designer-set: the timeline stopped on a skip, and what skips.
    engine::Ref<engine::TimelinePlayer> timeline;
    bool skippable = true;
    std::vector<std::string> skipKeys{"space", "return"};

    void Shake();
    void StopShaking();
    void Attract();
    void StopAttraction();
    void FadeOutMusic();
    void FinishCinematic();
    // Ends the intro where it stands and hands over to the tutorial.
    void Skip();

    bool IsShaking() const { return shakingApple; }
    bool IsFinished() const { return finished; }

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnDisable() override;

private:
    engine::Routine Vibrating();
    engine::Routine MovingToTargetPoint();
    engine::Routine FadingOutMusic();
    engine::Routine HandingOver();
    void ResetApples();
    bool SkipAsked() const;

    std::vector<engine::vec3> applesInitialPosition;
    engine::vec3 mainAppleInitialPosition{0};
    bool recorded = false;
    bool shakingApple = false;
    bool finished = false;
    float musicInitialVolume = 1;
    bool musicVolumeTaken = false;
    engine::RoutineHandle vibrating;
    engine::RoutineHandle flying;
    engine::RoutineHandle fading;
};

}  // namespace game

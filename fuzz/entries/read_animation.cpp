/*
 * Writes the input as a data asset, loads it through the asset database and exercises whichever
 * kind of animation object comes back. A controller is played as it is, while a clip is first
 * checked and sampled and then wrapped in a one-state controller, so both paths end in Play. Play
 * builds a small world around an animator and steps it through uneven frames while changing the
 * parameters the controller declares. The shared database has its root swapped for the overlay
 * during the run and put back at the end.
 */
#include <cmath>
#include <memory>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/assets/asset_database.h"
#include "engine/core/world.h"
#include "fuzz/entries/fuzz_entries.h"

namespace fuzzing {

namespace {

// Frames of the lengths a phone gives, a long stall among them.
constexpr float kFrameTimes[] = {1.0f / 60, 1.0f / 30, 0.25f, 1.0f / 60, 2.0f, 1.0f / 120};

void Play(engine::AnimatorController& controller) {
    engine::World world;
    engine::SceneObject& root = world.CreateObject("Animated", nullptr, false);
    // Tracks name children by path; give the common ones something to move.
    world.CreateObject("Body", &root, false);
    world.CreateObject("Arm", &world.CreateObject("Rig", &root, false), false);
    auto* animator = root.AddComponent<engine::Animator>();
    animator->controller = &controller;
    // The animator gets its controller before activation, so it is already set when the world
    // brings the object up.
    world.Activate({&root});
    int step = 0;
    for (float dt : kFrameTimes) {
        for (const engine::AnimatorParameter& p : controller.parameters) {
            switch (p.type) {
                // The values cycle with the step: floats go 0, 1, 2, ints -1, 0, 1, and bools are
                // true on even steps, so a condition can be both met and missed within one run.
                case engine::AnimatorParameterType::Float: animator->SetFloat(p.name, static_cast<float>(step % 3)); break;
                case engine::AnimatorParameterType::Int: animator->SetInt(p.name, step % 3 - 1); break;
                case engine::AnimatorParameterType::Bool: animator->SetBool(p.name, step % 2 == 0); break;
                case engine::AnimatorParameterType::Trigger: animator->SetTrigger(p.name); break;
            }
        }
        // Jumps to the last state just before the 2-second frame, whatever transitions were taken
        // so far. The empty check matters because back() on an empty list is undefined.
        if (step == 3 && !controller.states.empty())
            animator->Play(controller.states.back().name, 0, 0.5f);
        world.Frame(dt);
        (void)animator->NormalizedTime();
        ++step;
    }
}

}  // namespace

void ReadAnimation(Bytes input) {
    engine::AssetDatabase& assets = engine::AssetDatabase::Instance();
    const std::filesystem::path previousRoot = assets.Root();
    assets.SetRoot(AssetsOverlay());
    WriteFile(AssetsOverlay() / "fuzz" / "anim.json", input);
    engine::DataAsset* asset = assets.LoadAsset("fuzz/anim.json", nullptr);
    if (auto* controller = dynamic_cast<engine::AnimatorController*>(asset)) {
        Play(*controller);
    } else if (auto* clip = dynamic_cast<engine::AnimationClip*>(asset)) {
        // The negated comparison also catches NaN, which fails every ordering test; infinity
        // passes it and is left to isfinite.
        if (!(clip->length >= 0) || !std::isfinite(clip->length)) Violated("a clip's length is a time");
        // Sample times fall before the start, at both ends, in the middle and past the end, so
        // evaluation outside the keyed range is covered too.
        for (const engine::ClipTrack& track : clip->tracks)
            for (float t : {-1.0f, 0.0f, clip->length * 0.5f, clip->length, clip->length + 1})
                (void)track.Evaluate(t);
        // A clip plays from a controller of one state.
        engine::AnimatorController single;
        engine::AnimatorState state;
        state.name = "Clip";
        state.clip = clip;
        single.states.push_back(state);
        // This controller is built in code rather than loaded from a file, so OnLoaded is called
        // by hand, once the state is in place.
        single.OnLoaded();
        Play(single);
    }
    assets.SetRoot(previousRoot);
}

}  // namespace fuzzing

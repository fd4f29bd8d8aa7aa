/*
 * Picks the live virtual camera of a world each frame and moves the game camera's transform to it.
 * CameraBrainSystem updates the registered cameras, sums the running impulses, then hands each
 * brain the best camera and the summed shake. The brain turns a change of camera into a blend,
 * keeps the result without shake in one state and writes a shaken copy to its transform, so shake
 * does not feed into later blends. Cameras and brains may leave the lists while a frame is being
 * driven, so removal has to respect the running loops.
 */
#include "engine/vcam/camera_brain.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/reflect/type_registry.h"

namespace engine {

namespace {

bool KnownStyle(int style) { return style >= 0 && style <= static_cast<int>(BlendStyle::Linear); }

}  // namespace

// The curves meet at 1 when t is 1 but differ on the way: at t = 0.5 EaseInOut gives 0.5, EaseIn
// 0.375, EaseOut 0.625, HardIn 0.125 and HardOut 0.875.
float BlendWeight(BlendStyle style, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (style) {
        case BlendStyle::Cut: return 1.0f;
        case BlendStyle::EaseInOut: return t * t * (3.0f - 2.0f * t);
        // Starts at rest, ends at the linear speed.
        case BlendStyle::EaseIn: return t * t * (2.0f - t);
        // EaseIn mirrored: one minus its weight at 1 - t, so it starts at the linear speed and
        // ends at rest.
        case BlendStyle::EaseOut: {
            const float u = 1.0f - t;
            return 1.0f - u * u * (2.0f - u);
        }
        case BlendStyle::HardIn: return t * t * t;
        case BlendStyle::HardOut: {
            const float u = 1.0f - t;
            return 1.0f - u * u * u;
        }
        case BlendStyle::Linear: return t;
    }
    // Reached only by a value outside the enum, which then blends linearly.
    return t;
}

void BlendDefinition::Describe(TypeBuilder<BlendDefinition>& type) {
    type.Field("style", &BlendDefinition::style).Field("time", &BlendDefinition::time);
}

// ---------------------------------------------------------------------------------------------
// CameraBrain

void CameraBrain::Describe(TypeBuilder<CameraBrain>& type) {
    RegisterEnum<BlendStyle>({{"Cut", BlendStyle::Cut},
                              {"EaseInOut", BlendStyle::EaseInOut},
                              {"EaseIn", BlendStyle::EaseIn},
                              {"EaseOut", BlendStyle::EaseOut},
                              {"HardIn", BlendStyle::HardIn},
                              {"HardOut", BlendStyle::HardOut},
                              {"Linear", BlendStyle::Linear}});
    type.Field("defaultBlend", &CameraBrain::defaultBlend)
        .Field("impulseGain", &CameraBrain::impulseGain)
        .Event("OnCameraActivated", &CameraBrain::OnCameraActivated)
        .Method("SetDefaultBlendStyle", &CameraBrain::SetDefaultBlendStyle)
        .Method("SetDefaultBlendTime", &CameraBrain::SetDefaultBlendTime);
}

void CameraBrain::SetDefaultBlendStyle(int style) {
    // The range is checked before the cast because callers pass a plain integer: 0 to 6 is
    // accepted, while -1 or 7 logs and changes nothing.
    if (!KnownStyle(style)) {
        Log::Warning("Camera brain '" + sceneObject.Path() + "' has no blend style " +
                     std::to_string(style) + "; keeping the current one.");
        return;
    }
    defaultBlend.style = static_cast<BlendStyle>(style);
}

void CameraBrain::SetDefaultBlendTime(float seconds) {
    // Negative, infinite and NaN times are refused. Zero is accepted, and StartBlend then treats
    // it as a cut.
    if (!(seconds >= 0.0f) || !std::isfinite(seconds)) {
        Log::Warning("Camera brain '" + sceneObject.Path() + "' cannot blend over " +
                     std::to_string(seconds) + " s; keeping " + std::to_string(defaultBlend.time) + " s.");
        return;
    }
    defaultBlend.time = seconds;
}

void CameraBrain::OnEnable() { CameraBrainSystem::For(GetWorld()).AddBrain(this); }

void CameraBrain::OnDisable() { CameraBrainSystem::For(GetWorld()).RemoveBrain(this); }

void CameraBrain::StartBlend(VirtualCamera* previous) {
    BlendDefinition blend = defaultBlend;
    // The definition is a public, reflected field and can be changed without the checking setters,
    // so it is validated again here. Only the local copy is altered, and the warning is given once
    // per brain.
    if (!KnownStyle(static_cast<int>(blend.style)) || !(blend.time >= 0.0f) || !std::isfinite(blend.time)) {
        if (!warnedBlend) {
            warnedBlend = true;
            Log::Warning("Camera brain '" + sceneObject.Path() +
                         "' has an unusable default blend; cutting instead.");
        }
        blend.style = BlendStyle::Cut;
    }
    // Without an earlier pose there is nothing on screen to blend from, so the first camera is
    // shown at once.
    if (!hasPose || blend.style == BlendStyle::Cut || blend.time <= 0.0f) {
        blending = false;
        blendFromCamera.Reset();
        return;
    }
    // From what is on screen now. When no blend runs that is the previous camera, which keeps
    // moving while it fades out; in the middle of a blend it is the blended pose, held still.
    const bool fromLiveCamera = !blending && previous && previous->IsActiveAndEnabled() &&
                                !previous->IsDestroyed();
    blendFromCamera = fromLiveCamera ? previous : nullptr;
    // Uses the pose without shake; otherwise the current shake would be baked into the start of
    // the blend and added again on top. While a live previous camera is followed, Drive overwrites
    // this value, and if that camera drops out the last one stays as a fixed start.
    blendFrom = unshaken;
    blendStyle = blend.style;
    blendTime = blend.time;
    blendElapsed = 0.0;
    blending = true;
}

void CameraBrain::Drive(float dt, VirtualCamera* best, const ImpulseSignal& shake) {
    VirtualCamera* current = active.Get();
    if (best != current) {
        active = best;
        if (best) {
            best->UpdateState(dt);
            StartBlend(current);
        } else {
            blending = false;  // nothing to show: hold the last pose
        }
        OnCameraActivated.Invoke(best, current);
        // A listener may have disabled or destroyed the new camera; show it this frame anyway.
    }
    VirtualCamera* target = active.Get();
    if (target) {
        target->UpdateState(dt);
        if (blending) {
            blendElapsed += dt;
            // Once the outgoing camera is gone or disabled, its last recorded state remains the
            // start, so the blend finishes without a jump.
            if (VirtualCamera* from = blendFromCamera.Get(); from && from->IsActiveAndEnabled()) {
                from->UpdateState(dt);
                blendFrom = from->State();
            }
            // A tiny tolerance keeps frame times that add up to the blend time from leaving a
            // last sliver of blend to rounding.
            const float t = blendTime > 0.0f ? static_cast<float>(blendElapsed / blendTime) : 1.0f;
            if (blendElapsed + 1e-6 >= blendTime) {
                blending = false;
                blendFromCamera.Reset();
                unshaken = target->State();
            } else {
                // With EaseInOut over 2 s and 0.5 s elapsed, t is 0.25 and the weight is 0.0625 *
                // 2.5 = 0.15625, about 16% of the way to the target.
                unshaken = CameraState::Lerp(blendFrom, target->State(), BlendWeight(blendStyle, t));
            }
        } else {
            unshaken = target->State();
        }
        hasPose = true;
    }
    // Until a first camera has been shown, the transform keeps the placement it already has.
    if (!hasPose) return;
    // Starts afresh from the unshaken pose each frame, so offsets do not pile up. A pose held with
    // no live camera still receives shake.
    shown = unshaken;
    // A gain that is not finite would put NaN or infinity into the transform, so it counts as no
    // shake.
    const float gain = std::isfinite(impulseGain) ? impulseGain : 0.0f;
    shown.position += shake.offset * gain;
    if (shake.rollDegrees != 0.0f && gain != 0.0f)
        shown.rotation = shown.rotation * AngleAxis(shake.rollDegrees * gain, axis::Forward);
    transform.SetPositionAndRotation(shown.position, shown.rotation);
}

// ---------------------------------------------------------------------------------------------
// CameraBrainSystem

namespace {
// Systems are never freed: a world keeps a plain pointer to its systems and has no way to hand
// one back when it is destroyed, and a world torn down during exit still reaches its system.
std::vector<std::unique_ptr<CameraBrainSystem>>& AllSystems() {
    // Only the pointer is static, so no destructor runs for the list at exit.
    static auto* all = new std::vector<std::unique_ptr<CameraBrainSystem>>();
    return *all;
}
}  // namespace

CameraBrainSystem& CameraBrainSystem::For(World& world) {
    // The world itself is asked which system it holds, so no map keyed by world address is needed,
    // which a later world at a reused address could match wrongly.
    for (const auto& system : AllSystems())
        if (world.HasSystem(system.get())) return *system;
    auto& all = AllSystems();
    all.push_back(std::make_unique<CameraBrainSystem>());
    // The world keeps this address. It stays valid when the list grows, because growth moves the
    // owning pointers and not the systems they own.
    CameraBrainSystem& system = *all.back();
    system.cameras.reserve(16);
    system.brains.reserve(2);
    system.impulses.reserve(16);
    world.AddSystem(&system);
    return system;
}

template <class T>
void CameraBrainSystem::RemoveFrom(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    // While driving, the loops run by index: leave a hole and close it afterwards.
    if (driving) *it = nullptr;
    else list.erase(it);
}

void CameraBrainSystem::AddCamera(VirtualCamera* camera) {
    // Adding a camera twice keeps one entry, so a single removal is enough to drop it.
    if (std::find(cameras.begin(), cameras.end(), camera) == cameras.end()) cameras.push_back(camera);
}

void CameraBrainSystem::RemoveCamera(VirtualCamera* camera) { RemoveFrom(cameras, camera); }

void CameraBrainSystem::AddBrain(CameraBrain* brain) {
    if (std::find(brains.begin(), brains.end(), brain) == brains.end()) brains.push_back(brain);
}

void CameraBrainSystem::RemoveBrain(CameraBrain* brain) { RemoveFrom(brains, brain); }

void CameraBrainSystem::AddImpulse(const CameraImpulse& impulse) { impulses.push_back(impulse); }

VirtualCamera* CameraBrainSystem::BestCamera() const {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* c : cameras) {
        // Null entries are expected here, since this runs while removals are leaving holes.
        if (!c || c->IsDestroyed() || !c->IsActiveAndEnabled()) continue;
        if (!best || c->Priority() > best->Priority() ||
            (c->Priority() == best->Priority() && c->ActivationOrder() > best->ActivationOrder()))
            best = c;
    }
    return best;
}

void CameraBrainSystem::AfterLateUpdate(float dt) {
    driving = true;
    // Indexing and rereading the size let an update add a camera: the vector may reallocate, and
    // the newcomer is still visited this frame.
    for (size_t i = 0; i < cameras.size(); ++i)
        if (VirtualCamera* c = cameras[i]; c && !c->IsDestroyed()) c->UpdateState(dt);

    const double now = Time::Now();
    // Finished impulses are dropped before the sum. The sum is built once for the world, and each
    // brain then applies its own gain to it.
    std::erase_if(impulses, [now](const CameraImpulse& i) { return i.IsOver(now); });
    ImpulseSignal shake;
    for (const CameraImpulse& impulse : impulses) {
        const ImpulseSignal s = impulse.Evaluate(now);
        shake.offset += s.offset;
        shake.rollDegrees += s.rollDegrees;
    }

    for (size_t i = 0; i < brains.size(); ++i) {
        CameraBrain* brain = brains[i];
        if (!brain || brain->IsDestroyed()) continue;
        // The best camera is looked up anew for each brain, because a listener called by an
        // earlier brain may have enabled or disabled cameras.
        brain->Drive(dt, BestCamera(), shake);
    }
    // The holes can be closed only now that no index loop is running; erasing earlier would shift
    // entries and make a loop skip one.
    driving = false;
    std::erase(cameras, nullptr);
    std::erase(brains, nullptr);
}

}  // namespace engine

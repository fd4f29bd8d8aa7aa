/*
 * Replays queued device events once a frame into held, down and up flags, then moves the axes from
 * the keys that end up held. BeginFrame clears the previous frame's down and up flags, puts
 * carried events ahead of new ones and offers each to Apply. An event that Apply refuses goes back
 * to the carried queue and blocks its control for the rest of the frame, which keeps the order of
 * events per control.
 */
#include "engine/input/input_system.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/project_settings.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

InputSystem::InputSystem() : previous(current) { current = this; }

// Systems nest like a stack, so destroy them in the reverse order of construction: previous is a
// plain pointer that is not updated when the system it names goes away.
InputSystem::~InputSystem() {
    if (current == this) current = previous;
}

InputSystem::KeyState* InputSystem::FindKey(std::string_view key) {
    for (auto& k : keys)
        if (k.name == key) return &k;
    return nullptr;
}

const InputSystem::KeyState* InputSystem::FindKey(std::string_view key) const {
    for (const auto& k : keys)
        if (k.name == key) return &k;
    return nullptr;
}

// Adds an unknown key with all flags false. The reference points into a vector, so it holds only
// until the next new key is added.
InputSystem::KeyState& InputSystem::Key(std::string_view key) {
    if (KeyState* k = FindKey(key)) return *k;
    keys.push_back({std::string(key)});
    return keys.back();
}

bool InputSystem::GetKey(std::string_view key) const {
    const KeyState* k = FindKey(key);
    return k && k->held;
}

bool InputSystem::GetKeyDown(std::string_view key) const {
    const KeyState* k = FindKey(key);
    return k && k->down;
}

bool InputSystem::GetKeyUp(std::string_view key) const {
    const KeyState* k = FindKey(key);
    return k && k->up;
}

void InputSystem::ReleaseAll() { releaseAllPending = true; }

// True means the event is used up, even if it changed nothing; false leaves the state untouched so
// that the caller can retry it next frame. For press, release, press of one key in a single batch,
// frame 1 applies the press, frame 2 the release, and frame 3 the second press, since that one is
// refused while the up flag is set.
bool InputSystem::Apply(const InputEvent& e) {
    switch (e.kind) {
        case InputEvent::Kind::KeyDown: {
            KeyState& k = Key(e.key);
            if (k.held) return true;  // a repeat or a lost release
            if (k.up) return false;
            k.held = k.down = true;
            return true;
        }
        case InputEvent::Kind::KeyUp: {
            KeyState* k = FindKey(e.key);
            // A release with no recorded press is dropped, and FindKey is used so that it doesn't
            // create an entry.
            if (!k || !k->held) return true;
            if (k->down) return false;
            k->held = false;
            k->up = true;
            return true;
        }
        case InputEvent::Kind::PointerDown:
            // A second press while held moves the pointer but raises no new down flag.
            if (pointerHeld) {
                pointerPosition = e.position;
                return true;
            }
            if (pointerUp) return false;
            pointerHeld = pointerDown = true;
            pointerPosition = e.position;
            return true;
        case InputEvent::Kind::PointerMove:
            pointerPosition = e.position;
            return true;
        case InputEvent::Kind::PointerUp:
            if (!pointerHeld) return true;
            if (pointerDown) return false;
            pointerHeld = false;
            pointerUp = true;
            pointerPosition = e.position;
            return true;
        // All down flags are checked before anything changes, so the release happens for every
        // held control in the same frame or not at all.
        case InputEvent::Kind::ReleaseAll: {
            if (pointerDown) return false;
            for (const auto& k : keys)
                if (k.down) return false;
            if (pointerHeld) {
                pointerHeld = false;
                pointerUp = true;
            }
            for (auto& k : keys)
                if (k.held) {
                    k.held = false;
                    k.up = true;
                }
            return true;
        }
    }
    return true;
}

void InputSystem::BeginFrame(float dt) {
    pointerDown = pointerUp = false;
    for (auto& k : keys) k.down = k.up = false;

    incoming.swap(carried);  // events held back last frame come first
    carried.clear();
    if (source) source->TakeEvents(incoming);
    // Goes behind the source's events, so a key pressed in this same batch is let go too: its down
    // flag makes Apply refuse the release until the next frame.
    if (releaseAllPending) {
        incoming.push_back({InputEvent::Kind::ReleaseAll, {}, pointerPosition});
        releaseAllPending = false;
    }
    // An event that would undo this frame's change of its key or pointer waits for the next
    // frame, and so does everything after it on the same control.
    bool pointerBlocked = false, allBlocked = false;
    blocked.clear();
    for (auto& e : incoming) {
        const bool isPointer = e.kind == InputEvent::Kind::PointerDown ||
                               e.kind == InputEvent::Kind::PointerMove ||
                               e.kind == InputEvent::Kind::PointerUp;
        const bool isKey = e.kind == InputEvent::Kind::KeyDown || e.kind == InputEvent::Kind::KeyUp;
        // Once a ReleaseAll is held back, everything after it must wait, or it would also let go
        // of presses that came later.
        const bool wait = allBlocked || (isPointer && pointerBlocked) ||
                          (isKey && std::find(blocked.begin(), blocked.end(), e.key) != blocked.end());
        // The wait test comes first so that Apply never sees an event whose control is blocked. A
        // pointer move behind a delayed release waits as well, which keeps the position at the
        // press until then.
        if (wait || !Apply(e)) {
            if (e.kind == InputEvent::Kind::ReleaseAll) allBlocked = true;
            else if (isPointer) pointerBlocked = true;
            else if (isKey) blocked.push_back(e.key);
            carried.push_back(std::move(e));
        }
    }
    // Left empty so that next frame's swap gives carried an empty buffer; both vectors keep their
    // capacity.
    incoming.clear();

    // The negated comparison also catches NaN. With a step of 0 the raw values still follow the
    // keys.
    if (!(dt > 0.0f) || !std::isfinite(dt)) dt = 0.0f;
    UpdateAxes(dt * Time::TimeScale());
}

namespace {
// Used when the project settings leave the movement axes out.
const std::vector<InputAxisSettings>& DefaultAxes() {
    static const std::vector<InputAxisSettings> axes = {
        {"Horizontal", {"right", "d"}, {"left", "a"}},
        {"Vertical", {"up", "w"}, {"down", "s"}},
    };
    return axes;
}

// A project axis hides the default of the same name.
const InputAxisSettings* FindAxisSettings(std::string_view name) {
    if (const auto* a = ProjectSettings::Instance().FindAxis(name)) return a;
    for (const auto& a : DefaultAxes())
        if (a.name == name) return &a;
    return nullptr;
}
}  // namespace

// A default that the project redefines is skipped, otherwise its shared state would be stepped
// twice in one frame.
void InputSystem::UpdateAxes(float dt) {
    for (const auto& a : DefaultAxes())
        if (!ProjectSettings::Instance().FindAxis(a.name)) UpdateAxis(a, dt);
    for (const auto& a : ProjectSettings::Instance().axes) UpdateAxis(a, dt);
}

void InputSystem::UpdateAxis(const InputAxisSettings& axis, float dt) {
    {
        AxisState* state = nullptr;
        for (auto& a : axes)
            if (a.name == axis.name) state = &a;
        if (!state) {
            axes.push_back({axis.name});
            state = &axes.back();
        }
        auto anyHeld = [&](const std::vector<std::string>& names) {
            return std::any_of(names.begin(), names.end(),
                               [&](const std::string& n) { return GetKey(n); });
        };
        // Opposite keys held together cancel out: 1 - 1 = 0, so the axis falls back by its
        // gravity.
        const float target = (anyHeld(axis.positive) ? 1.0f : 0.0f) -
                             (anyHeld(axis.negative) ? 1.0f : 0.0f);
        float v = state->value;
        if (target != 0.0f) {
            // With value 0.6 and target -1 the product is negative, so a snapping axis restarts
            // from 0. At sensitivity 3 and dt 0.02 the step of 0.06 then starts there instead of
            // at 0.6.
            if (axis.snap && v * target < 0.0f) v = 0.0f;
            v = MoveTowards(v, target, std::max(axis.sensitivity, 0.0f) * dt);
        } else {
            v = MoveTowards(v, 0.0f, std::max(axis.gravity, 0.0f) * dt);
        }
        state->value = v;
        state->raw = target;
        state->dead = axis.dead;
    }
}

// Null covers two cases: a configured axis that has had no BeginFrame yet, which stays silent, and
// an unknown name, which is logged once and remembered in reportedAxes.
const InputSystem::AxisState* InputSystem::FindAxis(std::string_view axis) const {
    for (const auto& a : axes)
        if (a.name == axis) return &a;
    if (FindAxisSettings(axis)) return nullptr;  // not updated yet
    if (std::find(reportedAxes.begin(), reportedAxes.end(), axis) == reportedAxes.end()) {
        reportedAxes.emplace_back(axis);
        Log::Error("Input axis \"" + std::string(axis) +
                   "\" is not set up in the project settings; it reads 0.");
    }
    return nullptr;
}

float InputSystem::GetAxis(std::string_view axis) const {
    const AxisState* a = FindAxis(axis);
    if (!a) return 0.0f;
    // The dead zone applies on reading only, so the stored value can keep moving through it. With
    // dead 0.1, a value of 0.06 reads 0 and 0.12 reads 0.12, without rescaling.
    return std::fabs(a->value) < a->dead ? 0.0f : a->value;
}

float InputSystem::GetAxisRaw(std::string_view axis) const {
    const AxisState* a = FindAxis(axis);
    return a ? a->raw : 0.0f;
}

}  // namespace engine

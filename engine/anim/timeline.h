#pragma once
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/value.h"
#include "engine/reflect/data_asset.h"

namespace engine {

// A call made when the timeline's clock crosses `time`: `method` on every component of the
// object at `path` that has it, with the optional argument.
struct TimelineMarker {
    static void Describe(TypeBuilder<TimelineMarker>& type);

    float time = 0;
    std::string path;
    std::string method;
    Value argument;
};

// A data asset ("@data/timelines/intro.json") that directs a whole scene: tracks of keyed floats
// as an animation clip has them, and markers that call methods by name. A track's or marker's
// path is taken from the player's object ("" for the object itself), or from the scene's roots
// when it starts with "/" ("/Camera/Lens").
class Timeline : public DataAsset {
public:
    static void Describe(TypeBuilder<Timeline>& type);

    float length = -1;  // seconds; taken from the last key or marker when not given
    std::vector<ClipTrack> tracks;
    std::vector<TimelineMarker> markers;  // sorted by time once loaded

    void OnLoaded() override;
};

// Plays a Timeline once, from its start to its end, on the game clock. Tracks whose object or
// property is missing and markers no component answers are one warning each and are left out;
// the rest plays on.
class TimelinePlayer : public Component {
public:
    static void Describe(TypeBuilder<TimelinePlayer>& type);

    Timeline* timeline = nullptr;  // designer-set
    bool playOnStart = true;       // designer-set
    float speed = 1;               // designer-set
    Event<> OnFinished;            // the clock reached the end (not raised by Stop)

    void Play();  // from the start
    void Pause();
    void Resume();
    // Ends playback where it stands: no more markers, the tracks keep their last values.
    void Stop();
    // Moves the clock without firing the markers on the way; the tracks show the new time at
    // once.
    void SetTime(float seconds);
    float Time() const { return static_cast<float>(time); }
    float Length() const;
    bool IsPlaying() const { return playing; }
    bool IsFinished() const { return finished; }
    // The object a track's or marker's path names, or null.
    SceneObject* Find(const std::string& path) const;

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    enum class Kind : uint8_t { Position, Rotation, Scale, Active, Property };
    struct Target {
        Ref<SceneObject> object;
        vec3 euler{0};
    };
    struct Channel {
        int track = -1;
        int target = -1;
        Kind kind = Kind::Position;
        uint8_t axis = 0;
        Ref<Component> component;
        const AnimatedProperty* property = nullptr;
    };

    void Bind();
    bool Apply();
    bool FireMarkers(double from, double to, bool inclusive);
    std::string Where() const;

    const Timeline* boundFor = nullptr;
    std::vector<Target> targets;
    std::vector<Channel> channels;
    double time = 0;
    bool playing = false;
    bool finished = false;
    bool justStarted = false;  // a marker at the very start still fires
    std::vector<std::string> warned;
};

}  // namespace engine

#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

// A smooth path (a centripetal Catmull-Rom curve) through designer-placed waypoints for a virtual camera to ride. The curve passes
// through every waypoint. Positions along it are normalised by length: 0 is the first waypoint,
// 1 the last (on a looped track, the first again), 0.5 half-way along the path.
class DollyTrack : public Component {
public:
    static void Describe(TypeBuilder<DollyTrack>& type);

    std::vector<vec3> waypoints;  // designer-set, in the track's local space
    bool looped = false;          // designer-set: the last waypoint joins back to the first

    // World position and unit direction of travel at a normalised position. Out-of-range
    // positions clamp on an open track and wrap on a looped one.
    vec3 EvaluatePosition(float normalised) const;
    vec3 EvaluateTangent(float normalised) const;
    // Normalised position of the path point nearest to a world point.
    float FindNearestNormalised(vec3 worldPoint) const;
    // World length of the path.
    float PathLength() const;
    float DistanceToNormalised(float distance) const;
    float NormalisedToDistance(float normalised) const;

private:
    struct Sample {
        float param;     // segment index + fraction within the segment
        float distance;  // world distance from the start
        vec3 position;   // world
    };

    bool Refresh() const;  // false when there is no usable path
    int SegmentCount() const;
    vec3 ControlPoint(int index) const;
    void Segment(float param, float& u, vec3& p1, vec3& p2, vec3& m1, vec3& m2) const;
    vec3 LocalPoint(float param) const;
    vec3 LocalDerivative(float param) const;
    float WrapNormalised(float normalised) const;
    float ParamAtDistance(float distance) const;

    mutable std::vector<Sample> samples;
    mutable std::vector<vec3> cachedWaypoints;
    mutable bool cachedLooped = false;
    mutable uint32_t cachedWorldVersion = 0;
    mutable bool cacheValid = false;
    mutable bool warnedEmpty = false;
    mutable bool warnedBadPosition = false;
};

}  // namespace engine

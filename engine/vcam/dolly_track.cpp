/*
 * Turns waypoints into a smooth curve and answers queries about it by distance travelled, so equal
 * steps of the normalised position cover nearly equal lengths. Three measures are in play: the
 * curve parameter, whose whole part picks a segment and whose fraction is the place within it; the
 * world distance from the start; and the normalised share of the total length. Refresh caches a
 * table of world-space samples linking parameter to distance. It must succeed before the table is
 * read, because ParamAtDistance does not check it.
 */
#include "engine/vcam/dolly_track.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"

namespace engine {

namespace {
// Samples per segment for length and nearest-point look-ups; the curve itself is evaluated
// exactly between them.
constexpr int kSamplesPerSegment = 32;
}  // namespace

void DollyTrack::Describe(TypeBuilder<DollyTrack>& type) {
    type.Field("waypoints", &DollyTrack::waypoints).Field("looped", &DollyTrack::looped);
}

int DollyTrack::SegmentCount() const {
    const int n = static_cast<int>(waypoints.size());
    if (n < 2) return 0;
    // Four waypoints make three segments when open and four when looped, the last one leading back
    // to the start.
    return looped ? n : n - 1;
}

// An open track needs at least two waypoints here, because the extended ends read a neighbour.
vec3 DollyTrack::ControlPoint(int index) const {
    const int n = static_cast<int>(waypoints.size());
    // The remainder of a negative number is negative in C++, hence the second step: with n = 4,
    // index -1 gives -1, then 3, and index 5 gives 1.
    if (looped) return waypoints[static_cast<size_t>(((index % n) + n) % n)];
    // Open ends continue the first and last legs straight, so the path leaves its ends along them.
    if (index < 0) return 2.0f * waypoints[0] - waypoints[1];
    if (index >= n) return 2.0f * waypoints[static_cast<size_t>(n - 1)] - waypoints[static_cast<size_t>(n - 2)];
    return waypoints[static_cast<size_t>(index)];
}

namespace {
// Knot spacing of the centripetal curve: the square root of the leg length. Unlike evenly spaced
// knots it never loops or kinks where a long leg meets a short one.
float KnotGap(vec3 a, vec3 b) {
    const float gap = std::sqrt(glm::length(b - a));
    // Segment divides by these gaps, so a zero gap between equal points is replaced by 1. A leg of
    // length 4 gives a gap of 2.
    return gap > 1e-4f ? gap : 1.0f;  // repeated waypoints
}
}  // namespace

void DollyTrack::Segment(float param, float& u, vec3& p1, vec3& p2, vec3& m1, vec3& m2) const {
    const int segments = SegmentCount();
    // Needs at least one segment, or the clamp bounds would be reversed. On three segments, param
    // 2.25 gives s = 2 and u = 0.25, while param 3 gives s = 2 and u = 1, the end of the last
    // segment.
    const int s = std::clamp(static_cast<int>(std::floor(param)), 0, segments - 1);
    u = std::clamp(param - static_cast<float>(s), 0.0f, 1.0f);
    const vec3 p0 = ControlPoint(s - 1), p3 = ControlPoint(s + 2);
    p1 = ControlPoint(s);
    p2 = ControlPoint(s + 1);
    // With three equal gaps the tangents below reduce to (p2 - p0) / 2 and (p3 - p1) / 2.
    const float d0 = KnotGap(p0, p1), d1 = KnotGap(p1, p2), d2 = KnotGap(p2, p3);
    // End tangents of the centripetal Catmull-Rom segment, scaled to the segment's [0, 1].
    m1 = d1 * ((p1 - p0) / d0 - (p2 - p0) / (d0 + d1) + (p2 - p1) / d1);
    m2 = d1 * ((p2 - p1) / d1 - (p3 - p1) / (d1 + d2) + (p3 - p2) / d2);
}

vec3 DollyTrack::LocalPoint(float param) const {
    float u;
    vec3 p1, p2, m1, m2;
    Segment(param, u, p1, p2, m1, m2);
    const float u2 = u * u, u3 = u2 * u;
    // Cubic Hermite form: u = 0 yields exactly p1 and u = 1 exactly p2, so the curve passes
    // through the waypoints.
    return (2 * u3 - 3 * u2 + 1) * p1 + (u3 - 2 * u2 + u) * m1 + (3 * u2 - 2 * u3) * p2 + (u3 - u2) * m2;
}

vec3 DollyTrack::LocalDerivative(float param) const {
    float u;
    vec3 p1, p2, m1, m2;
    Segment(param, u, p1, p2, m1, m2);
    const float u2 = u * u;
    return (6 * u2 - 6 * u) * p1 + (3 * u2 - 4 * u + 1) * m1 + (6 * u - 6 * u2) * p2 + (3 * u2 - 2 * u) * m2;
}

bool DollyTrack::Refresh() const {
    if (waypoints.empty()) {
        if (!warnedEmpty) {
            warnedEmpty = true;
            Log::Warning("Dolly track '" + sceneObject.Path() +
                         "' has no waypoints; cameras on it stay at the track's position.");
        }
        return false;
    }
    const uint32_t version = transform.WorldVersion();
    // Waypoints are compared by value, so direct edits are noticed without a setter. The transform
    // version matters because the samples hold world positions.
    if (cacheValid && cachedLooped == looped && cachedWorldVersion == version &&
        cachedWaypoints == waypoints)
        return true;
    cachedWaypoints = waypoints;
    cachedLooped = looped;
    cachedWorldVersion = version;
    cacheValid = true;
    samples.clear();
    const int segments = SegmentCount();
    if (segments == 0) {
        // A single waypoint still yields one sample at distance 0, so the table is never empty
        // after a true return.
        samples.push_back({0.0f, 0.0f, transform.TransformPoint(waypoints[0])});
        return true;
    }
    // One extra sample closes the end: three segments give 96 steps and 97 samples, the last at
    // param 3.
    const int count = segments * kSamplesPerSegment;
    samples.reserve(static_cast<size_t>(count + 1));
    float distance = 0;
    for (int i = 0; i <= count; ++i) {
        const float param = static_cast<float>(i) / kSamplesPerSegment;
        const vec3 p = transform.TransformPoint(LocalPoint(param));
        // Lengths are summed along straight chords after the transform, so the track's scale is
        // included.
        if (i > 0) distance += glm::length(p - samples.back().position);
        samples.push_back({param, distance, p});
    }
    return true;
}

float DollyTrack::WrapNormalised(float normalised) const {
    if (!std::isfinite(normalised)) {
        if (!warnedBadPosition) {
            warnedBadPosition = true;
            Log::Warning("Dolly track '" + sceneObject.Path() +
                         "' was asked for a position that is not a number; using its start.");
        }
        return 0.0f;
    }
    if (looped) {
        // Exactly 1 stays 1 instead of wrapping to 0, so the end of a loop remains addressable.
        // Beyond that, 1.25 becomes 0.25 and -0.25 becomes 0.75.
        if (normalised >= 0.0f && normalised <= 1.0f) return normalised;
        return normalised - std::floor(normalised);
    }
    return std::clamp(normalised, 0.0f, 1.0f);
}

float DollyTrack::ParamAtDistance(float distance) const {
    const float total = samples.back().distance;
    const float segments = static_cast<float>(SegmentCount());
    if (total <= 1e-6f) return 0.0f;
    distance = std::clamp(distance, 0.0f, total);
    // Distances never decrease along the table, which the binary search relies on. It finds the
    // first sample at or past the distance.
    auto it = std::lower_bound(samples.begin(), samples.end(), distance,
                               [](const Sample& s, float d) { return s.distance < d; });
    if (it == samples.begin()) return 0.0f;
    if (it == samples.end()) return segments;
    const Sample& b = *it;
    const Sample& a = *(it - 1);
    const float span = b.distance - a.distance;
    const float f = span > 1e-9f ? (distance - a.distance) / span : 0.0f;
    // For distance 5 between samples at 4 and 6, f is 0.5 and the first guess lies halfway between
    // their parameters.
    float param = a.param + (b.param - a.param) * f;
    // One Newton step on the distance travelled since the sample evens out the pace in bends.
    const float speed = glm::length(transform.TransformVector(LocalDerivative(param)));
    if (speed > 1e-6f) {
        const float travelled = a.distance + glm::length(transform.TransformPoint(LocalPoint(param)) - a.position);
        // The remaining distance divided by the speed is the change of parameter. The clamp keeps
        // the step between the two samples that enclose the distance.
        param = std::clamp(param + (distance - travelled) / speed, a.param, b.param);
    }
    return param;
}

vec3 DollyTrack::EvaluatePosition(float normalised) const {
    if (!Refresh()) return transform.Position();
    if (SegmentCount() == 0) return samples[0].position;
    const float n = WrapNormalised(normalised);
    return transform.TransformPoint(LocalPoint(ParamAtDistance(n * samples.back().distance)));
}

vec3 DollyTrack::EvaluateTangent(float normalised) const {
    if (!Refresh() || SegmentCount() == 0) return transform.Forward();
    const float n = WrapNormalised(normalised);
    const vec3 d = transform.TransformVector(LocalDerivative(ParamAtDistance(n * samples.back().distance)));
    const float len = glm::length(d);
    // The derivative's length varies along the curve, so it is normalised; where it vanishes, the
    // track's forward direction stands in.
    return len > 1e-6f ? d / len : transform.Forward();
}

float DollyTrack::FindNearestNormalised(vec3 worldPoint) const {
    if (!Refresh() || samples.size() < 2) return 0.0f;
    const float total = samples.back().distance;
    if (total <= 1e-6f) return 0.0f;
    float bestDistanceSq = 1e30f;
    float bestAlong = 0.0f;
    for (size_t i = 1; i < samples.size(); ++i) {
        const Sample& a = samples[i - 1];
        const Sample& b = samples[i];
        const vec3 ab = b.position - a.position;
        const float lenSq = glm::dot(ab, ab);
        // Projects the point onto the chord and clamps to its ends. For a chord from (0,0,0) to
        // (2,0,0) and the point (0.5,1,0), f is 1 / 4 = 0.25.
        const float f = lenSq > 1e-12f ? std::clamp(glm::dot(worldPoint - a.position, ab) / lenSq, 0.0f, 1.0f) : 0.0f;
        const vec3 q = a.position + ab * f;
        const float dSq = glm::dot(worldPoint - q, worldPoint - q);
        // The strict comparison keeps the earlier place on a tie. The whole table is scanned
        // because a path can bend back towards the point.
        if (dSq < bestDistanceSq) {
            bestDistanceSq = dSq;
            bestAlong = a.distance + (b.distance - a.distance) * f;
        }
    }
    return bestAlong / total;
}

float DollyTrack::PathLength() const {
    if (!Refresh()) return 0.0f;
    return samples.back().distance;
}

float DollyTrack::DistanceToNormalised(float distance) const {
    const float total = PathLength();
    if (total <= 1e-6f) return 0.0f;
    // Passed on undivided so that WrapNormalised handles it, returning the start.
    if (!std::isfinite(distance)) return WrapNormalised(distance);
    // On a track of length 20, distance 25 gives 1.25, which becomes 0.25 when looped and 1 when
    // open.
    return WrapNormalised(distance / total);
}

float DollyTrack::NormalisedToDistance(float normalised) const {
    return WrapNormalised(normalised) * PathLength();
}

}  // namespace engine

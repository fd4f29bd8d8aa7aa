#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace game {

// Bounds where a creature may walk. Points are looked for on the walkable surface within
// `raycastCeilingOffset` of each candidate.
class NavigationZone : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<NavigationZone>& type);

    float raycastCeilingOffset = 6;  // metres
};

// A sphere of `zoneRange` around the zone's object. The colours and spacings drive the level
// editor's preview only.
class RadialNavZone : public NavigationZone {
public:
    static void Describe(engine::TypeBuilder<RadialNavZone>& type);

    float zoneRange = 10;
    int maxSearchIterationsCount = 30;
    bool gizmosEnabled = false;
    float gridPointSpacingX = 2;
    float gridPointSpacingZ = 2;
    float randPointRadius = 0.5f;
    float gridPointRadius = 0.2f;
    engine::Color zoneColor{0, 1, 1, 1};
    engine::Color raycastCeilingColor{1, 0.92156863f, 0.015686275f, 1};
    engine::Color gridPointColor{1, 0, 1, 1};

    float ZoneRange() const { return zoneRange; }
    float MaxSearchIterations() const { return static_cast<float>(maxSearchIterationsCount); }
    engine::vec3 Centre() const { return transform.Position(); }
};

// Where a random patrol wanders.
class RandomPatrolZone : public RadialNavZone {
public:
    static void Describe(engine::TypeBuilder<RandomPatrolZone>& type);

    // A walkable point about `distance` from `origin` in a random direction, kept inside the
    // zone. When none turns up it logs an error and answers the zone's own position.
    engine::vec3 GetValidPosition(engine::vec3 origin, float distance) const;
};

// Where a fleeing creature may run.
class FleeNavZone : public RadialNavZone {
public:
    static void Describe(engine::TypeBuilder<FleeNavZone>& type);
};

// A patrol tour: the authored points, else the zone's children in order, else the zone itself.
class FixedPatrolZone : public NavigationZone {
public:
    static void Describe(engine::TypeBuilder<FixedPatrolZone>& type);

    std::vector<engine::Ref<engine::SceneObject>> patrolPoints;
    bool gizmosEnabled = false;
    engine::Color patrolPointNodeColor{0, 0, 1, 1};
    engine::Color patrolPointPathColor{1, 1, 1, 1};
    engine::Color raycastCeilingColor{1, 0.92156863f, 0.015686275f, 1};
    float patrolPointRadius = 0.25f;

    const std::vector<engine::Ref<engine::SceneObject>>& PatrolPoints() const { return patrolPoints; }
    void InitializePatrolPath();
};

}  // namespace game

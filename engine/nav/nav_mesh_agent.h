#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/nav/nav_mesh.h"

namespace engine {

// A walker on the navmesh, steered with the others of its crowd (they keep apart and avoid each
// other). Each frame, after the late updates, the agent moves its object's transform along its
// path and turns it towards its velocity at `angularSpeed`.
//
// It brakes at `acceleration` so that it comes to rest about `stoppingDistance` short of the
// destination; once inside that distance it has arrived: it keeps its path (HasPath), its
// velocity falls to exactly zero and RemainingDistance reads at most `stoppingDistance`.
//
// Enabled away from the mesh, it snaps to the nearest walkable point within 1 m (or its height
// if larger), or logs one warning and stays idle. Moving its transform from code is a jump
// (like Warp, but the destination is kept). Disabling it leaves the crowd and clears its path.
class NavMeshAgent : public Component {
public:
    static void Describe(TypeBuilder<NavMeshAgent>& type);

    float speed = 3.5f;          // m/s
    float angularSpeed = 120.0f; // degrees/s
    float acceleration = 8.0f;   // m/s²
    float stoppingDistance = 0;  // m
    float radius = 0.5f;         // m
    float height = 2.0f;         // m
    float baseOffset = 0;        // height of the object's origin above the surface
    bool updateRotation = true;

    // False when the agent is disabled, off the mesh, or no walkable point lies near the
    // destination. The destination is snapped to the mesh; an unreachable one gives a partial
    // path to the closest reachable point (PathStatus Partial).
    bool SetDestination(vec3 target);
    vec3 Destination() const { return destination; }
    // A stopped agent brakes and stands, keeping its path; clearing it walks on.
    bool IsStopped() const { return stopped; }
    void SetIsStopped(bool value) { stopped = value; }
    bool HasPath() const;
    bool PathPending() const;
    NavPathStatus PathStatus() const;
    // Along the path to its end; 0 without a path.
    float RemainingDistance() const;
    vec3 Velocity() const;
    // Jumps to the walkable point nearest `position` (same search as when enabled) and drops the
    // path. False, leaving the agent as it was, when there is none.
    bool Warp(vec3 position);
    void ResetPath();
    bool IsOnNavMesh() const { return slot >= 0; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavSystem;
    void ClearPath();

    int slot = -1;                 // crowd slot while on the mesh
    bool stopped = false;
    bool warned = false;           // the off-mesh warning was given since enable / the last bake
    bool hasDestination = false;   // a destination was accepted and not reset
    bool destinationPending = false;  // asked for before the mesh existed
    bool approaching = false;      // on the last straight stretch, steered by the system
    bool arrived = false;
    bool partial = false;
    vec3 destination{0};
    vec3 pathEnd{0};
    vec3 written{0};               // where this agent last put its transform
    mutable uint64_t remainingTick = ~0ull;
    mutable float remainingCache = 0;
};

}  // namespace engine

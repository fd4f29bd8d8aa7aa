/*
 * Keeps an agent's path state and answers questions about it from two sources: the agent's own
 * flags and the Detour crowd agent that NavSystem holds for it. Requests go to NavSystem, and the
 * path queries let the arrived and approaching flags overrule the crowd's target state.
 */
#include "engine/nav/nav_mesh_agent.h"

#include <DetourCrowd.h>

#include "engine/nav/nav_system.h"
#include "engine/reflect/type_registry.h"

namespace engine {

void NavMeshAgent::Describe(TypeBuilder<NavMeshAgent>& type) {
    type.Field("speed", &NavMeshAgent::speed)
        .Field("angularSpeed", &NavMeshAgent::angularSpeed)
        .Field("acceleration", &NavMeshAgent::acceleration)
        .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .Field("radius", &NavMeshAgent::radius)
        .Field("height", &NavMeshAgent::height)
        .Field("baseOffset", &NavMeshAgent::baseOffset)
        .Field("updateRotation", &NavMeshAgent::updateRotation)
        .Method("SetIsStopped", &NavMeshAgent::SetIsStopped)
        .Method("ResetPath", &NavMeshAgent::ResetPath);
}

void NavMeshAgent::OnEnable() {
    warned = false;
    // Set before AddAgent, so that the position the object is enabled at counts as the agent's own
    // last write and not as a jump made by code.
    written = transform.Position();
    if (auto* nav = NavSystem::Instance()) nav->AddAgent(*this);
}

void NavMeshAgent::OnDisable() {
    if (auto* nav = NavSystem::Instance()) nav->RemoveAgent(*this);
    // Cleared only after RemoveAgent has been called with the slot still in place; without a
    // system this line alone makes IsOnNavMesh false.
    slot = -1;
    ClearPath();
}

void NavMeshAgent::ClearPath() {
    hasDestination = false;
    destinationPending = false;
    approaching = false;
    arrived = false;
    partial = false;
    // All ones is the field's initial value, so the cached distance returns to its never-computed
    // state.
    remainingTick = ~0ull;
}

bool NavMeshAgent::SetDestination(vec3 target) {
    auto* nav = NavSystem::Instance();
    if (!nav || !IsActiveAndEnabled()) return false;
    return nav->SetDestination(*this, target);
}

bool NavMeshAgent::Warp(vec3 position) {
    auto* nav = NavSystem::Instance();
    if (!nav || !IsActiveAndEnabled()) return false;
    return nav->Warp(*this, position);
}

void NavMeshAgent::ResetPath() {
    if (auto* nav = NavSystem::Instance()) nav->ResetPath(*this);
    else ClearPath();
}

bool NavMeshAgent::HasPath() const {
    // After arrival or on the last stretch the flags decide, and the path lasts as long as the
    // agent holds a crowd slot.
    if (arrived || approaching) return slot >= 0;
    const NavSystem* nav = NavSystem::Instance();
    const dtCrowdAgent* ag = nav ? nav->CrowdAgent(*this) : nullptr;
    if (!ag || !hasDestination) return false;
    // A path being re-planned is still the one walked on.
    return ag->targetState == DT_CROWDAGENT_TARGET_VALID || (ag->targetReplan && ag->corridor.getPathCount() > 0);
}

bool NavMeshAgent::PathPending() const {
    if (destinationPending) return true;
    if (arrived || approaching) return false;
    const NavSystem* nav = NavSystem::Instance();
    const dtCrowdAgent* ag = nav ? nav->CrowdAgent(*this) : nullptr;
    if (!ag || !hasDestination) return false;
    return ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
           ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

NavPathStatus NavMeshAgent::PathStatus() const {
    if (arrived || approaching) return partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    const NavSystem* nav = NavSystem::Instance();
    const dtCrowdAgent* ag = nav ? nav->CrowdAgent(*this) : nullptr;
    // A request still waiting in the queue reads Invalid here too, so ask PathPending to tell
    // waiting from having no path.
    if (!ag || !hasDestination || ag->targetState != DT_CROWDAGENT_TARGET_VALID) return NavPathStatus::Invalid;
    return ag->partial ? NavPathStatus::Partial : NavPathStatus::Complete;
}

float NavMeshAgent::RemainingDistance() const {
    auto* nav = NavSystem::Instance();
    return nav ? nav->RemainingDistance(*this) : 0.0f;
}

vec3 NavMeshAgent::Velocity() const {
    const NavSystem* nav = NavSystem::Instance();
    const dtCrowdAgent* ag = nav ? nav->CrowdAgent(*this) : nullptr;
    return ag ? vec3(ag->vel[0], ag->vel[1], ag->vel[2]) : vec3(0);
}

}  // namespace engine

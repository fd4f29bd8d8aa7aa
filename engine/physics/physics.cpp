/*
 * Answers scene queries by passing them to the physics backend and translating its raw hits into
 * colliders and bodies. Each query first finds the physics system, then syncs for the layers in
 * its mask, then asks the backend, so that moved or edited colliders are seen. Without a physics
 * system, queries report no hit or a count of 0. List queries gather raw results in shared buffers
 * before filling the caller's vector.
 */
#include "engine/physics/physics.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"

namespace engine {

namespace {
// Returns false and leaves `out` untouched when the hit's user data leads to no collider.
bool Fill(PhysicsSystem& p, const engine::RaycastHit& h, RaycastHitInfo& out) {
    Collider* c = PhysicsSystem::ColliderFromUserData(h.userData);
    if (!c) return false;
    out.collider = c;
    out.rigidbody = c->attachedBody;
    out.point = h.point;
    out.normal = h.normal;
    out.distance = h.distance;
    (void)p;
    return true;
}
// One buffer serves every call and keeps its capacity, so repeated queries rarely allocate. Its
// contents last only until the next use, and two calls must not overlap.
std::vector<engine::RaycastHit>& HitScratch() {
    static std::vector<engine::RaycastHit> hits;
    return hits;
}
std::vector<ColliderId>& IdScratch() {
    static std::vector<ColliderId> ids;
    return ids;
}
}  // namespace

bool Physics::Raycast(vec3 origin, vec3 direction, RaycastHitInfo& hit, float maxDistance,
                      LayerMask mask, bool includeTriggers) {
    auto* p = PhysicsSystem::Instance();
    if (!p) return false;
    p->SyncForQuery(mask.bits);
    auto h = p->Backend().Raycast(origin, direction, maxDistance, mask.bits, includeTriggers);
    // On a miss `hit` keeps its old values, so read it only after a true result.
    return h && Fill(*p, *h, hit);
}

bool Physics::Raycast(vec3 origin, vec3 direction, float maxDistance, LayerMask mask,
                      bool includeTriggers) {
    RaycastHitInfo hit;
    return Raycast(origin, direction, hit, maxDistance, mask, includeTriggers);
}

int Physics::RaycastAll(vec3 origin, vec3 direction, std::vector<RaycastHitInfo>& hits,
                        float maxDistance, LayerMask mask, bool includeTriggers) {
    hits.clear();
    auto* p = PhysicsSystem::Instance();
    if (!p) return 0;
    p->SyncForQuery(mask.bits);
    auto& raw = HitScratch();
    p->Backend().RaycastAll(origin, direction, maxDistance, mask.bits, includeTriggers, raw);
    for (const auto& h : raw) {
        RaycastHitInfo info;
        // Hits without a collider are dropped and the backend's order is kept: 5 raw hits with 1
        // unresolved return 4.
        if (Fill(*p, h, info)) hits.push_back(info);
    }
    return static_cast<int>(hits.size());
}

bool Physics::SphereCast(vec3 origin, float radius, vec3 direction, RaycastHitInfo& hit,
                         float maxDistance, LayerMask mask, bool includeTriggers) {
    auto* p = PhysicsSystem::Instance();
    if (!p) return false;
    p->SyncForQuery(mask.bits);
    auto h =
        p->Backend().SphereCast(origin, radius, direction, maxDistance, mask.bits, includeTriggers);
    return h && Fill(*p, *h, hit);
}

int Physics::OverlapSphere(vec3 centre, float radius, std::vector<Collider*>& colliders,
                           LayerMask mask, bool includeTriggers) {
    colliders.clear();
    auto* p = PhysicsSystem::Instance();
    if (!p) return 0;
    p->SyncForQuery(mask.bits);
    auto& ids = IdScratch();
    p->Backend().OverlapSphere(centre, radius, mask.bits, includeTriggers, ids);
    // Ids that no longer resolve to a collider are skipped, so the count covers usable pointers
    // only.
    for (ColliderId id : ids)
        if (Collider* c = p->ColliderOf(id)) colliders.push_back(c);
    return static_cast<int>(colliders.size());
}

vec3 Physics::Gravity() {
    auto* p = PhysicsSystem::Instance();
    // Callers get a usable downward gravity even before a physics system exists.
    return p ? p->Backend().Settings().gravity : vec3(0, -9.81f, 0);
}

}  // namespace engine

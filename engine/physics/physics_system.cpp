/*
 * Keeps a physics backend in line with the scene's transforms and feeds poses and contacts back. A
 * step runs Sync, the simulation, WriteBack and Dispatch in that order. Colliders and bodies hold
 * synced copies of what was last sent, so a sync sends only differences. Attachments are settled
 * first, because a collider is placed relative to the body found for it. Between steps,
 * SyncForQuery uses change counters and layer masks to do less; registering or unregistering
 * resets syncedChanges to ask for a whole sync.
 */
#include "engine/physics/physics_system.h"

#include <algorithm>

#include "engine/assets/project_settings.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"

namespace engine {

namespace {
// The upper triangle with its diagonal, 528 pairs, is enough because SetLayersCollide stores both
// directions. Fields not copied here keep the PhysicsSettings defaults.
PhysicsSettings SettingsFrom(const ProjectSettings& p) {
    PhysicsSettings s;
    s.gravity = p.gravity;
    s.fixedStep = p.fixedStep;
    for (int a = 0; a < 32; ++a)
        for (int b = a; b < 32; ++b) s.SetLayersCollide(a, b, p.LayersCollide(a, b));
    return s;
}

bool SamePose(const Pose& a, const Pose& b) {
    return glm::all(glm::equal(a.position, b.position)) &&
           glm::all(glm::equal(glm::vec4(a.rotation.x, a.rotation.y, a.rotation.z, a.rotation.w),
                               glm::vec4(b.rotation.x, b.rotation.y, b.rotation.z, b.rotation.w)));
}
}  // namespace

PhysicsSystem::PhysicsSystem(World& w, const ProjectSettings& settings)
    : world(w), backend(SettingsFrom(settings)) {
    instance = this;
    world.AddSystem(this);
    colliders.reserve(1024);
    bodies.reserve(256);
    flipped.reserve(64);
}

PhysicsSystem::~PhysicsSystem() {
    world.RemoveSystem(this);
    // Components may outlive the system, so their handles are cleared rather than left naming
    // entries in a backend that is going away.
    for (Collider* c : colliders) c->handle = {};
    for (RigidBody* b : bodies) b->handle = {};
    if (instance == this) instance = nullptr;
}

void PhysicsSystem::ApplySettings(const ProjectSettings& p) {
    backend.SetGravity(p.gravity);
    for (int a = 0; a < 32; ++a)
        for (int b = a; b < 32; ++b) backend.SetLayersCollide(a, b, p.LayersCollide(a, b));
}

// Generation in the high half, slot index in the low half: generation 3 and index 7 give
// 0x0000000300000007.
uint64_t PhysicsSystem::UserData(const Collider& c) {
    return (static_cast<uint64_t>(c.SlotGeneration()) << 32) | c.SlotIndex();
}

Collider* PhysicsSystem::ColliderFromUserData(uint64_t data) {
    const uint32_t index = static_cast<uint32_t>(data & 0xffffffffu);
    const uint32_t generation = static_cast<uint32_t>(data >> 32);
    const auto& slots = detail::ObjectSlots();
    // Old data whose slot has moved on to another generation gives null. The cast below checks no
    // type, so the data must come from UserData.
    if (index >= slots.size() || slots[index].generation != generation || !slots[index].object)
        return nullptr;
    return static_cast<Collider*>(slots[index].object);
}

Collider* PhysicsSystem::ColliderOf(ColliderId id) const {
    return ColliderFromUserData(backend.ColliderUserData(id));
}

void PhysicsSystem::Register(Collider& c) {
    syncedChanges = ~0ull;
    if (std::find(colliders.begin(), colliders.end(), &c) != colliders.end()) return;
    ColliderDesc desc;
    desc.shape = c.Shape();
    desc.center = c.center;
    desc.pose = {c.transform.Position(), c.transform.Rotation()};
    desc.scale = c.transform.LossyScale();
    desc.layer = c.sceneObject.Layer();
    desc.isTrigger = c.isTrigger;
    desc.userData = UserData(c);
    c.handle = backend.CreateCollider(desc);
    // The collider starts without a body, as a static one; UpdateAttachments looks for its body at
    // the next sync. Version 0 marks the placement as still to be sent.
    c.attachedBody = nullptr;
    c.syncedVersion = 0;
    c.syncedLayer = desc.layer;
    c.syncedTrigger = desc.isTrigger;
    c.syncedScale = desc.scale;
    c.syncedShapeVersion = c.shapeVersion;
    c.syncedCenter = c.center;
    colliders.push_back(&c);
    attachmentsDirty = true;
}

void PhysicsSystem::Unregister(Collider& c) {
    syncedChanges = ~0ull;
    std::erase(colliders, &c);
    // moving holds raw pointers that a partial sync follows, so the collider must leave it as
    // well.
    std::erase(moving, &c);
    if (c.handle) backend.DestroyCollider(c.handle);
    c.handle = {};
    c.attachedBody = nullptr;
}

void PhysicsSystem::Register(RigidBody& b) {
    syncedChanges = ~0ull;
    if (std::find(bodies.begin(), bodies.end(), &b) != bodies.end()) return;
    b.handle = backend.CreateBody(b.Desc());
    // Counts as already synced, so SyncBodies skips the body until its transform changes; with no
    // parent noted, that change goes through Teleport, not Carry.
    b.syncedVersion = b.transform.WorldVersion();
    b.syncedParent = nullptr;  // not known to sit anywhere yet: the first sync teleports it
    bodies.push_back(&b);
    attachmentsDirty = true;
}

void PhysicsSystem::Unregister(RigidBody& b) {
    syncedChanges = ~0ull;
    std::erase(bodies, &b);
    std::erase(writeOrder, &b);
    for (Collider* c : colliders)
        if (c->attachedBody == &b) {
            c->attachedBody = nullptr;
            // If no other body is found further up, UpdateAttachments sees null on both sides and
            // does nothing, so this reset is what gets the collider's world pose sent.
            c->syncedVersion = 0;
        }
    if (b.handle) backend.DestroyBody(b.handle);
    b.handle = {};
    attachmentsDirty = true;
}

void PhysicsSystem::UpdateAttachments() {
    if (!attachmentsDirty && seenHierarchy == world.HierarchyVersion()) return;
    attachmentsDirty = false;
    seenHierarchy = world.HierarchyVersion();
    // Which objects carry a body in the world, and the first such body in their component
    // order: looked up by object for every collider's way up, rather than cast component by
    // component.
    bodyOwners.clear();
    for (RigidBody* b : bodies)
        if (b->handle) bodyOwners.push_back({&b->sceneObject, b});
    // Sorting by object address puts duplicates side by side and lets bodyOn use a binary search.
    std::sort(bodyOwners.begin(), bodyOwners.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i + 1 < bodyOwners.size(); ++i) {
        if (bodyOwners[i].first != bodyOwners[i + 1].first) continue;
        // Two bodies on one object: the earlier component is the one its colliders join.
        for (const auto& comp : bodyOwners[i].first->Components()) {
            auto* rb = dynamic_cast<RigidBody*>(comp.get());
            if (rb && rb->handle) {
                for (size_t j = i;
                     j < bodyOwners.size() && bodyOwners[j].first == bodyOwners[i].first; ++j)
                    bodyOwners[j].second = rb;
                break;
            }
        }
    }
    depthScratch.clear();
    for (RigidBody* b : bodies) {
        int depth = 0;
        for (const SceneObject* o = b->sceneObject.Parent(); o; o = o->Parent()) ++depth;
        depthScratch.push_back({depth, b});
    }
    // Depth counts ancestors: a body on a root has 0 and one two levels down has 2, so the latter
    // comes first. Equal depths keep their registration order.
    std::stable_sort(depthScratch.begin(), depthScratch.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    writeOrder.clear();
    for (const auto& entry : depthScratch) writeOrder.push_back(entry.second);
    auto bodyOn = [&](SceneObject* o) -> RigidBody* {
        auto it =
            std::lower_bound(bodyOwners.begin(), bodyOwners.end(), o,
                             [](const auto& entry, SceneObject* key) { return entry.first < key; });
        return it != bodyOwners.end() && it->first == o ? it->second : nullptr;
    };
    for (Collider* c : colliders) {
        RigidBody* body = nullptr;
        // The walk starts at the collider's own object and stops at the first body, so the nearest
        // one wins over bodies higher up.
        for (SceneObject* o = &c->sceneObject; o && !body; o = o->Parent()) body = bodyOn(o);
        if (body != c->attachedBody) {
            c->attachedBody = body;
            backend.SetColliderBody(c->handle, body ? body->handle : BodyId{});
            c->syncedVersion = 0;
            // No real local pose equals this, so the next sync has to send one. Otherwise a
            // collider going from identity on one body to identity on another would be skipped.
            c->syncedLocal = {vec3(1e30f), kIdentityRotation};
        }
    }
}

// Needs the same parent and exactly the local pose last noted. A parent moving 5 units leaves the
// child's local pose as it was, so the child is carried; writing the child's local position makes
// it a teleport.
bool PhysicsSystem::Carried(const RigidBody& b) {
    const Transform& t = b.transform;
    const Transform* parent = t.Parent();
    return parent && &parent->Owner() == b.syncedParent &&
           t.LocalPosition() == b.syncedLocalPosition && t.LocalRotation() == b.syncedLocalRotation;
}

void PhysicsSystem::NoteLocal(RigidBody& b) {
    const Transform* parent = b.transform.Parent();
    b.syncedParent = parent ? &parent->Owner() : nullptr;
    b.syncedLocalPosition = b.transform.LocalPosition();
    b.syncedLocalRotation = b.transform.LocalRotation();
}

// colliderLayers dates from the last whole sync. A skipped body keeps its old syncedVersion, so a
// later sync still sees the move; a body without colliders has no bits set and waits for a whole
// one.
void PhysicsSystem::SyncBodies(uint32_t layerMask) {
    for (RigidBody* b : bodies) {
        // A query leaves alone what it cannot meet; a whole sync takes every body.
        if (layerMask != ~0u && (b->colliderLayers & layerMask) == 0) continue;
        const uint32_t version = b->transform.WorldVersion();
        if (version == b->syncedVersion) continue;
        // A transform written by code places the body without giving it velocity (kinematic
        // bodies push what they meet only through MovePosition), so objects carried by
        // parenting do not also slide with friction.
        const Pose pose{b->transform.Position(), b->transform.Rotation()};
        // Carried must run before NoteLocal below, which overwrites the values it compares.
        if (Carried(*b)) backend.Carry(b->handle, pose);
        else backend.Teleport(b->handle, pose);
        b->syncedVersion = version;
        NoteLocal(*b);
    }
}

void PhysicsSystem::SyncSettings(Collider& c) {
    const int layer = c.sceneObject.Layer();
    if (layer != c.syncedLayer) {
        backend.SetColliderLayer(c.handle, layer);
        c.syncedLayer = layer;
    }
    if (c.shapeVersion != c.syncedShapeVersion) {
        backend.SetColliderShape(c.handle, c.Shape());
        c.syncedShapeVersion = c.shapeVersion;
    }
    if (c.center != c.syncedCenter) {
        backend.SetColliderCenter(c.handle, c.center);
        c.syncedCenter = c.center;
    }
    if (c.isTrigger != c.syncedTrigger) {
        backend.SetColliderTrigger(c.handle, c.isTrigger);
        c.syncedTrigger = c.isTrigger;
    }
}

void PhysicsSystem::SyncColliders(bool all, uint32_t layerMask) {
    if (all) {
        moving.clear();
        for (RigidBody* b : bodies) b->colliderLayers = 0;
    }
    for (Collider* c : all ? colliders : moving) {
        if (!all && !((layerMask >> (c->syncedLayer & 31)) & 1u)) continue;
        if (all) {
            // Those that ride a body or moved within the last steps are looked at before queries
            // too; the rest (the level's still ground) only here, once a step.
            const bool moved = c->transform.WorldVersion() != c->syncedVersion;
            // With kStillAfter at 50, the fiftieth still sync leaves the count at 50 and the
            // collider stays in moving; the next makes it 51 and drops it. The cap stops the count
            // there.
            c->stillSyncs = moved ? 0 : std::min<uint32_t>(c->stillSyncs + 1, kStillAfter + 1);
            if (c->attachedBody || c->stillSyncs <= kStillAfter) moving.push_back(c);
        }
        // Settings changed through their setters make the next sync a whole one; written
        // directly they wait for the step's. A partial sync only looks at placements.
        if (all) {
            SyncSettings(*c);
            // Comes after SyncSettings so that a changed layer counts. Colliders on layers 0 and 3
            // give their body the mask 9.
            if (c->attachedBody) c->attachedBody->colliderLayers |= 1u << (c->syncedLayer & 31);
        }
        const uint32_t version = c->transform.WorldVersion();
        if (version == c->syncedVersion) continue;
        c->syncedVersion = version;
        const vec3 scale = c->transform.LossyScale();
        if (scale != c->syncedScale) {
            backend.SetColliderScale(c->handle, scale);
            c->syncedScale = scale;
        }
        if (RigidBody* body = c->attachedBody) {
            Pose local;
            if (&body->sceneObject != &c->sceneObject) {
                const quat inv = glm::inverse(body->transform.Rotation());
                // The offset is in the body's rotated frame, with the body's scale not divided
                // out. For a body at (10, 0, 0) turned 90 degrees about Y and a collider at (10,
                // 0, -2), the local position is (2, 0, 0).
                local.position = inv * (c->transform.Position() - body->transform.Position());
                local.rotation = glm::normalize(inv * c->transform.Rotation());
            }
            // A moving body gives the colliders riding it new world versions; where the local pose
            // comes out the same, nothing is sent.
            if (!SamePose(local, c->syncedLocal)) {
                backend.SetColliderLocalPose(c->handle, local);
                c->syncedLocal = local;
            }
        } else {
            backend.SetColliderWorldPose(c->handle, {c->transform.Position(), c->transform.Rotation()});
        }
    }
}

void PhysicsSystem::Sync() {
    UpdateAttachments();
    SyncBodies();
    SyncColliders(true);
    syncedChanges = Transform::Changes();
    syncedFieldChanges = Transform::FieldChanges();
    coveredLayers = ~0u;
}

void PhysicsSystem::SyncForQuery(uint32_t layerMask) {
    // After a query on mask 1, one on mask 2 with nothing moved still syncs and brings
    // coveredLayers to 3; a query on mask 3 then returns here.
    if (syncedChanges == Transform::Changes() && !attachmentsDirty &&
        seenHierarchy == world.HierarchyVersion() && (layerMask & ~coveredLayers) == 0)
        return;
    if (syncedChanges == ~0ull || syncedFieldChanges != Transform::FieldChanges() || attachmentsDirty ||
        seenHierarchy != world.HierarchyVersion()) {
        Sync();
        return;
    }
    // Only placements changed: the bodies, and the colliders that ride one or moved lately, that
    // the query can meet.
    if (syncedChanges != Transform::Changes()) coveredLayers = 0;
    SyncBodies(layerMask);
    SyncColliders(false, layerMask);
    syncedChanges = Transform::Changes();
    coveredLayers |= layerMask;
}

void PhysicsSystem::WriteBack() {
    for (RigidBody* b : writeOrder) {
        if (!b->handle) continue;
        // A kinematic body is written only while pendingMove is set; sleeping dynamic bodies keep
        // the transform they have.
        if (b->isKinematic && !b->pendingMove) continue;
        if (!b->isKinematic && backend.IsSleeping(b->handle)) continue;
        const Pose pose = backend.GetPose(b->handle);
        b->transform.SetPositionAndRotation(pose.position, pose.rotation);
        // Records the version of this very write; otherwise the next SyncBodies would take the
        // simulated pose for a move made by code and send it back. With NoteLocal, a body that its
        // parent then moves counts as carried.
        b->syncedVersion = b->transform.WorldVersion();
        NoteLocal(*b);
        b->pendingMove = false;
    }
}

void PhysicsSystem::PhysicsStep(float step) {
    Sync();
    backend.Step(step);
    WriteBack();
    Dispatch();
}

namespace {

// A contact reaches every live component on the collider's own object and, when the collider
// belongs to a body on another object, on the body's object too. A handler that destroys the
// other side stops the delivery.
template <class Call>
void DeliverToOwners(Collider& self, const Ref<Collider>& other, Call&& call) {
    auto deliver = [&](SceneObject& o) {
        const auto& comps = o.Components();
        // Components are reached by index and the size is read again each turn, because a handler
        // may change the list while it is being walked.
        for (size_t i = 0; i < comps.size(); ++i) {
            Component* c = comps[i].get();
            if (!c->IsActiveAndEnabled() || !other) continue;
            call(*c);
        }
    };
    // Both owners are taken before the first call, because a handler may destroy self and its
    // attachedBody could then no longer be read.
    Ref<SceneObject> bodyObject(self.attachedBody ? &self.attachedBody->sceneObject : nullptr);
    Ref<SceneObject> own(&self.sceneObject);
    if (own) deliver(*own);
    if (bodyObject && bodyObject.Get() != own.Get()) deliver(*bodyObject);
}

}  // namespace

void PhysicsSystem::DeliverTrigger(Collider& self, Collider& other, ContactEventType type) {
    DeliverToOwners(self, Ref<Collider>(&other), [&](Component& c) {
        switch (type) {
            case ContactEventType::TriggerEnter: c.OnTriggerEnter(other); break;
            case ContactEventType::TriggerStay: c.OnTriggerStay(other); break;
            case ContactEventType::TriggerExit: c.OnTriggerExit(other); break;
            default: break;
        }
    });
}

void PhysicsSystem::DeliverCollision(Collider& self, const Collision& collision,
                                     ContactEventType type) {
    DeliverToOwners(self, Ref<Collider>(collision.collider), [&](Component& c) {
        switch (type) {
            case ContactEventType::CollisionEnter: c.OnCollisionEnter(collision); break;
            case ContactEventType::CollisionStay: c.OnCollisionStay(collision); break;
            case ContactEventType::CollisionExit: c.OnCollisionExit(collision); break;
            default: break;
        }
    });
}

void PhysicsSystem::Dispatch() {
    const auto& events = backend.Events();
    for (size_t i = 0; i < events.size(); ++i) {
        const ContactEvent& e = events[i];
        Collider* a = ColliderFromUserData(e.userDataA);
        Collider* b = ColliderFromUserData(e.userDataB);
        // An event with either collider gone is dropped for both sides, so a collider gets no exit
        // call for a partner already destroyed.
        if (!a || !b || a->IsDestroyed() || b->IsDestroyed()) continue;
        Ref<Collider> ra(a), rb(b);
        const bool trigger = e.type == ContactEventType::TriggerEnter ||
                             e.type == ContactEventType::TriggerStay ||
                             e.type == ContactEventType::TriggerExit;
        if (trigger) {
            DeliverTrigger(*a, *b, e.type);
            if (ra && rb) DeliverTrigger(*b, *a, e.type);
            continue;
        }
        const auto points = backend.Points(e);
        Collision forA{b, b->attachedBody, &b->sceneObject, e.relativeVelocity, points};
        DeliverCollision(*a, forA, e.type);
        if (!ra || !rb) continue;
        // Normals point from B towards A, so B's copy is reversed and each side gets normals
        // pointing towards itself. If A lands on a resting B at speed 3, A gets normal (0, 1, 0)
        // and velocity (0, -3, 0), B gets (0, -1, 0) and (0, 3, 0).
        flipped.assign(points.begin(), points.end());
        for (auto& p : flipped) p.normal = -p.normal;
        Collision forB{a, a->attachedBody, &a->sceneObject, -e.relativeVelocity, flipped};
        DeliverCollision(*b, forB, e.type);
    }
}

}  // namespace engine

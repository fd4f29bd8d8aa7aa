/*
 * Reads the ways of getting about in a level, mounts and fast travel, into its snapshot and finds
 * routes that use them. ReadMounts adds the mounts and opens the sources their horns can break, so
 * the source rows must be in place before it runs. ReadTravelLinks turns stations and balloons
 * into one-way links, which FindRoute then chains together. Walking between the links is decided
 * by a test the caller passes in; WalkableBetween is a test of that kind over the nav mesh.
 */
#include "app/level_travel.h"

#include <algorithm>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/runtime_type.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui_button.h"
#include "game/common/custom_trigger.h"
#include "game/mounts/dino_controller.h"
#include "game/mounts/dino_horn_breaker.h"
#include "game/mounts/dino_mount.h"
#include "game/player/rigid_player_controller.h"
#include "game/resources/resource_object.h"
#include "game/travel/fast_travel_air_balloon.h"
#include "game/travel/fast_travel_station.h"

namespace app {

namespace {

using engine::vec3;

// The collider's centre is local to the object; the fourth component of 1 makes the matrix apply
// the object's position too. Without a collider the object's own position stands in.
vec3 VolumeCentre(const engine::SceneObject& o) {
    if (const auto* c = o.GetComponent<engine::Collider>())
        return vec3(o.transform.LocalToWorld() * glm::vec4(c->center, 1.0f));
    return o.transform.Position();
}

bool Open(const engine::SceneObject& o) { return o.ActiveInHierarchy(); }

// A listener counts only if its method was resolved and its target is this very component, so a
// call of the same name on another object does not match.
template <class... A>
bool Calls(const engine::Event<A...>& event, const engine::Component& target, std::string_view method) {
    for (const engine::PersistentCall& call : event.PersistentListeners())
        if (call.target.Get() == &target && call.method && call.method->name == method) return true;
    return false;
}

// A point (a trigger volume or a button, on the object or below it) that calls `method` on `target`.
bool PointCalls(const engine::SceneObject* point, const engine::Component& target, std::string_view method) {
    // An unset point calls nothing, which lets MountFault pass its references in unchecked.
    if (!point) return false;
    std::vector<game::CustomTrigger*> triggers;
    point->GetComponentsInChildren(triggers, true);
    for (const game::CustomTrigger* t : triggers)
        if (Calls(t->OnEnter, target, method)) return true;
    std::vector<engine::UIButton*> buttons;
    point->GetComponentsInChildren(buttons, true);
    for (const engine::UIButton* b : buttons)
        if (Calls(b->OnClick, target, method)) return true;
    return false;
}

// The attack the "Attack" trigger starts, and whether its clip strikes.
bool AttackStrikes(const engine::AnimatorController& controller) {
    // One striking transition is enough; an Attack transition whose clip lacks the event does not
    // end the search.
    for (const engine::AnimatorTransition& t : controller.transitions) {
        const bool onAttack = std::any_of(t.conditions.begin(), t.conditions.end(), [](const auto& c) {
            return c.parameter == "Attack" &&
                   (c.mode == engine::ConditionMode::Trigger || c.mode == engine::ConditionMode::True);
        });
        // The target index is checked before it is used, since the state lookup below does no
        // range check.
        if (!onAttack || !t.usable || t.toIndex < 0 || t.toIndex >= static_cast<int>(controller.states.size())) continue;
        const engine::AnimationClip* clip = controller.states[static_cast<size_t>(t.toIndex)].clip;
        if (clip && std::any_of(clip->events.begin(), clip->events.end(),
                                [](const engine::ClipEvent& e) { return e.method == "TriggerResourceSensor"; }))
            return true;
    }
    return false;
}

const game::DinoHornBreaker* HornOf(const game::DinoMount& mount, std::span<game::DinoHornBreaker* const> horns) {
    for (const game::DinoHornBreaker* h : horns)
        if (h && h->dinoController.Get() == mount.dino.Get()) return h;
    return nullptr;
}

// The layer must be within 0..31, because shifting a 32-bit mask further, or by a negative amount,
// is undefined.
bool HornTouches(const game::DinoHornBreaker& horn, int layer) {
    const game::CustomTrigger* t = horn.hornTrigger.Get();
    return t && layer >= 0 && layer < 32 && ((t->GetLayers().bits >> layer) & 1u);
}

}  // namespace

// Returns the first fault found, or an empty string for a usable mount. The order matters, as
// later tests dereference what earlier ones have shown to be set.
std::string MountFault(const game::DinoMount& mount, std::span<game::DinoHornBreaker* const> horns) {
    const game::DinoController* dino = mount.dino.Get();
    if (!dino) return "it names no dinosaur";
    if (!mount.saddle) return "it has no saddle";
    if (!PointCalls(mount.mountTriggerGO.Get(), mount, "Mount")) return "its mount point does not call Mount";
    if (!PointCalls(mount.dismountTriggerGO.Get(), mount, "Dismount")) return "its dismount point does not call Dismount";
    const game::DinoHornBreaker* horn = HornOf(mount, horns);
    if (!horn) return "its dinosaur has no DinoHornBreaker";
    if (!horn->hornTrigger || !horn->resourceSensor) return "its horn has no horn volume or no strike sensor";
    const auto* animator = horn->sceneObject.GetComponent<engine::Animator>();
    // The dinosaur must attack with the same animator that sits on the horn's object; otherwise
    // the clips examined next would not be the ones it plays.
    if (!animator || dino->animator.Get() != animator || !animator->controller)
        return "its horn's object has no animator, or not the one the dinosaur attacks with";
    if (!AttackStrikes(*animator->controller))
        return "the attack its \"Attack\" trigger plays never calls TriggerResourceSensor, so the horn never strikes";
    return {};
}

// Adds a row for each mount, even a faulty one, and collects the horns of the rideable ones. Those
// horns then decide which hand-gathered sources are turned into horn sources.
void ReadMounts(std::span<game::DinoMount* const> mounts, std::span<game::DinoHornBreaker* const> horns, bool paths,
                LevelSnapshot& s) {
    std::vector<const game::DinoHornBreaker*> usable;
    for (const game::DinoMount* m : mounts) {
        Mount& row = s.mounts.Add();
        row.ref = const_cast<game::DinoMount*>(m);
        row.name = m->sceneObject.name;
        if (paths) row.path = m->sceneObject.Path();
        row.rideable = m->IsActiveAndEnabled() && MountFault(*m, horns).empty();
        row.ridden = m->IsRidden();
        const engine::SceneObject* on = m->mountTriggerGO.Get();
        // Separate from rideable: a sound mount is unavailable while its mount point is switched
        // off.
        row.available = on && Open(*on);
        if (on) row.mountPoint = VolumeCentre(*on);
        if (const game::DinoController* d = m->dino.Get()) row.at = d->transform.Position();
        if (const engine::SceneObject* off = m->dismountTriggerGO.Get()) {
            // A dismount button takes precedence over a place to walk to, so only one of the two
            // is filled in.
            if (auto* button = off->GetComponentInChildren<engine::UIButton>(true)) row.dismountButton = button;
            else row.dismountPoint = VolumeCentre(*off);
        }
        if (row.rideable)
            if (const game::DinoHornBreaker* h = HornOf(*m, horns)) usable.push_back(h);
    }
    // Without a usable horn the sources keep their old values and so still count as gathered by
    // hand.
    if (usable.empty()) return;
    for (Source& r : s.sources) {
        // Sources the vacuum already takes are left alone, so a horn does not lower the vacuum
        // level they need.
        if (r.how != SourceKind::Object || r.vacuum) continue;
        const auto* o = dynamic_cast<const game::ResourceObject*>(r.ref.Get());
        if (!o) continue;
        const engine::Collider* c = o->resourceCollider.Get();
        // The horn's trigger meets the collider, whose object may be on a different layer from the
        // resource object itself.
        const int layer = c ? c->sceneObject.Layer() : o->sceneObject.Layer();
        if (std::none_of(usable.begin(), usable.end(), [&](const auto* h) { return HornTouches(*h, layer); })) continue;
        // The horn takes the whole stock in one go, whatever the vacuum.
        r.how = SourceKind::Horn;
        // These two values make Gathers accept the source at vacuum level 1, provided its yield is
        // read from the row itself.
        r.vacuum = true;
        r.level = 1;
    }
}

// Links that cannot be used at the moment are still added with ready false, so the snapshot shows
// them while FindRoute passes them over. Targets without a place to arrive get no link.
void ReadTravelLinks(std::span<game::FastTravelStation* const> stations,
                     std::span<game::FastTravelAirBalloon* const> balloons, bool paths, LevelSnapshot& s) {
    for (const game::FastTravelStation* st : stations) {
        const auto* trigger = st->sceneObject.GetComponent<game::CustomTrigger>();
        const bool open = st->IsActiveAndEnabled() && trigger && trigger->IsActiveAndEnabled();
        // One link per target: a station with three valid targets gives three links that share an
        // entry but have their own exits.
        for (const auto& target : st->targetStations) {
            const game::FastTravelStation* to = target.Get();
            if (!to || !to->TravelPoint()) continue;
            TravelLink& link = s.links.Add();
            link.kind = LinkKind::Station;
            link.ref = const_cast<game::FastTravelStation*>(st);
            link.to = const_cast<game::FastTravelStation*>(to);
            link.name = st->sceneObject.name;
            if (paths) link.path = st->sceneObject.Path();
            link.entry = VolumeCentre(st->sceneObject);
            link.exit = to->TravelPoint()->transform.Position();
            // A station that lists itself keeps its link but is not ready, as travelling there
            // would lead nowhere new.
            link.ready = open && to != st;
        }
    }
    for (const game::FastTravelAirBalloon* b : balloons) {
        const game::CustomTrigger* basket = b->trigger.Get();
        const engine::SceneObject* arrival = b->arrivalPoint.Get();
        // Without a basket or an arrival point there is no entry or exit to record, so the balloon
        // is left out entirely.
        if (!basket || !arrival) continue;
        TravelLink& link = s.links.Add();
        link.kind = LinkKind::Balloon;
        link.ref = const_cast<game::FastTravelAirBalloon*>(b);
        link.name = b->sceneObject.name;
        if (paths) link.path = b->sceneObject.Path();
        link.entry = VolumeCentre(basket->sceneObject);
        link.exit = arrival->transform.Position();
        // A balloon in flight is not ready, so this value holds only for the moment of the read.
        link.ready = b->IsActiveAndEnabled() && !b->IsTravelling() && Open(basket->sceneObject) && b->departPoint &&
                     b->teleportationPoint;
    }
}

// Drops a point onto the ground at most 4 units below it, using the player's ground layers when
// there is a player. If nothing is hit, the point comes back unchanged.
vec3 GroundUnder(vec3 p) {
    const auto* player = game::RigidPlayerController::Instance.Get();
    const engine::LayerMask layers = player ? player->groundLayers : engine::LayerMask::Everything();
    engine::RaycastHitInfo hit;
    if (engine::Physics::Raycast(p, {0, -1, 0}, hit, 4.0f, layers, false)) return hit.point;
    return p;
}

// Both ends are brought down to the ground first, because trigger centres and travel points may
// hang in the air, away from the walkable surface.
bool WalkableBetween(vec3 from, vec3 to) {
    from = GroundUnder(from);
    to = GroundUnder(to);
    engine::NavMeshPath path;
    if (!engine::NavMesh::CalculatePath(from, to, path) || path.status != engine::NavPathStatus::Complete ||
        path.corners.empty())
        return false;
    // The end snapped to the surface must still be where `to` is, not on other ground nearby.
    const vec3 end = path.corners.back();
    // Sideways and height are judged apart. A path end 1 unit to the side and 2 below still
    // counts; one straight below by 3.5 does not, as that is likely another floor.
    return glm::length(glm::vec2(end.x - to.x, end.z - to.z)) < 1.5f && std::abs(end.y - to.y) < 3.0f;
}

// Searches breadth first over the links, one more link per round, so the first route found uses
// the fewest. The result holds the index of the link to take first and the number of links. A
// maxLinks of 0 allows walking only.
Route FindRoute(const LevelSnapshot& s, vec3 from, vec3 to, const FootTest& foot,
                std::span<const engine::Component* const> skipped, int maxLinks) {
    Route route;
    if (foot(from, to)) {
        route.found = true;
        return route;
    }
    // A place reached so far and the link that began the way there; -1 marks the start, where no
    // link has been taken.
    struct Step {
        vec3 at;
        int first;
    };
    std::vector<Step> frontier{{from, -1}};
    // Each link is followed at most once. That keeps loops between stations from running on, and
    // loses nothing, as an earlier round reached it with no more links.
    std::vector<uint8_t> used(s.links.size(), 0);
    for (int depth = 1; depth <= maxLinks && !frontier.empty(); ++depth) {
        std::vector<Step> next;
        for (const Step& here : frontier)
            for (size_t i = 0; i < s.links.size(); ++i) {
                const TravelLink& l = s.links[i];
                if (used[i] || !l.ready) continue;
                if (const engine::Component* c = l.ref.Get();
                    c && std::find(skipped.begin(), skipped.end(), c) != skipped.end())
                    continue;
                // Tested before the link is marked as used, so a link that cannot be reached on
                // foot from here stays open to other places in the frontier.
                if (!foot(here.at, l.entry)) continue;
                used[i] = 1;
                // Carries the first link along unchanged. On a way over links 4, 7 and 2 it stays
                // 4, since that is the one to head for now.
                const int first = here.first < 0 ? static_cast<int>(i) : here.first;
                if (foot(l.exit, to)) return {true, first, depth};
                next.push_back({l.exit, first});
            }
        frontier = std::move(next);
    }
    return route;
}

}  // namespace app

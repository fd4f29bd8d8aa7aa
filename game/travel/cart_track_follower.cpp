/*
 * Moves a cart along straight legs between track points. BuildTrack, run once at the start, turns
 * the designer's list into a closed route beginning at the point nearest the cart; MovePath checks
 * that a ride is possible and starts RidingTrack, which drives the legs in physics steps between
 * OnDepart and OnArrive. Later changes to trackPoints do not reach the route, because only OnStart
 * builds it.
 */
#include "game/travel/cart_track_follower.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/reflect/type_registry.h"

namespace game {

using engine::vec3;

void CartTrackFollower::Describe(engine::TypeBuilder<CartTrackFollower>& type) {
    type.Field("cart", &CartTrackFollower::cart)
        .Field("trackPoints", &CartTrackFollower::trackPoints)
        .Field("speed", &CartTrackFollower::speed)
        .Field("lookForward", &CartTrackFollower::lookForward)
        .Event("OnDepart", &CartTrackFollower::OnDepart)
        .Event("OnArrive", &CartTrackFollower::OnArrive)
        .Method("MovePath", &CartTrackFollower::MovePath);
}

void CartTrackFollower::OnStart() { BuildTrack(); }

void CartTrackFollower::BuildTrack() {
    // Cleared first, so with no cart or no usable points the route stays empty, which MovePath
    // turns down.
    actualTrack.clear();
    startIndex = -1;
    std::vector<engine::Ref<engine::SceneObject>> loop;
    for (const auto& p : trackPoints) {
        if (p) loop.push_back(p);
        else engine::Log::Warning("CartTrackFollower on " + sceneObject.Path() + " has a missing track point; it is left out.");
    }
    engine::SceneObject* c = cart.Get();
    if (loop.empty() || !c) return;
    const vec3 at = c->transform.Position();
    float best = 0;
    for (size_t i = 0; i < loop.size(); ++i) {
        const float d = glm::distance(at, loop[i]->transform.Position());
        // A startIndex of -1 marks that nothing is measured yet, so the first point is taken
        // whatever its distance. On a tie the earlier point stays. The index counts usable points,
        // not entries of trackPoints.
        if (startIndex < 0 || d < best) best = d, startIndex = static_cast<int>(i);
    }
    const size_t s = static_cast<size_t>(startIndex);
    // Rotates the list to the start point and closes it: with four points and the nearest at index
    // 2, the route is 2, 3, 0, 1, 2.
    actualTrack.insert(actualTrack.end(), loop.begin() + static_cast<std::ptrdiff_t>(s), loop.end());
    actualTrack.insert(actualTrack.end(), loop.begin(), loop.begin() + static_cast<std::ptrdiff_t>(s));
    actualTrack.push_back(loop[s]);
}

void CartTrackFollower::MovePath() {
    // A loop of one point is no track: the cart stays.
    if (actualTrack.size() <= 2 || !cart) return;
    // Written as a negation so that NaN is refused along with zero and negative speeds;
    // RidingTrack divides by this value.
    if (!(speed > 0)) {
        if (!warnedSpeed)
            engine::Log::Warning("CartTrackFollower on " + sceneObject.Path() + " has speed " + std::to_string(speed) +
                                 "; the cart stays.");
        warnedSpeed = true;
        return;
    }
    // A call during a ride drops that ride without its OnArrive and starts the route over from
    // where the cart now is.
    StopRoutine(riding);
    riding = StartRoutine(RidingTrack());
}

engine::Routine CartTrackFollower::RidingTrack() {
    OnDepart.Invoke();
    // The first target is entry 1, since the cart already stands near entry 0. Each leg starts
    // from the cart's actual position, so a point that has since gone is skipped and the cart
    // heads straight for the one after.
    for (size_t i = 0; i + 1 < actualTrack.size(); ++i) {
        engine::SceneObject* c = cart.Get();
        engine::SceneObject* next = actualTrack[i + 1].Get();
        if (!c) co_return;
        if (!next) continue;
        const vec3 start = c->transform.Position();
        const vec3 end = next->transform.Position();
        const vec3 startHeading = c->transform.Forward();
        const vec3 targetHeading = next->transform.Right();
        // Time is distance over speed, so long and short legs run at the same pace: 6 metres at
        // the default 3 m/s take 2 seconds.
        const float duration = glm::distance(start, end) / speed;
        const double begin = engine::Time::Now();
        for (;;) {
            const float elapsed = static_cast<float>(engine::Time::Now() - begin);
            // A leg of no length has a duration of 0 and leaves here before the division below.
            if (!(duration > 0) || elapsed >= duration) break;
            const float t = std::clamp(elapsed / duration, 0.0f, 1.0f);
            c->transform.SetPosition(start + t * (end - start));
            const vec3 heading = startHeading + t * (targetHeading - startHeading);
            // Headings blended half-way between opposite ones have no direction: keep the last.
            if (lookForward && glm::length(heading) > 1e-3f) c->transform.SetForward(glm::normalize(heading));
            co_await engine::NextPhysicsStep();
            // The cart may have been destroyed during the wait; the ride then ends without
            // OnArrive.
            if (!(c = cart.Get())) co_return;
        }
        // The loop stops short of the end, so the cart is put exactly on the point and small
        // errors do not carry into the next leg.
        c->transform.SetPosition(end);
        if (lookForward && glm::length(targetHeading) > 1e-3f) c->transform.SetForward(targetHeading);
    }
    OnArrive.Invoke();
}

}  // namespace game

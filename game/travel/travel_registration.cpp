/*
 * Lists the travel components for the type registry, pairing each class with a name.
 */
#include "game/travel/travel_registration.h"

#include "engine/reflect/type_registry.h"
#include "game/travel/bezier_spline.h"
#include "game/travel/cart_track_follower.h"
#include "game/travel/cube_fx_controller.h"
#include "game/travel/fast_travel_air_balloon.h"
#include "game/travel/fast_travel_button.h"
#include "game/travel/fast_travel_station.h"
#include "game/travel/spline_follower.h"

namespace game {

// The names are plain strings, independent of the C++ identifiers: renaming a class leaves its
// registered name as it was until the string is edited too, and anything that looks a type up by
// name depends on that string.
void RegisterTravelTypes(engine::TypeRegistry& registry) {
    registry.Register<FastTravelStation>("FastTravelStation");
    registry.Register<FastTravelButton>("FastTravelButton");
    registry.Register<FastTravelAirBalloon>("FastTravelAirBalloon");
    registry.Register<CartTrackFollower>("CartTrackFollower");
    registry.Register<BezierSpline>("BezierSpline");
    registry.Register<SplineFollower>("SplineFollower");
    registry.Register<CubeFX_Controller>("CubeFX_Controller");
}

}  // namespace game

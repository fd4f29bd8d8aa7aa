#include "game/map/map_registration.h"

#include "engine/anim/animation_clip.h"
#include "engine/reflect/type_registry.h"
#include "engine/ui/rect_transform.h"
#include "game/map/game_map.h"

namespace game {

void RegisterMapTypes(engine::TypeRegistry& registry) {
    registry.Register<GameMap>("GameMap");
    // The map's icon travels and its clouds drift by their placement on the panel.
    for (int axis = 0; axis < 2; ++axis)
        engine::AnimatedProperties::Register(
            "RectTransform", axis == 0 ? "anchoredPosition.x" : "anchoredPosition.y",
            [axis](engine::Component& c, float v) { static_cast<engine::RectTransform&>(c).anchoredPosition[axis] = v; },
            [axis](engine::Component& c) { return static_cast<engine::RectTransform&>(c).anchoredPosition[axis]; });
}

}  // namespace game

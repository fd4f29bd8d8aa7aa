#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {

// The gold chests and their reward popup.
void RegisterRewardTypes(engine::TypeRegistry& registry);

}  // namespace game

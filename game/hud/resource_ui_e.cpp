// Placeholder bodies so the other modules link while the pop-up is being written; replaced by the
// real ones.
#include "game/hud/resource_ui_e.h"

namespace game {

void ResourceUIE::ShowAcquiredResource(int, const std::string&) {}
void ResourceUIE::ShowUpgradeAlert(int) {}
void ResourceUIE::SetTextColor(engine::Color) {}

}  // namespace game

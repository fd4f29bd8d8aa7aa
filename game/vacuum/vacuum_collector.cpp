// Placeholder bodies so the other modules link while the collector is being written; replaced by
// the real ones.
#include "game/vacuum/vacuum_collector.h"

namespace game {

void VacuumCollector::CollectChunk(ResourceChunk*) {}
void VacuumCollector::SpitChunk(const Resource*, engine::SceneObject*) {}

}  // namespace game

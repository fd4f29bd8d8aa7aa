#pragma once

namespace game {

class ResourceConsumer;

// Writes a completing consumer's amounts under its key at once, every requirement at least at
// its required amount, so the completion flush that follows carries a value that loads complete.
// The consumer's own debounced save of its last step would otherwise land only after that flush,
// and a kill in between would bring the consumer back incomplete after its rewards were paid.
void StoreCompletedAmounts(const ResourceConsumer& consumer);

}  // namespace game

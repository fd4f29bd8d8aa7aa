#pragma once

namespace engine {

class TypeRegistry;

// Registers the types of every engine module, so data files can name them. Hosts call it once
// at start-up, before the project settings load (they hold the execution-order table).
void RegisterEngineTypes(TypeRegistry& registry);

}  // namespace engine

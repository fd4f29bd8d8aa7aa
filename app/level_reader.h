#pragma once
// Reads a level's snapshot (level_model.h) out of its live world. Each mechanic has one reader
// in kReaders (level_reader.cpp): a function that asks for the component types it reads and
// adds its rows to the snapshot. autoplay_planner.h says what else a new mechanic needs.
#include <memory>

#include "app/level_model.h"

namespace engine {
class World;
}  // namespace engine

namespace app {

struct ReadOptions {
    bool paths = false;  // fill each row's object path (the checker's reports name them)
    // Learn what the pools hand out from their objects in the level, and for a pool that has
    // handed out nothing yet guess that any vacuum takes it (the bot finds out by stepping on
    // its pad). Off for the level checker, which copies one object of every pool itself.
    bool livePools = true;
};

class ComponentListing;

// Keeps the lists of the level's components between reads: listing walks every object, so
// the lists are made again only when objects came or went and a few seconds have passed (or
// when asked to); in between they are only cleared of what was torn down.
class LevelReader {
public:
    LevelReader();
    ~LevelReader();
    LevelReader(const LevelReader&) = delete;
    LevelReader& operator=(const LevelReader&) = delete;

    // Fills `out` (cleared first) from `world`. With `fresh` every list is made again first.
    void Read(engine::World& world, LevelSnapshot& out, const ReadOptions& options = {},
              bool fresh = false);

private:
    std::unique_ptr<ComponentListing> listing;
};

}  // namespace app

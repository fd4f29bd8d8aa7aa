#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/nav/nav_mesh_builder.h"

namespace {

using engine::BuildNavMesh;
using engine::NavBakeStats;
using engine::NavBuildSettings;
using engine::NavGeometry;
using engine::NavMeshDigest;
using engine::NavTileCache;
using engine::vec3;

// A 60 m square of ground (a grid of tiles at the default sampling) with a few crates on it.
NavGeometry Yard() {
    NavGeometry g;
    g.AddBox(glm::translate(glm::mat4(1), vec3(0, -0.25f, 0)), vec3(60, 0.5f, 60), true);
    for (vec3 at : {vec3(-20, 0.5f, -20), vec3(5, 0.5f, 3), vec3(18, 0.5f, -9)})
        g.AddBox(glm::translate(glm::mat4(1), at), vec3(2, 1, 2), false);
    return g;
}

uint64_t FreshDigest(const NavGeometry& g, const NavBuildSettings& s) {
    const engine::NavMeshData mesh = BuildNavMesh(g, s);
    return mesh ? NavMeshDigest(*mesh) : 0;
}

// Baking again through the cache redoes only the tiles whose input changed, and what it makes is
// what a bake from nothing makes of the same ground: a crate put down in one corner and taken
// away again, and ground that grows at the far edge.
TEST(NavTileCacheTest, BakesAgainOnlyWhatChangedAndMatchesAFreshBake) {
    const NavBuildSettings settings;
    NavTileCache cache;
    NavBakeStats stats;
    NavGeometry yard = Yard();
    engine::NavMeshData first = BuildNavMesh(yard, settings, &stats, &cache);
    ASSERT_TRUE(first);
    EXPECT_EQ(stats.reusedTiles, 0);
    const int tiles = stats.tiles;
    ASSERT_GE(tiles, 9);
    const uint64_t plain = NavMeshDigest(*first);
    EXPECT_EQ(plain, FreshDigest(yard, settings));

    NavGeometry crate = Yard();
    crate.AddBox(glm::translate(glm::mat4(1), vec3(25, 0.5f, 25)), vec3(3, 1, 3), false);
    engine::NavMeshData second = BuildNavMesh(crate, settings, &stats, &cache);
    ASSERT_TRUE(second);
    EXPECT_GT(stats.reusedTiles, 0);
    EXPECT_LT(stats.reusedTiles, tiles);
    EXPECT_NE(NavMeshDigest(*second), plain);
    EXPECT_EQ(NavMeshDigest(*second), FreshDigest(crate, settings));

    engine::NavMeshData third = BuildNavMesh(yard, settings, &stats, &cache);
    ASSERT_TRUE(third);
    EXPECT_EQ(NavMeshDigest(*third), plain);

    // Ground beyond the edge moves the level's bounds: whatever is reused still matches.
    NavGeometry grown = Yard();
    grown.AddBox(glm::translate(glm::mat4(1), vec3(0, -0.25f, 45)), vec3(20, 0.5f, 30), true);
    engine::NavMeshData fourth = BuildNavMesh(grown, settings, &stats, &cache);
    ASSERT_TRUE(fourth);
    EXPECT_EQ(NavMeshDigest(*fourth), FreshDigest(grown, settings));
}

// Other agents or sampling make other tiles: nothing is taken from the cache.
TEST(NavTileCacheTest, NewSettingsBakeEveryTileAgain) {
    NavTileCache cache;
    NavBakeStats stats;
    const NavGeometry yard = Yard();
    ASSERT_TRUE(BuildNavMesh(yard, NavBuildSettings{}, &stats, &cache));
    NavBuildSettings wider;
    wider.agentRadius = 0.8f;
    engine::NavMeshData mesh = BuildNavMesh(yard, wider, &stats, &cache);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(stats.reusedTiles, 0);
    EXPECT_EQ(NavMeshDigest(*mesh), FreshDigest(yard, wider));
}

}  // namespace

#pragma once
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace engine {

// An asynchronous scene load. Progress rises to 0.9 while loading; IsDone turns true only after
// the new scene's OnStart pass.
class AsyncOperation {
public:
    AsyncOperation();
    ~AsyncOperation();
    int buildIndex = -1;
    float progress = 0;
    bool IsDone() const { return done; }

private:
    friend class SceneManager;
    bool done = false;
    int stage = 0;
    std::unique_ptr<nlohmann::json> document;
    std::vector<SceneObject*> roots;
    Scene* scene = nullptr;
};

// Loads scenes by build index from the project's scene list.
class SceneManager : public WorldSystem {
public:
    explicit SceneManager(World& world);
    ~SceneManager() override;
    static SceneManager* Instance() { return instance; }

    // Null, with an error line, for an unknown build index. Loads requested while one runs wait
    // their turn.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    // Loads at once (start-up, tests): the old scene is torn down, the new one started.
    bool LoadScene(int buildIndex);
    // Loads a scene file that is not in the list (tools, tests).
    bool LoadSceneFile(const std::string& path, int buildIndex = -1);
    int ActiveBuildIndex() const;
    int SceneCountInBuild() const;
    bool IsLoading() const { return !queue.empty(); }

    void EndOfFrame() override;

private:
    bool Advance(AsyncOperation& op);
    void Activate(AsyncOperation& op);
    bool Prepare(AsyncOperation& op, const std::string& path);

    static inline SceneManager* instance = nullptr;
    World& world;
    std::vector<std::shared_ptr<AsyncOperation>> queue;
};

}  // namespace engine

/*
 * Turns entries of the project's scene list into live scenes in the world. A request joins a
 * queue, and EndOfFrame moves only the front one a stage further per call, so a load spans several
 * frames. The second stage reads the file and builds its objects; the last swaps the new scene in
 * and tears the old ones down. The two immediate loads go through the same build and swap without
 * waiting in the queue.
 */
#include "engine/assets/scene_manager.h"

#include <nlohmann/json.hpp>

#include "engine/assets/asset_database.h"
#include "engine/assets/object_builder.h"
#include "engine/assets/project_settings.h"
#include "engine/core/log.h"

namespace engine {

AsyncOperation::AsyncOperation() = default;
AsyncOperation::~AsyncOperation() = default;

SceneManager::SceneManager(World& w) : world(w) {
    instance = this;
    world.AddSystem(this);
}

SceneManager::~SceneManager() {
    world.RemoveSystem(this);
    // A manager constructed later takes over the pointer, so only the current holder clears it.
    if (instance == this) instance = nullptr;
}

int SceneManager::SceneCountInBuild() const {
    return static_cast<int>(ProjectSettings::Instance().scenes.size());
}

int SceneManager::ActiveBuildIndex() const {
    return world.ActiveScene().buildIndex;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= SceneCountInBuild()) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) +
                   " is not in the scene list (" + std::to_string(SceneCountInBuild()) +
                   " scenes).");
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    op->buildIndex = buildIndex;
    queue.push_back(op);
    return op;
}

// Leaves op.scene set even when the file can't be read, because Activate dereferences it either
// way; the result is then an empty scene.
bool SceneManager::Prepare(AsyncOperation& op, const std::string& path) {
    if (auto document = AssetDatabase::Instance().ReadJson(path))
        op.document = std::make_unique<nlohmann::json>(std::move(*document));
    // The file's stem is a provisional name: "levels/intro.json" gives "intro" until a "name"
    // string in the document replaces it.
    Scene& scene = world.CreateScene(std::filesystem::path(path).stem().string(), op.buildIndex);
    scene.path = path;
    op.scene = &scene;
    if (!op.document) return false;
    ObjectBuilder builder(world, path);
    const auto& doc = *op.document;
    if (doc.is_object() && doc.contains("objects")) {
        op.roots = builder.BuildList(doc["objects"], nullptr, &scene);
    } else {
        Log::Error(path + ": a scene needs an \"objects\" list");
    }
    builder.Finish();
    if (doc.is_object() && doc.contains("name") && doc["name"].is_string())
        scene.name = doc["name"].get<std::string>();
    // The reference doc points into this document, so it can go only after the last read.
    op.document.reset();
    return true;
}

void SceneManager::Activate(AsyncOperation& op) {
    // Everything not kept goes first, with OnDisable and OnDestroy.
    std::vector<Scene*> old;
    for (const auto& s : world.Scenes())
        if (s.get() != op.scene && !s->keptAcrossLoads) old.push_back(s.get());
    // The new scene becomes active before the old ones unload, so the active scene is never one
    // being torn down.
    world.SetActiveScene(*op.scene);
    for (Scene* s : old) world.UnloadScene(*s);
    world.Activate(op.roots);
    world.StartPending();
    op.progress = 1.0f;
    op.done = true;
}

bool SceneManager::Advance(AsyncOperation& op) {
    const auto& scenes = ProjectSettings::Instance().scenes;
    // The stage counts up on each call: progress goes 0.3, 0.6, 0.9, then the fourth call
    // activates and returns true.
    switch (op.stage++) {
        case 0: op.progress = 0.3f; return false;
        case 1:
            Prepare(op, scenes[static_cast<size_t>(op.buildIndex)]);
            op.progress = 0.6f;
            return false;
        case 2: op.progress = 0.9f; return false;
        default: Activate(op); return true;
    }
}

void SceneManager::EndOfFrame() {
    if (queue.empty()) return;
    // The shared copy keeps the operation alive if a callback during activation queues another
    // load and the vector reallocates; new requests join at the back, so the front is still this
    // one.
    auto op = queue.front();
    if (Advance(*op)) queue.erase(queue.begin());
}

bool SceneManager::LoadScene(int buildIndex) {
    auto op = LoadSceneAsync(buildIndex);
    if (!op) return false;
    // Runs this load through at once, ahead of any queued ones.
    queue.pop_back();
    while (!Advance(*op)) {}
    return true;
}

bool SceneManager::LoadSceneFile(const std::string& path, int buildIndex) {
    AsyncOperation op;
    op.buildIndex = buildIndex;
    const bool ok = Prepare(op, path);
    Activate(op);
    return ok;
}

}  // namespace engine

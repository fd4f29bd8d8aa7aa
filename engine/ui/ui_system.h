#pragma once
#include <array>
#include <functional>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/pointer_handler.h"
#include "engine/ui/rect_transform.h"
#include "engine/render/camera.h"

namespace engine {

class Canvas;
class RenderSystem;
class UIGraphic;
class UiDrawList;

// Pixels with the origin bottom-left; z is the clip-space w, positive in front of the camera.
vec3 WorldToScreenPoint(const glm::mat4& viewProjection, vec3 worldPoint, vec2 screenSize);

// One graphic as laid out this pass, in draw order.
struct UIDrawNode {
    Ref<UIGraphic> graphic;
    const Canvas* canvas = nullptr;
    std::array<vec2, 4> corners{};  // screen pixels: bottom-left, top-left, top-right, bottom-right
    float alpha = 1;                // product of the canvas groups above
    bool blocksRaycasts = true;
    bool interactable = true;
};

// The UI of one world: lays out every canvas in UpdateUI, answers "is this point over UI", and
// routes the primary pointer to PointerHandler components (press, drag, release, click).
// The screen is the cameras' screen (the render viewport; 1280 x 720 headless) unless set here;
// the safe area is the whole screen unless set (phones with notches).
class UISystem : public WorldSystem {
public:
    // Joins the world's frame until destroyed.
    explicit UISystem(World& world);
    ~UISystem() override;
    UISystem(const UISystem&) = delete;
    UISystem& operator=(const UISystem&) = delete;

    // The UI system of the current world, or null.
    static UISystem* Current();

    void SetScreenSize(vec2 pixels);
    vec2 ScreenSize() const;
    // Pixels, origin bottom-left; clipped to the screen. Follows the screen until set.
    void SetSafeArea(const RectF& pixels);
    RectF SafeArea() const;

    // Projects world canvases: the main camera's view-projection unless one is set here.
    void SetWorldViewProjection(const glm::mat4& viewProjection);
    void ClearWorldViewProjection() { hasWorldViewProjection = false; }
    glm::mat4 WorldViewProjection() const;
    vec3 WorldToScreenPoint(vec3 worldPoint) const;

    // Answers whether a ray hits a world object on the given layers; physics provides it.
    using WorldRaycast =
        std::function<bool(const Ray& ray, float maxDistance, LayerMask layers, bool includeTriggers)>;
    void SetWorldRaycast(WorldRaycast raycast) { worldRaycast = std::move(raycast); }
    // False without a ray caster (reported once).
    bool RaycastWorld(const Ray& ray, float maxDistance, LayerMask layers, bool includeTriggers) const;

    // Hit tests run against the UI as it stands now, topmost graphic first; only enabled raycast
    // targets outside non-blocking canvas groups count.
    bool IsPointerOverUI(vec2 screenPoint);
    bool IsPointerOverUI();  // at the primary pointer
    UIGraphic* RaycastGraphic(vec2 screenPoint);

    // Lays out every canvas now; the graphics come back in draw order.
    const std::vector<UIDrawNode>& Layout();
    // The result of the last layout.
    const std::vector<UIDrawNode>& DrawNodes() const { return nodes; }

    void UpdateUI(float dt) override;

    // Canvases register themselves while enabled.
    void AddCanvas(Canvas* canvas);
    void RemoveCanvas(Canvas* canvas);

private:
    void Visit(SceneObject& object, const Canvas& canvas, const RectPlacement& placement,
               float alpha, bool blocks, bool interactable);
    Component* FindHandler(UIGraphic* graphic) const;
    UIGraphic* TopGraphicAt(vec2 screenPoint) const;  // in the last layout
    void DispatchPointer();

    World& world;
    vec2 screenSize{0};  // zero: follow the cameras' screen
    RectF safeArea{};
    bool safeAreaSet = false;
    glm::mat4 worldViewProjection{1};
    bool hasWorldViewProjection = false;
    WorldRaycast worldRaycast;
    mutable bool reportedNoRaycast = false;

    std::vector<Ref<Canvas>> canvases;
    std::vector<Canvas*> sorted;
    std::vector<Canvas*> canvasScratch;
    std::vector<size_t> sortScratch;
    std::vector<UIDrawNode> nodes;

    Ref<Component> pressTarget;
    PointerEventData press;
    bool pressing = false;
};

}  // namespace engine

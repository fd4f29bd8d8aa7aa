#pragma once
#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/pointer_handler.h"
#include "engine/ui/pointer_source.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class Canvas;
class Font;
class RenderBackend;
class RenderSystem;
class UIGraphic;
class UIImage;
class UIText;
class UiDrawList;
struct TextureHandle;

// Pixels with the origin bottom-left; z is the clip-space w, positive in front of the camera.
vec3 WorldToScreenPoint(const glm::mat4& viewProjection, vec3 worldPoint, vec2 screenSize);

// One graphic as laid out this pass, in draw order.
struct UIDrawNode {
    Ref<UIGraphic> graphic;
    const Canvas* canvas = nullptr;
    std::array<vec2, 4> corners{};  // screen pixels: bottom-left, top-left, top-right, bottom-right
    float pixelsPerUnit = 1;        // canvas units to pixels, for text sizes
    float alpha = 1;                // product of the canvas groups above
    bool blocksRaycasts = true;
    bool interactable = true;
};

// The UI of one world: lays out every canvas in UpdateUI, answers "is this point over UI",
// routes the primary pointer to PointerHandler components (press, drag, release, click) and
// turns the layout into the render system's screen-space triangles (BuildDrawList).
// The screen is the cameras' screen (the render viewport; 1280 x 720 headless) unless set here;
// the safe area is the whole screen unless set (phones with notches).
class UISystem : public WorldSystem {
public:
    // Joins the world's frame until destroyed, and draws through the render system if there is
    // one (see AttachRenderer).
    explicit UISystem(World& world);
    ~UISystem() override;
    UISystem(const UISystem&) = delete;
    UISystem& operator=(const UISystem&) = delete;

    // The UI system of the running world, or null.
    static UISystem* Instance() { return instance; }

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

    // Appends every visible graphic in draw order: images as quads (or their filled part) with
    // their sprite, labels through the font module. Sprites and fonts load on first use through
    // `backend`; one that cannot load logs once and draws as plain colour (or not, for text).
    // Pixels are scaled from the UI's screen size to the viewport when they differ.
    void BuildDrawList(UiDrawList& list, glm::ivec2 viewport, RenderBackend* backend);
    // Makes the render system call BuildDrawList each frame; replaces an earlier attachment.
    void AttachRenderer(RenderSystem& render);

    // Canvases register themselves while enabled.
    void AddCanvas(Canvas* canvas);
    void RemoveCanvas(Canvas* canvas);

private:
    void Visit(SceneObject& object, const Canvas& canvas, const RectPlacement& placement,
               float alpha, bool blocks, bool interactable);
    Component* FindHandler(UIGraphic* graphic) const;
    UIGraphic* TopGraphicAt(vec2 screenPoint) const;  // in the last layout
    void DispatchPointer();
    void DispatchHover();
    void AppendImage(UiDrawList& list, const UIDrawNode& node, const UIImage& image, vec4 color,
                     RenderBackend* backend);
    void AppendText(UiDrawList& list, const UIDrawNode& node, const UIText& text, vec4 color,
                    RenderBackend* backend);
    // The texture of a sprite and its size in pixels (0 x 0 when it did not load).
    TextureHandle SpriteTexture(const std::string& path, RenderBackend* backend, glm::ivec2* size = nullptr);
    const Font* FontFor(const std::string& path, RenderBackend* backend);
    void ReleaseRenderResources();

    static inline UISystem* instance = nullptr;
    World& world;
    vec2 screenSize{0};  // zero: follow the cameras' screen
    RectF safeArea{};
    bool safeAreaSet = false;
    glm::mat4 worldViewProjection{1};
    bool hasWorldViewProjection = false;

    std::vector<Ref<Canvas>> canvases;
    std::vector<Canvas*> sorted;
    std::vector<Canvas*> canvasScratch;
    std::vector<size_t> sortScratch;
    std::vector<UIDrawNode> nodes;

    RenderSystem* renderer = nullptr;
    RenderBackend* resourceOwner = nullptr;  // where the cached textures live
    struct Sprite {
        uint32_t texture = 0;  // 0 when unloadable
        glm::ivec2 size{0};
    };
    std::unordered_map<std::string, Sprite> sprites;
    std::unordered_map<std::string, std::unique_ptr<Font>> fonts;  // null when unloadable
    std::vector<vec2> fillScratch, uvScratch;

    Ref<Component> pressTarget;
    PointerEventData press;
    bool pressing = false;
    Ref<SceneObject> hoverTarget;  // the object whose handlers the pointer is over
    vec2 hoverPosition{-1};
};

}  // namespace engine

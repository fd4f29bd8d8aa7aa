#pragma once
#include "engine/core/component.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class UISystem;

enum class CanvasRenderMode { ScreenOverlay, WorldSpace };
enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

// The root of a UI tree. A screen canvas covers the screen and sizes its units from the screen:
// with ScaleWithScreenSize one canvas unit is scaleFactor pixels, where the factor blends the
// width and height ratios to the reference resolution (logarithmically, by matchWidthOrHeight:
// 0 follows the width, 1 the height). A world canvas lies in its object's XY plane, one unit per
// world unit of its transform, and is projected with the UI system's world camera.
// Canvases below another canvas are laid out as part of it. Screen canvases draw over world
// canvases, in sortingOrder, then in tree order. A world canvas with faceCamera keeps its place
// and size but turns its face to the main camera, so a panel reads the right way round from
// wherever it is seen.
class Canvas : public Component {
public:
    static void Describe(TypeBuilder<Canvas>& type);

    CanvasRenderMode renderMode = CanvasRenderMode::ScreenOverlay;
    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    vec2 referenceResolution{1920, 1080};
    float matchWidthOrHeight = 0.5f;
    float constantScaleFactor = 1;  // pixels per unit with ConstantPixelSize
    int sortingOrder = 0;
    bool faceCamera = false;  // world canvases only

    // Pixels per canvas unit (1 for world canvases).
    float ScaleFactor() const;
    // The pixel size of the screen this canvas draws on.
    vec2 ScreenSize() const;
    bool IsWorldSpace() const { return renderMode == CanvasRenderMode::WorldSpace; }
    // Whether no enabled canvas sits above this one.
    bool IsRoot() const;
    // The canvas's own rectangle on its plane.
    RectPlacement RootPlacement() const;
    // Canvas plane to screen pixels; false behind a world canvas's camera.
    bool CanvasToScreen(vec2 canvasPoint, vec2& screenPoint) const;
    bool ScreenToCanvas(vec2 screenPoint, vec2& canvasPoint) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    UISystem* System() const;
    // The canvas plane's own space into the world.
    glm::mat4 PlaneToWorld() const;
};

}  // namespace engine

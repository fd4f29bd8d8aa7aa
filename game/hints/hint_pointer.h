#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class RectTransform;
class UIImage;
}  // namespace engine

namespace game {

class RigidPlayerController;

// The hint arrow: pinned at the screen edge nearest an off-screen target and turned toward it;
// hidden while the target is on the screen. The interface draws no rotated images, so the arrow
// shows the sprite drawn for its quarter turn.
class HintPointer : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<HintPointer>& type);

    engine::Ref<engine::UIImage> pointerIMG;       // designer-set
    engine::Ref<engine::UIImage> iconIMG;          // designer-set
    engine::Ref<engine::RectTransform> iconPivot;  // designer-set: where the icon sits in the arrow
    float borderSize = 100;                        // designer-set, screen pixels
    // Designer-set: the arrow's sprite pointing up, left, down and right (0, 90, 180, 270 degrees).
    std::string upSprite, leftSprite, downSprite, rightSprite;
    engine::Ref<engine::SceneObject> target;

    void Show(engine::SceneObject* newTarget, const std::string& icon);
    void Hide();

    // Where the arrow stands for a target at this screen point (x, y in pixels from the lower
    // left, z its distance in front of the camera) on a screen of this size; false when the
    // target is on the screen. A target behind the camera is pinned to the edge it lies toward.
    static bool PlaceOnEdge(engine::vec3 screenPoint, engine::vec2 screen, float border,
                            engine::vec2& at, float& angle);

    bool ImagesShown() const { return imagesShown; }
    float Angle() const { return angle; }
    engine::vec2 ScreenPosition() const { return at; }

protected:
    void OnCreate() override;
    void OnLateUpdate() override;

private:
    void SetImagesShown(bool shown);
    void Place(engine::vec2 screenPoint);

    engine::Ref<RigidPlayerController> player;
    bool imagesShown = true;
    float angle = 0;
    engine::vec2 at{0};
};

}  // namespace game

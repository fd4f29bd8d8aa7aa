#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class MeshRenderer;
}

namespace game {

// A piece of scenery that turns see-through while it stands between the camera and the player.
// Only the alpha of its renderers' "_BaseColor" changes, all renderers together; a fade that
// turns round half-way starts from the opacity reached, so there is never a jump.
class FadebleObject : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<FadebleObject>& type);

    // designer-set; left empty, every renderer under this object fades
    std::vector<engine::Ref<engine::MeshRenderer>> meshRenderers;
    float minAlpha = 0.3f;         // designer-set, opacity while faded
    float fadeInDuration = 0.4f;   // designer-set, seconds back to opaque
    float fadeOutDuration = 0.25f; // designer-set, seconds to see-through

    void FadeObjects(bool value);
    bool IsFaded() const { return isFaded; }
    // The opacity the renderers show now (the first renderer's).
    float CurrentAlpha() const;

protected:
    void OnStart() override;
    void OnDisable() override;

private:
    engine::Routine FadingObjects(float duration);
    void GatherRenderers();
    void SetAlphaAt(float t);
    void SetAlpha(float alpha);

    bool isFaded = false;
    bool gathered = false;
    engine::RoutineHandle fading;
    std::vector<engine::Color> startColors;
    std::vector<engine::Color> endColors;
};

}  // namespace game

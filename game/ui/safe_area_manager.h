#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Canvas;
class RectTransform;
}  // namespace engine

namespace game {

// Keeps UI panels clear of notches and rounded corners: once at start, anchors each rectangle to
// the screen's safe area. Not re-applied when the screen turns.
class SafeAreaManager : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<SafeAreaManager>& type);

    engine::Ref<engine::Canvas> canvas;                                 // designer-set
    std::vector<engine::Ref<engine::RectTransform>> safeAreaTransforms;  // designer-set

    void ApplySafeArea();

protected:
    void OnStart() override;
};

}  // namespace game

#pragma once
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class UIElement;
}  // namespace engine

namespace game {

class LevelManager;

// Thanks the player once after the last level has been finished, at the start of the next
// cycle's first level, through the popup queue (after a rating popup asked for at the same start).
class ThanksForPlayingPopup : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ThanksForPlayingPopup>& type);

    engine::Ref<engine::UIElement> thanksDemoPopup;  // designer-set
    engine::Ref<LevelManager> levelManager;          // taken at start

    void HidePup();

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    void OnLevelStart(int level);
};

}  // namespace game

#pragma once
#include "engine/core/component.h"

namespace engine {

// Fades and gates a whole UI subtree: alpha multiplies into every graphic below (nested groups
// multiply), interactable off disables the buttons below, blocksRaycasts off lets the pointer
// through everything below. ignoreParentGroups starts afresh from this group.
class CanvasGroup : public Component {
public:
    static void Describe(TypeBuilder<CanvasGroup>& type);

    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    float Alpha() const;  // clamped to [0, 1]
    void SetAlpha(float value);
};

}  // namespace engine

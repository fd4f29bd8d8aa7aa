#pragma once
#include "engine/core/component.h"

namespace engine {

// Stacks the active child rectangles anchored at its middle row from the top down, `spacing`
// apart inside `padding`, and with fitHeight sizes its own rectangle to them: a panel of
// requirement rows is as tall as the rows it shows. Children anchored to its top or bottom edge
// (a title, a badge) keep their place. Applied at each layout pass.
class UIStack : public Component {
public:
    static void Describe(TypeBuilder<UIStack>& type);

    float padding = 16;  // canvas units above the first row and below the last
    float spacing = 8;
    bool fitHeight = true;
    float minHeight = 0;

    void Arrange();
};

}  // namespace engine

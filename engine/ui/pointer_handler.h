#pragma once
#include "engine/core/math.h"

namespace engine {

struct PointerEventData {
    vec2 position{0};       // pixels, origin bottom-left
    vec2 pressPosition{0};  // where the press began
    vec2 delta{0};          // movement since the last event of this press
};

// Implemented by UI components that answer the primary pointer. A press goes to the nearest
// handler on or above the topmost raycast target under the pointer; that handler then gets the
// drags and the release of the same press, and a click when the release lands on it too. The
// handlers of that object also hear the pointer come over them and leave (a mouse hovering; a
// touch comes over with its press).
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerEnter(const PointerEventData& /*data*/) {}
    virtual void OnPointerExit(const PointerEventData& /*data*/) {}
    virtual void OnPointerDown(const PointerEventData& /*data*/) {}
    virtual void OnDrag(const PointerEventData& /*data*/) {}
    virtual void OnPointerUp(const PointerEventData& /*data*/) {}
    virtual void OnPointerClick(const PointerEventData& /*data*/) {}
};

}  // namespace engine

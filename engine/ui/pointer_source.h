#pragma once
#include "engine/core/math.h"

namespace engine {

// The primary pointer (left mouse button or first touch) as the UI reads it this frame.
struct PointerState {
    vec2 position{0};  // pixels, origin bottom-left
    bool down = false;  // pressed this frame
    bool held = false;
    bool up = false;  // released this frame
};

// Where the UI reads the primary pointer from. The input system (engine/input sits above the
// UI) is one: making one makes it the source the UI reads, destroying it restores the previous
// one. With none the UI sees no pointer.
class PointerSource {
public:
    static const PointerSource* Instance() { return current; }
    virtual PointerState Pointer() const = 0;

protected:
    PointerSource() : previous(current) { current = this; }
    virtual ~PointerSource() {
        if (current == this) current = previous;
    }
    PointerSource(const PointerSource&) = delete;
    PointerSource& operator=(const PointerSource&) = delete;

private:
    static inline const PointerSource* current = nullptr;
    const PointerSource* previous;
};

}  // namespace engine

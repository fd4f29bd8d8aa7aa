#pragma once
#include "engine/core/component.h"

namespace game {

class SFXClip;

// The intro's worm: its walk animation's steps call PlayWormWalkSFX.
class WormFaceExpressions : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<WormFaceExpressions>& type);

    const SFXClip* wormWalkSFX = nullptr;  // designer-set

    void PlayWormWalkSFX();
};

}  // namespace game

#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace game {

// Starts one of its animator's states, chosen at random, at a random point, so that copies of
// one object do not move in step.
class RandomAnimation : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<RandomAnimation>& type);

    std::vector<std::string> animationTriggers;  // designer-set: state names

protected:
    void OnEnable() override;
};

}  // namespace game

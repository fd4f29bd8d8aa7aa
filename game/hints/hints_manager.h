#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace game {

class HintPointer;
class HintPropertyHolder;

// The level's hints: gives each its stored key by its position in the list, points the arrow at
// the newest triggered hint and deletes every hint key when the level ends.
class HintsManager : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<HintsManager>& type);
    static inline engine::Ref<HintsManager> Instance;

    engine::Ref<HintPointer> hintPointer;                // designer-set
    std::vector<engine::Ref<HintPropertyHolder>> hints;  // designer-set; position = index
    engine::Ref<HintPropertyHolder> curActiveHint;

    void ShowHint(HintPropertyHolder* hint);
    void HideHint(HintPropertyHolder* hint);
    void InitializeHints();
    void OnLevelEnd();
    // Deletes "HINT_" + i for every position of the list.
    void ClearHintKeys();

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    engine::Routine CheckingAfterStart();

    bool listening = false;
};

}  // namespace game

/*
 * Runs a resource made of several pieces, where each successful gather throws chunks from the
 * current piece, hides it and advances curResourceGOIndex. The base class does the stock counting,
 * and the amount taken is the drop in curAmount across its call. The index is shared by the
 * jitter, the throw and the hiding, so it moves only after all three are done with a piece.
 * Depletion hides all pieces and a refill shows them again.
 */
#include "game/resources/single_resource_group.h"

#include "engine/core/transform.h"
#include "engine/reflect/type_registry.h"
#include "game/audio/sfx_manager.h"

namespace game {
void SingleResourceGroup::Describe(engine::TypeBuilder<SingleResourceGroup>& type) {
    type.Base<ResourceObject>()
        .Field("resourcesGOList", &SingleResourceGroup::resourcesGOList)
        .Field("useVibration", &SingleResourceGroup::useVibration)
        .Field("vibrationPower", &SingleResourceGroup::vibrationPower)
        .Field("alwaysSpawnOneChunk", &SingleResourceGroup::alwaysSpawnOneChunk)
        .Field("torque", &SingleResourceGroup::torque)
        .Field("chunksSpawnForce", &SingleResourceGroup::chunksSpawnForce)
        .Field("depletVFX", &SingleResourceGroup::depletVFX)
        .Field("depletSFX", &SingleResourceGroup::depletSFX);
}

void SingleResourceGroup::OnStart() {
    ResourceObject::OnStart();
    resourceGOInitialPositions.clear();
    // An empty entry still gets a zero position, so that both lists keep matching indices.
    for (const auto& piece : resourcesGOList)
        resourceGOInitialPositions.push_back(piece ? piece->transform.LocalPosition() : engine::vec3(0.0f));
    curResourceGOIndex = 0;
    resourcesPool.Resolve(GetResource());
}

engine::SceneObject* SingleResourceGroup::CurrentPiece() const {
    // Covers an empty list and an index past the end; callers then get null and chunks come from
    // the group's own object.
    if (curResourceGOIndex < 0 || curResourceGOIndex >= static_cast<int>(resourcesGOList.size()))
        return nullptr;
    return resourcesGOList[static_cast<size_t>(curResourceGOIndex)].Get();
}

void SingleResourceGroup::StartJitter() {
    jitter.Start(*this, CurrentPiece(), useVibration, vibrationPower);
}

void SingleResourceGroup::StopJitter() {
    // Uses the index as it stands, so it must run before the index advances, or the rest position
    // would belong to another piece.
    const size_t i = static_cast<size_t>(curResourceGOIndex);
    const engine::vec3 rest = i < resourceGOInitialPositions.size() ? resourceGOInitialPositions[i]
                                                                     : engine::vec3(0.0f);
    jitter.Stop(*this, CurrentPiece(), rest, useVibration);
}

void SingleResourceGroup::OnResourceEnterHarvestRange() {
    ResourceObject::OnResourceEnterHarvestRange();
    StartJitter();
}

void SingleResourceGroup::OnResourceExitHarvestRange() {
    ResourceObject::OnResourceExitHarvestRange();
    StopJitter();
}

bool SingleResourceGroup::ThrowFromCurrentPiece(int before) {
    const int taken = before - curAmount;
    if (taken <= 0) return false;
    engine::SceneObject* piece = CurrentPiece();
    ThrowChunks(resourcesPool.Get(), GetResource(), alwaysSpawnOneChunk ? 1 : taken,
                piece ? *piece : sceneObject, chunksSpawnForce, torque, chunkScratch);
    // Stopped while this piece is still current, so the jitter ends on the piece about to be
    // hidden.
    StopJitter();
    if (piece) piece->SetActive(false);
    ++curResourceGOIndex;
    return true;
}

void SingleResourceGroup::GatherResource() {
    const int before = curAmount;
    ResourceObject::GatherResource();
    // With three pieces the index goes 0, 1, 2 and, on reaching 3, back to 0. The throw result is
    // tested first, so a gather that took nothing leaves the index alone.
    if (ThrowFromCurrentPiece(before) && curResourceGOIndex >= static_cast<int>(resourcesGOList.size()))
        curResourceGOIndex = 0;
}

void SingleResourceGroup::GatherResourceOneGo() {
    const int before = curAmount;
    ResourceObject::GatherResourceOneGo();
    // A whole-stock gather never leaves the last piece current.
    if (ThrowFromCurrentPiece(before) &&
        curResourceGOIndex >= static_cast<int>(resourcesGOList.size()) - 1)
        curResourceGOIndex = 0;
}

void SingleResourceGroup::OnResourceDeplet(ResourceObject*) {
    PlayDepletion(depletVFX.Get(), depletSFX);
    // Hides all pieces whatever the index, since the stock can run out before each has had its own
    // portion.
    for (const auto& piece : resourcesGOList)
        if (engine::SceneObject* p = piece.Get()) p->SetActive(false);
}

void SingleResourceGroup::RefillResource() {
    ResourceObject::RefillResource();
    for (const auto& piece : resourcesGOList)
        if (engine::SceneObject* p = piece.Get()) p->SetActive(true);
    // The jitter goes to whichever piece the index now names, as the refill itself does not move
    // it.
    if (inHarvestRange) StartJitter();
}

}  // namespace game

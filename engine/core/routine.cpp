/*
 * Pools the memory of coroutine frames and ties each co_await to the world, which is told what a
 * suspended routine waits for. A nested routine shares the slot of the one awaiting it, so waits
 * at any depth are filed under a single slot. When the nested routine ends, control passes
 * straight back to its parent.
 */
#include "engine/core/routine.h"

#include <array>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

namespace {
// Size-bucketed free lists of coroutine frames (64-byte classes up to 4 KiB).
constexpr std::size_t kBucket = 64;
constexpr std::size_t kBuckets = 64;
std::array<std::vector<void*>, kBuckets>& FreeFrames() {
    // Never destroyed: routine frames may be freed by statics torn down after this one.
    static auto* lists = new std::array<std::vector<void*>, kBuckets>;
    return *lists;
}
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    // Rounds up to whole 64-byte units: 100 bytes gives bucket 2 and a 128-byte block. Sizes above
    // 4032 bytes bypass the lists.
    const std::size_t bucket = (size + kBucket - 1) / kBucket;
    if (bucket < kBuckets) {
        auto& list = FreeFrames()[bucket];
        if (!list.empty()) {
            void* p = list.back();
            list.pop_back();
            return p;
        }
        return ::operator new(bucket * kBucket);
    }
    return ::operator new(size);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) {
    // Must match the rounding in operator new, or a block would be reused for a frame too large
    // for it.
    const std::size_t bucket = (size + kBucket - 1) / kBucket;
    if (bucket < kBuckets) {
        FreeFrames()[bucket].push_back(p);
        return;
    }
    ::operator delete(p);
}

void Routine::promise_type::unhandled_exception() {
    // The exception stops here and the routine still reaches its final suspend, so an awaiting
    // parent carries on as if the child had finished normally.
    Log::Error("A routine ended with an exception.");
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    if (p.parent) {
        if (World* w = World::InstanceOrNull()) w->SetLeaf(p.slot, p.parent);
        return p.parent;
    }
    // With no parent to continue, this returns control to whoever resumed the routine.
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(Handle awaiting) noexcept {
    promise_type& child = handle.promise();
    child.parent = awaiting;
    child.slot = awaiting.promise().slot;
    World::Instance().SetLeaf(child.slot, handle);
    return handle;
}

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
    World::Instance().WaitSeconds(h.promise().slot, seconds);
}

void WaitForNextFrame::await_suspend(Routine::Handle h) const noexcept {
    World::Instance().WaitFrame(h.promise().slot);
}

void WaitForPhysicsStep::await_suspend(Routine::Handle h) const noexcept {
    World::Instance().WaitPhysicsStep(h.promise().slot);
}

namespace detail {
void WaitUntilPredicate(Routine::Handle h, bool (*test)(void*), void* context) noexcept {
    World::Instance().WaitUntil(h.promise().slot, test, context);
}
}  // namespace detail

}  // namespace engine

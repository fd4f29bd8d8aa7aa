#pragma once
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace engine {

class Component;

// A timed routine: a C++20 coroutine owned by a component and resumed by the world's frame loop.
//   co_await Wait(0.1f); co_await NextFrame(); co_await NextPhysicsStep();
//   co_await Until([&] { return done; }); co_await OtherRoutine();
class Routine {
public:
    struct promise_type {
        uint32_t slot = 0xffffffffu;
        std::coroutine_handle<promise_type> parent;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        // Frames come from size-bucketed free lists, so routines allocate nothing once warm.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle) handle.destroy();
            handle = std::exchange(other.handle, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle) handle.destroy();
    }
    bool Valid() const { return static_cast<bool>(handle); }

    // Awaiting a routine runs it as a nested step of the awaiting one.
    bool await_ready() const noexcept { return !handle || handle.done(); }
    std::coroutine_handle<> await_suspend(Handle awaiting) noexcept;
    void await_resume() const noexcept {}

    Handle Release() { return std::exchange(handle, {}); }

private:
    explicit Routine(Handle h) : handle(h) {}
    Handle handle;
};

// Generation-checked handle of a running routine. Stale handles are harmless.
struct RoutineHandle {
    uint32_t index = 0xffffffffu;
    uint32_t generation = 0;
    bool Valid() const { return index != 0xffffffffu; }
    void Reset() { index = 0xffffffffu; }
    bool operator==(const RoutineHandle&) const = default;
};

// Suspends for a number of game seconds; zero or less still suspends to the next frame.
struct WaitForSeconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
inline WaitForSeconds Wait(float seconds) { return {seconds}; }

struct WaitForNextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
inline WaitForNextFrame NextFrame() { return {}; }

struct WaitForPhysicsStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
inline WaitForPhysicsStep NextPhysicsStep() { return {}; }

namespace detail {
void WaitUntilPredicate(Routine::Handle h, bool (*test)(void*), void* context) noexcept;
}

// Resumes on the first frame (after the current one) on which the predicate holds.
template <class F>
struct WaitUntil {
    F predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept {
        detail::WaitUntilPredicate(h, &Test, &predicate);
    }
    void await_resume() const noexcept {}
    static bool Test(void* p) { return static_cast<bool>((*static_cast<F*>(p))()); }
};
template <class F>
WaitUntil<F> Until(F predicate) {
    return {std::move(predicate)};
}

}  // namespace engine

// Frame loop costs of the engine core: hook dispatch, routine wake-ups, event raises.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/alloc_counter.h"
#include "engine/core/event.h"
#include "engine/core/world.h"
#include "engine/reflect/type_registry.h"
#include "engine/store/settings_store.h"
#include "game/common/ostrig_utilities.h"

namespace {

// Three small components give the engine something to drive: one counts updates, one sleeps and
// wakes in a routine, one receives event values. Each benchmark registers them, fills a World of
// its own and runs the measured operation untimed at least once. It then compares
// bench::AllocationCount before and after the loop, so first-use allocations stay out of the
// result.
class Ticker : public engine::Component {
public:
    int ticks = 0;

protected:
    void OnUpdate() override { ++ticks; }
};

class Waiter : public engine::Component {
public:
    int wakes = 0;
    // Never returns, so a single StartRoutine per waiter lasts the whole benchmark. The counter
    // rises after the wait, which makes it count completed waits.
    engine::Routine Waiting() {
        for (;;) {
            co_await game::OstrigUtilities::GetWaitForSeconds(0.1f);
            ++wakes;
        }
    }
};

class Listener : public engine::Component {
public:
    int heard = 0;
    void Hear(int v) { heard += v; }
};

// Called at the start of every benchmark, so the same names are registered again whenever another
// one runs.
void RegisterBenchTypes() {
    engine::TypeRegistry& types = engine::TypeRegistry::Instance();
    types.Register<Ticker>("Ticker");
    types.Register<Waiter>("Waiter");
    types.Register<Listener>("Listener");
}

// Per-component cost of one frame with 10,000 updating components (no physics step due).
void BM_FrameDispatch10kComponents(benchmark::State& state) {
    RegisterBenchTypes();
    engine::World world;
    for (int i = 0; i < 10000; ++i) world.CreateObject("t").AddComponent<Ticker>();
    world.Frame(0.001f);
    uint64_t allocsBefore = 0, frames = 0;
    for (auto _ : state) {
        // Reading the count inside the first iteration leaves out anything allocated while the
        // loop itself is being started.
        if (frames == 0) allocsBefore = bench::AllocationCount();
        world.Frame(0.001f);
        ++frames;
    }
    // The inverted rate is elapsed time divided by component updates, in seconds: a 50 us frame
    // over 10,000 components comes out as 5 ns.
    state.counters["ns_per_component"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 10000,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::AllocationCount() - allocsBefore) / static_cast<double>(frames);
}
BENCHMARK(BM_FrameDispatch10kComponents)->Unit(benchmark::kMicrosecond);

// 1,000 routines on a cached 0.1 s wait; frames of 0.1 s so each wakes every frame.
void BM_ThousandRoutinesOnCachedWaits(benchmark::State& state) {
    RegisterBenchTypes();
    engine::World world;
    std::vector<Waiter*> waiters;
    for (int i = 0; i < 1000; ++i) {
        auto* w = world.CreateObject("w").AddComponent<Waiter>();
        w->StartRoutine(w->Waiting());
        waiters.push_back(w);
    }
    world.SetFixedStep(10.0f);  // keep physics steps out of the measurement
    for (int i = 0; i < 3; ++i) world.Frame(0.1f);
    const uint64_t allocsBefore = bench::AllocationCount();
    uint64_t frames = 0;
    for (auto _ : state) {
        world.Frame(0.1f);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::AllocationCount() - allocsBefore) / static_cast<double>(frames);
    // Samples the first waiter only. Its count includes the three warm-up frames, hence the + 3:
    // 103 wakes over 100 measured frames give 1.0, and a lower value means some frames passed
    // without a wake.
    state.counters["wakes_per_frame"] = static_cast<double>(waiters[0]->wakes) / static_cast<double>(frames + 3);
}
BENCHMARK(BM_ThousandRoutinesOnCachedWaits)->Unit(benchmark::kMicrosecond);

void BM_EventRaiseTenListeners(benchmark::State& state) {
    RegisterBenchTypes();
    engine::World world;
    engine::Event<int> ev;
    std::vector<Listener*> listeners;
    for (int i = 0; i < 10; ++i) {
        auto* l = world.CreateObject("l").AddComponent<Listener>();
        ev.AddListener(l, &Listener::Hear);
        listeners.push_back(l);
    }
    ev.Invoke(1);
    const uint64_t allocsBefore = bench::AllocationCount();
    for (auto _ : state) ev.Invoke(1);
    state.counters["allocs_per_raise"] =
        static_cast<double>(bench::AllocationCount() - allocsBefore) /
        static_cast<double>(state.iterations());
    // Using the total keeps the compiler from treating the listeners' additions as dead work.
    benchmark::DoNotOptimize(listeners[0]->heard);
}
BENCHMARK(BM_EventRaiseTenListeners);

}  // namespace

/*
 * Times three pieces of CPU-side render work one at a time: laying out a rich-text label,
 * generating a sphere mesh and passing a prepared frame to the null backend. Fonts, meshes and
 * frame contents that serve as input are set up before the loops, so only the call under test is
 * timed, and results go through DoNotOptimize to keep that work from being discarded.
 */
#include <benchmark/benchmark.h>

#include "engine/render/font.h"
#include "engine/render/render_backend.h"

namespace engine {
namespace {

void BM_FontAppendHudLabel(benchmark::State& state) {
    auto font = Font::Load(VV_SOURCE_DIR "/assets/fonts/DejaVuSans.ttf");
    if (!font) {
        state.SkipWithError("font missing");
        return;
    }
    TextStyle style;
    style.wrap = true;
    style.align = TextAlign::Center;
    UiDrawList list;
    for (auto _ : state) {
        // Without this the list would grow with each pass, and the vertex counter below would
        // report the sum of all labels, not one.
        list.Clear();
        font->AppendText(list, "Bring <color=#ffd24a><b>12</b> logs</color> to the <size=40>sawmill</size>",
                         {0, 0, 320, 120}, style);
        benchmark::DoNotOptimize(list.vertices.data());
    }
    state.counters["vertices"] = static_cast<double>(list.vertices.size());
}
BENCHMARK(BM_FontAppendHudLabel);

void BM_MakeSphere(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(MakeSphere(1.0f, 24, 16));
}
BENCHMARK(BM_MakeSphere);

// The per-frame cost the headless runs pay for a level-sized frame description.
void BM_NullBackendFrame(benchmark::State& state) {
    auto backend = MakeNullRenderBackend();
    const MeshHandle box = backend->CreateMesh(MakeBox({1, 1, 1}));
    RenderFrame frame;
    frame.directionalLights.push_back({{0.3f, -1, 0.2f}, {1, 1, 1}, 1, true});
    for (int i = 0; i < 500; ++i) frame.opaque.push_back({box});
    for (int i = 0; i < 50; ++i) frame.transparent.push_back({box});
    frame.particles.resize(1000);
    frame.particleBatches.push_back({0, 1000});
    for (auto _ : state) {
        backend->Render(frame);
        benchmark::DoNotOptimize(backend->Stats().triangles);
    }
}
BENCHMARK(BM_NullBackendFrame);

}  // namespace
}  // namespace engine

// Vector icon costs: decoding, and drawing the eyedropper at the button's size and at a
// launcher size. The baseline clears a buffer of the same size, so the ratios tell how much the
// drawing adds to touching the pixels at all.
#include "interface/drawing/IconRenderer.h"

#include <EyeDropperIcons.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

void BM_Decode(benchmark::State& state)
{
    for (auto _ : state) {
        velmoor::icons::Icon icon;
        benchmark::DoNotOptimize(velmoor::icons::Decode(kEyeDropper, kEyeDropperSize, icon));
    }
}

void BM_ClearBaseline(benchmark::State& state)
{
    int32 size = static_cast<int32>(state.range(0));
    std::vector<uint8> pixels(static_cast<size_t>(size) * size * 4);
    for (auto _ : state) {
        memset(pixels.data(), 0, pixels.size());
        benchmark::ClobberMemory();
    }
}

using Clock = std::chrono::steady_clock;

// Median time of one clear, from a few batches measured beside the rendering.
double ClearSeconds(std::vector<uint8>& pixels)
{
    std::vector<double> batches;
    for (int batch = 0; batch < 9; batch++) {
        Clock::time_point start = Clock::now();
        for (int i = 0; i < 200; i++) {
            memset(pixels.data(), i, pixels.size());
            benchmark::ClobberMemory();
        }
        batches.push_back(std::chrono::duration<double>(Clock::now() - start).count() / 200);
    }
    std::nth_element(batches.begin(), batches.begin() + 4, batches.end());
    return batches[4];
}

void BM_Render(benchmark::State& state)
{
    int32 size = static_cast<int32>(state.range(0));
    std::vector<uint8> pixels(static_cast<size_t>(size) * size * 4);
    double clear = ClearSeconds(pixels);
    Clock::time_point start = Clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(velmoor::icons::Render(kEyeDropper, kEyeDropperSize, pixels.data(),
                                                        size, size, size * 4));
        benchmark::ClobberMemory();
    }
    double render =
        std::chrono::duration<double>(Clock::now() - start).count() / state.iterations();
    state.counters["times_clear"] = render / clear;
}

} // namespace

BENCHMARK(BM_Decode)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ClearBaseline)->Arg(17)->Arg(256)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Render)->Arg(17)->Arg(256)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_MAIN();

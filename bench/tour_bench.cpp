// The pace of the automatic tour at 1280×1024: how many ticks the tour timer delivers per
// second during the pan cycle, and what one tick's work costs.
#include "tests/viewer_fixture.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// Runs the message loop for a second at a time in the pan cycle and counts the ticks.
void BM_PanCycleTicksPerSecond(benchmark::State& state) {
    viewer::Form1& f = testsupport::shown_viewer();
    double ticks = 0, seconds = 0;
    for (auto _ : state) {
        f.idle_ticks = 300;
        auto start = Clock::now();
        testsupport::pump_for(std::chrono::milliseconds(1000));
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        ticks += f.idle_ticks - 300;
    }
    state.counters["ticks_per_second"] = ticks / seconds;
}
BENCHMARK(BM_PanCycleTicksPerSecond)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// One tick's own work, called directly: a pan tick ends in the short redraw, a zoom tick
// in the full redraw.
void tick_at(benchmark::State& state, int count) {
    viewer::Form1& f = testsupport::shown_viewer();
    for (auto _ : state) {
        f.idle_ticks = count - 1;
        f.view_fov = 100;
        f.Timer1_Timer();
    }
}
void BM_PanTick(benchmark::State& state) {
    tick_at(state, 450);
}
void BM_ZoomTick(benchmark::State& state) {
    tick_at(state, 260);
}
BENCHMARK(BM_PanTick)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZoomTick)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

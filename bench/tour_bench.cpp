// The pace of the automatic tour at 1280×1024: how many ticks the tour timer delivers per
// second during the pan cycle, how many come after the loop was held up for 200 ms, and
// what one tick's work costs.
#include "tests/viewer_fixture.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Runs the message loop for a second in the pan cycle and counts the ticks; each repetition
// is one second, and the median of the repetitions is the figure to quote.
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
BENCHMARK(BM_PanCycleTicksPerSecond)
    ->Iterations(1)
    ->Repetitions(9)
    ->DisplayAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Holds the loop up for 200 ms in the pan cycle, then counts the ticks of the next 50 ms:
// the tick that was held up comes once, and then the beat goes on (6 at most), with no
// burst of the ticks that the stall held up.
void BM_TicksAfterAStall(benchmark::State& state) {
    viewer::Form1& f = testsupport::shown_viewer();
    double ticks = 0;
    for (auto _ : state) {
        f.idle_ticks = 300;
        testsupport::pump_for(std::chrono::milliseconds(30));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        int before = f.idle_ticks;
        testsupport::pump_for(std::chrono::milliseconds(50));
        ticks += f.idle_ticks - before;
    }
    state.counters["ticks_in_50ms_after"] = ticks / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TicksAfterAStall)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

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

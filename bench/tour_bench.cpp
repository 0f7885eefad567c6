// The pace of the automatic tour at 1280×1024: how many ticks the tour timer delivers per
// second during the pan cycle, and a timer whose tick does nothing; how many come after the
// loop was held up for 200 ms; and what one tick's work costs.
#include "tests/viewer_fixture.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Runs the message loop for a second per repetition and reports the ticks per second that
// `ticks` counts from `restart`; the median of the nine repetitions is the figure to quote.
void ticks_per_second(benchmark::State& state, const std::function<void()>& restart,
                      const std::function<int()>& ticks) {
    double counted = 0, seconds = 0;
    for (auto _ : state) {
        restart();
        auto start = Clock::now();
        testsupport::pump_for(std::chrono::milliseconds(1000));
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        counted += ticks();
    }
    state.counters["ticks_per_second"] = counted / seconds;
}
void nine_seconds(benchmark::internal::Benchmark* b) {
    b->Iterations(1)->Repetitions(9)->DisplayAggregatesOnly(true);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

// A timer of 1 ms, as the tour's, with a tick that does nothing: the pace that the timer
// itself keeps, apart from the cost of the redraws. It runs first, before the viewer and its
// own timer are there.
void BM_EmptyTickTicksPerSecond(benchmark::State& state) {
    testsupport::in_process_display();
    int count = 0;
    platform::win::TimerId id = platform::win::set_timer(1, [&] { ++count; });
    ticks_per_second(
        state, [&] { count = 0; }, [&] { return count; });
    platform::win::kill_timer(id);
}
BENCHMARK(BM_EmptyTickTicksPerSecond)->Apply(nine_seconds);

// The tour's timer in the pan cycle, each tick turning the view with a short redraw.
void BM_PanCycleTicksPerSecond(benchmark::State& state) {
    viewer::Form1& f = testsupport::shown_viewer();
    ticks_per_second(
        state, [&] { f.idle_ticks = 300; }, [&] { return f.idle_ticks - 300; });
}
BENCHMARK(BM_PanCycleTicksPerSecond)->Apply(nine_seconds);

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

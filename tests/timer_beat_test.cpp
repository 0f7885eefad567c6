// The beat of the interval timers, on a clock that the test moves: ticks keep one interval
// between their due times whatever each tick's work costs, a stall gives one tick and no
// burst, a tick that runs a nested loop is not re-entered, and no timer ticks faster than
// the minimum interval.
#include "platform/win/message_loop.h"
#include "platform/win/timers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace std::chrono_literals;
using platform::win::TimerClock;
using platform::win::TimerId;

namespace {

TimerClock::time_point g_now{}; // what the timers read as the time

// A message loop with nothing else to do, on the test's clock: it sleeps as long as the
// timers ask, wakes up `late`, and runs the timers that are due.
class TimerBeat : public testing::Test {
  protected:
    void SetUp() override {
        platform::win::set_timer_clock([] { return g_now; });
    }
    void TearDown() override {
        stop_all();
        platform::win::set_timer_clock(nullptr);
    }
    void stop_all() {
        for (TimerId id : timers_) platform::win::kill_timer(id);
        timers_.clear();
    }

    TimerId start(int interval_ms, std::function<void()> on_tick) {
        timers_.push_back(platform::win::set_timer(interval_ms, std::move(on_tick)));
        wait_ = *platform::win::run_due_timers().next;
        return timers_.back();
    }
    // One turn of the loop; tells how long the timers then ask it to sleep.
    TimerClock::duration turn(TimerClock::duration late = 0ns) {
        g_now += wait_ + late;
        wait_ = *platform::win::run_due_timers().next;
        return wait_;
    }

    std::vector<TimerId> timers_;
    TimerClock::duration wait_{};
};

// Each tick is due one interval after the one before it was due, however late the loop
// wakes up and however long the tick works, as long as the two together stay within an
// interval; the loop is told the time left to the next tick to the nanosecond.
TEST_F(TimerBeat, KeepsItsBeatWhateverEachTickCosts) {
    struct Case {
        TimerClock::duration late, work;
    };
    for (const Case& c :
         {Case{0ms, 0ms}, Case{300us, 4ms}, Case{50us, 9900us}, Case{2ms, 7500us}}) {
        SCOPED_TRACE(testing::Message()
                     << "late " << c.late.count() << " ns, work " << c.work.count() << " ns");
        const TimerClock::time_point created = g_now;
        std::vector<TimerClock::time_point> began;
        start(10, [&] {
            began.push_back(g_now);
            g_now += c.work;
        });
        for (int k = 1; k <= 100; ++k) {
            EXPECT_EQ(turn(c.late), 10ms - c.late - c.work) << "after tick " << k;
            ASSERT_EQ(began.size(), static_cast<std::size_t>(k));
            EXPECT_EQ(began.back(), created + k * 10ms + c.late) << "tick " << k;
        }
        stop_all();
    }
}

// One slow tick, or a loop held up between two ticks: the tick that was held up comes once,
// and if it came a whole interval late or more, the beat starts again from it; the loop is
// told to sleep a whole interval less the tick's work, never to tick again at once.
TEST_F(TimerBeat, AStallGivesOneTickThenTheBeatAgain) {
    struct Case {
        const char* what;
        TimerClock::duration slow_tick, held_up;
        std::vector<TimerClock::duration> then; // the next ticks, from the slow tick's start
    };
    const Case cases[] = {
        {"a tick of 15 ms", 15ms, 0ms, {15ms, 20ms, 30ms, 40ms}},
        {"a tick of 20 ms", 20ms, 0ms, {20ms, 30ms, 40ms, 50ms}},
        {"a tick of 200 ms", 200ms, 0ms, {200ms, 210ms, 220ms, 230ms}},
        {"the loop held up 200 ms", 1ms, 200ms, {210ms, 220ms, 230ms, 240ms}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TimerClock::time_point> began;
        int tick = 0;
        start(10, [&] {
            began.push_back(g_now);
            g_now += ++tick == 3 ? c.slow_tick : 1ms;
        });
        for (int k = 0; k < 3; ++k) turn();
        const TimerClock::time_point slow = began.at(2);
        g_now += c.held_up;
        for (std::size_t k = 0; k < c.then.size(); ++k) {
            EXPECT_GT(turn(), 0ns) << "a burst after " << k + 1 << " ticks";
            ASSERT_EQ(began.size(), 4 + k);
            EXPECT_EQ(began.back() - slow, c.then[k]) << "tick " << k + 1 << " after the slow one";
        }
        stop_all();
    }
}

// A tick that runs a nested loop (a modal message box) is not ticked again inside it, while
// other timers are; once it has ended it ticks again, once, and keeps its beat.
TEST_F(TimerBeat, ATickThatRunsANestedLoopIsNotReentered) {
    int outer = 0, other = 0;
    start(10, [&] {
        if (++outer > 1) return;
        for (int i = 0; i < 5; ++i) {
            g_now += 10ms;
            platform::win::run_due_timers();
        }
    });
    start(10, [&] { ++other; });
    const TimerClock::time_point created = g_now;
    turn(); // the first tick, at 10 ms, holds the loop until 60 ms
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(other, 5);
    EXPECT_EQ(turn(), 10ms) << "the first tick's timer again, once";
    EXPECT_EQ(outer, 2);
    EXPECT_EQ(g_now, created + 60ms);
}

// An interval below the minimum runs at the minimum, 10 ms; longer ones run as asked.
TEST_F(TimerBeat, NoTimerTicksFasterThanTheMinimumInterval) {
    for (int asked : {1, 5, 9, 10, 11, 400}) {
        SCOPED_TRACE(asked);
        const auto interval = std::chrono::milliseconds(std::max(asked, 10));
        int ticks = 0;
        start(asked, [&] { ++ticks; });
        EXPECT_EQ(wait_, interval) << "the first tick";
        g_now += interval - 1ns;
        EXPECT_EQ(*platform::win::run_due_timers().next, 1ns);
        EXPECT_EQ(ticks, 0);
        g_now += 1ns;
        EXPECT_EQ(*platform::win::run_due_timers().next, interval);
        EXPECT_EQ(ticks, 1);
        stop_all();
    }
}

} // namespace

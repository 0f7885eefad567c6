#include "platform/win/timers.h"
#include "platform/win/message_loop.h"

#include <algorithm>
#include <map>
#include <vector>

namespace platform::win {
namespace {

struct TimerRecord {
    std::chrono::milliseconds interval;
    TimerClock::time_point due;
    std::function<void()> on_tick;
    bool ticking = false; // a tick that opens a modal loop is not re-entered
};

std::map<TimerId, TimerRecord> g_timers;
TimerId g_next_id = 1;
TimerClock::time_point (*g_now)() = TimerClock::now;

std::chrono::milliseconds effective(int interval_ms) {
    return std::chrono::milliseconds(std::max(interval_ms, kMinTimerIntervalMs));
}

} // namespace

void set_timer_clock(TimerClock::time_point (*now)()) {
    g_now = now ? now : TimerClock::now;
}

TimerId set_timer(int interval_ms, std::function<void()> on_tick) {
    TimerId id = g_next_id++;
    auto interval = effective(interval_ms);
    g_timers[id] = TimerRecord{interval, g_now() + interval, std::move(on_tick)};
    return id;
}

void set_timer_interval(TimerId id, int interval_ms) {
    auto it = g_timers.find(id);
    if (it == g_timers.end()) return;
    it->second.interval = effective(interval_ms);
    it->second.due = g_now() + it->second.interval;
}

void kill_timer(TimerId id) {
    g_timers.erase(id);
}

TimerRun run_due_timers() {
    TimerRun run;
    std::vector<TimerId> due;
    auto now = g_now();
    for (auto& [id, t] : g_timers)
        if (!t.ticking && t.due <= now) due.push_back(id);
    for (TimerId id : due) {
        // An earlier tick may have killed it, or ticked it in a nested loop.
        auto it = g_timers.find(id);
        if (it == g_timers.end() || it->second.ticking || it->second.due > g_now()) continue;
        // On the beat: the next tick is due one interval after this one was due. A tick that
        // comes a whole interval late or more stands alone for the time it missed, and the
        // beat starts again from it.
        auto started = g_now();
        it->second.due += it->second.interval;
        if (it->second.due <= started) it->second.due = started + it->second.interval;
        it->second.ticking = true;
        auto on_tick = it->second.on_tick; // the timer may be killed while it ticks
        run.ticked = true;
        // The timer ticks again afterwards, however its tick ends.
        struct EndTick {
            TimerId id;
            ~EndTick() {
                auto t = g_timers.find(id);
                if (t != g_timers.end()) t->second.ticking = false;
            }
        } end_tick{id};
        on_tick();
    }
    now = g_now();
    for (auto& [id, t] : g_timers) {
        if (t.ticking) continue;
        auto left = std::max(t.due - now, TimerClock::duration::zero());
        if (!run.next || left < *run.next) run.next = left;
    }
    return run;
}

} // namespace platform::win

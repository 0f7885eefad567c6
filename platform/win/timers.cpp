#include "platform/win/timers.h"
#include "platform/win/message_loop.h"

#include <algorithm>
#include <map>
#include <vector>

namespace platform::win {
namespace {

using Clock = std::chrono::steady_clock;

struct TimerRecord {
    std::chrono::milliseconds interval;
    Clock::time_point due;
    std::function<void()> on_tick;
    bool ticking = false; // a tick that opens a modal loop is not re-entered
};

std::map<TimerId, TimerRecord> g_timers;
TimerId g_next_id = 1;

std::chrono::milliseconds effective(int interval_ms) {
    return std::chrono::milliseconds(std::max(interval_ms, kMinTimerIntervalMs));
}

} // namespace

TimerId set_timer(int interval_ms, std::function<void()> on_tick) {
    TimerId id = g_next_id++;
    auto interval = effective(interval_ms);
    g_timers[id] = TimerRecord{interval, Clock::now() + interval, std::move(on_tick)};
    return id;
}

void set_timer_interval(TimerId id, int interval_ms) {
    auto it = g_timers.find(id);
    if (it == g_timers.end()) return;
    it->second.interval = effective(interval_ms);
    it->second.due = Clock::now() + it->second.interval;
}

void kill_timer(TimerId id) {
    g_timers.erase(id);
}

TimerRun run_due_timers() {
    TimerRun run;
    std::vector<TimerId> due;
    auto now = Clock::now();
    for (auto& [id, t] : g_timers)
        if (!t.ticking && t.due <= now) due.push_back(id);
    for (TimerId id : due) {
        auto it = g_timers.find(id);
        if (it == g_timers.end()) continue; // killed by an earlier tick
        auto started = Clock::now();
        it->second.due = started + it->second.interval;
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
    now = Clock::now();
    for (auto& [id, t] : g_timers) {
        if (t.ticking) continue;
        auto left = std::chrono::ceil<std::chrono::milliseconds>(t.due - now);
        if (left.count() < 0) left = std::chrono::milliseconds(0);
        if (!run.next || left < *run.next) run.next = left;
    }
    return run;
}

} // namespace platform::win

/*
 * Starts and stops a form's interval timer through the platform's timer calls; a nonzero id marks
 * it as running. Each timer registers with its form when made and leaves it when destroyed.
 */
#include "platform/forms/timer.h"

#include "platform/forms/form.h"

namespace forms {

Timer::Timer(Form& owner, int interval_ms, bool enabled, std::function<void()> on_timer)
    : owner_(owner), interval_ms_(interval_ms), on_timer_(std::move(on_timer)) {
    owner_.add_timer(this);
    SetEnabled(enabled);
}

Timer::~Timer() {
    // Stops ticking first, since the callback captures `this` and would otherwise run on a
    // destroyed timer.
    SetEnabled(false);
    owner_.remove_timer(this);
}

void Timer::SetEnabled(bool enabled) {
    if (enabled == Enabled()) return;
    if (!enabled) {
        platform::win::kill_timer(id_);
        id_ = 0;
        return;
    }
    // The timer stays off, so a later SetInterval does not start it either.
    if (interval_ms_ <= 0) return; // an interval of 0 never ticks
    id_ = platform::win::set_timer(interval_ms_, [this] { on_timer_(); });
}

void Timer::SetInterval(int interval_ms) {
    interval_ms_ = interval_ms;
    if (!Enabled()) return;
    if (interval_ms <= 0) {
        SetEnabled(false);
        return;
    }
    platform::win::set_timer_interval(id_, interval_ms);
}

} // namespace forms

// Interval timers of a form. They tick from the moment they are made, before their form's
// Load event, whether the form is shown or not, and stop when the form unloads.
#pragma once

#include "platform/win/message_loop.h"

#include <functional>

namespace forms {

class Form;

class Timer {
  public:
    Timer(Form& owner, int interval_ms, bool enabled, std::function<void()> on_timer);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    bool Enabled() const { return id_ != 0; }
    void SetEnabled(bool enabled);
    int Interval() const { return interval_ms_; }
    void SetInterval(int interval_ms);

  private:
    Form& owner_;
    int interval_ms_;
    std::function<void()> on_timer_;
    platform::win::TimerId id_ = 0;
};

} // namespace forms

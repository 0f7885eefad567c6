// Polling helpers for end-to-end tests; usable without an X connection.
#pragma once

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <utility>

namespace testsupport {

using namespace std::chrono_literals;

// How long to wait for something that is sure to come, such as a window or an exit: only a
// fault waits it out, so it is loose enough for a loaded machine or a sanitizer build. Tests
// wait for the condition itself, never for a time that merely tends to be enough.
inline constexpr std::chrono::milliseconds kPatience = 60s;

// Calls pred() until it returns true or `timeout` has passed, sleeping `poll_interval`
// between calls. pred() is always called at least once and once more at the deadline, so a
// condition that becomes true just before the deadline is not missed. Returns the last result.
template <typename Pred>
bool wait_until(Pred&& pred, std::chrono::milliseconds timeout,
                std::chrono::milliseconds poll_interval = 10ms) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (pred()) return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(poll_interval, deadline - now));
    }
}

// Like wait_until, for a function returning std::optional<T>: returns the first engaged value,
// or std::nullopt when none came before the deadline.
template <typename Fn>
auto wait_for_value(Fn&& fn, std::chrono::milliseconds timeout,
                    std::chrono::milliseconds poll_interval = 10ms) -> decltype(fn()) {
    decltype(fn()) result;
    wait_until(
        [&] {
            result = fn();
            return result.has_value();
        },
        timeout, poll_interval);
    return result;
}

} // namespace testsupport

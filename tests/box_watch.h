// Watching for a message box from inside the test process: while any modal box runs the
// message loop, a timer looks for a window of the given caption from another connection,
// notes what it holds and closes it, so that a box that should not come never hangs a test.
#pragma once

#include "platform/win/message_loop.h"
#include "tests/support/x_client.h"

#include <string>
#include <vector>

namespace testsupport {

struct BoxSeen {
    std::vector<std::string> texts;
    std::vector<std::string> kinds;
    int boxes = 0;
};

class BoxWatch {
  public:
    BoxWatch(XClient& client, const std::string& title) {
        id_ = platform::win::set_timer(50, [this, &client, title] {
            auto found = client.find_window_by_caption(title);
            if (found.empty() || !client.is_viewable(found[0])) return;
            platform::win::kill_timer(id_);
            id_ = 0;
            seen_.boxes = static_cast<int>(found.size());
            for (Window c : client.children(found[0])) {
                seen_.texts.push_back(client.caption(c).value_or(""));
                seen_.kinds.push_back(client.wm_class(c).value_or(WmClass{}).class_name);
            }
            client.send_wm_delete(found[0]);
        });
    }
    ~BoxWatch() {
        if (id_) platform::win::kill_timer(id_);
    }
    BoxWatch(const BoxWatch&) = delete;
    BoxWatch& operator=(const BoxWatch&) = delete;

    // What the box held; no boxes while none has been seen.
    const BoxSeen& seen() const { return seen_; }

  private:
    platform::win::TimerId id_ = 0;
    BoxSeen seen_;
};

} // namespace testsupport

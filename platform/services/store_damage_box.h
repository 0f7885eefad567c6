// The stop box that tells the user why the password store cannot be used and how to mend it.
#pragma once

#include "platform/services/password_store.h"

namespace platform::services {

// Names the file that keeps the password from being changed, says why, and how to get out:
// the file and its folder are left as they are, for the user to mend.
void report_damaged_store(StoreDamage damage);

} // namespace platform::services

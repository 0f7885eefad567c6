#include "tests/support/root_powers.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {
namespace {

constexpr unsigned kFilePowers = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

bool get(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, data) == 0;
}

bool set(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capset, &header, data) == 0;
}

} // namespace

bool children_run_as_users() {
    __user_cap_data_struct data[2]{};
    return geteuid() != 0 || (get(data) && (data[0].effective & (1u << CAP_SETPCAP)) != 0);
}

WithoutRootPowers::WithoutRootPowers() {
    __user_cap_data_struct data[2]{};
    if (!get(data) || (data[0].effective & kFilePowers) == 0) return;
    effective_ = data[0].effective;
    data[0].effective &= ~kFilePowers;
    lowered_ = set(data);
}

WithoutRootPowers::~WithoutRootPowers() {
    __user_cap_data_struct data[2]{};
    if (!lowered_ || !get(data)) return;
    data[0].effective = effective_;
    set(data);
}

} // namespace testsupport

/*
 * Lowers and restores root's file-permission capabilities for the calling thread through the raw
 * capget and capset calls. The version-3 header takes two 32-bit data words, and only word 0 is
 * read or changed, which holds both file capabilities and CAP_SETPCAP.
 */
#include "tests/support/root_powers.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {
namespace {

constexpr unsigned kFilePowers = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// Reads (SYS_capget) or sets (SYS_capset) the calling thread's capabilities.
bool capabilities(long call, __user_cap_data_struct (&data)[2]) {
    // A pid of 0 in the header means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(call, &header, data) == 0;
}

} // namespace

bool children_run_as_users() {
    __user_cap_data_struct data[2]{};
    // Root passes only when it holds CAP_SETPCAP, which setting the securebits in child_exec
    // requires.
    return geteuid() != 0 ||
           (capabilities(SYS_capget, data) && (data[0].effective & (1u << CAP_SETPCAP)) != 0);
}

WithoutRootPowers::WithoutRootPowers() {
    __user_cap_data_struct data[2]{};
    // When the set cannot be read or neither capability is held, lowered_ stays false and the
    // destructor does nothing.
    if (!capabilities(SYS_capget, data) || (data[0].effective & kFilePowers) == 0) return;
    effective_ = data[0].effective;
    data[0].effective &= ~kFilePowers;
    // Only the effective set is cleared; the permitted set keeps both capabilities, so the
    // destructor can raise them again.
    lowered_ = capabilities(SYS_capset, data);
}

WithoutRootPowers::~WithoutRootPowers() {
    __user_cap_data_struct data[2]{};
    if (!lowered_ || !capabilities(SYS_capget, data)) return;
    data[0].effective = effective_;
    capabilities(SYS_capset, data);
}

} // namespace testsupport

// Root's powers over files, set aside in the test's own thread, so that a test run as root
// sees rights on files bind as they bind any user.
#pragma once

namespace testsupport {

// While it lives, the calling thread holds neither CAP_DAC_OVERRIDE nor CAP_DAC_READ_SEARCH
// (a thread that holds neither already is left as it is); they come back at its end.
class WithoutRootPowers {
  public:
    WithoutRootPowers();
    ~WithoutRootPowers();
    WithoutRootPowers(const WithoutRootPowers&) = delete;
    WithoutRootPowers& operator=(const WithoutRootPowers&) = delete;

  private:
    unsigned effective_ = 0; // the low word of the effective set before
    bool lowered_ = false;
};

// Whether the programs that a test starts with SpawnOptions::as_a_user are bound by rights on
// files: the test runs as a user, or as root that may set root's powers aside for them.
bool children_run_as_users();

} // namespace testsupport

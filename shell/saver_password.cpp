#include "shell/saver_password.h"

namespace shell {

void change_saver_password() {}

std::int16_t verify_saver_password() {
    return 0;
}

} // namespace shell

// Installing the program as a screen saver: a copy of the program file in the system
// directory, with the screen-saver extension.
#include "platform/forms/files.h"
#include "platform/forms/screen.h"
#include "platform/services/kernel32.h"
#include "viewer/form1.h"

#include <stdexcept>
#include <string>

namespace viewer {

void Form1::ekran_koruyucu_yap() {
    constexpr UINT kBufferSize = 145;
    std::string buffer(kBufferSize, '\0');
    UINT length = GetSystemDirectoryA(buffer.data(), kBufferSize);
    // No folder, or one too long for the buffer: there is nowhere sound to copy to.
    if (length == 0) throw std::runtime_error("The system directory is not known");
    if (length >= kBufferSize)
        throw std::runtime_error("The system directory is longer than " +
                                 std::to_string(kBufferSize - 1) + " characters");
    std::string system_directory = buffer.substr(0, length);

    std::string name = forms::App.EXEName();
    forms::FileCopy(forms::App.Path() + "/" + name + ".exe",
                    system_directory + "/" + name + ".scr");
}

} // namespace viewer

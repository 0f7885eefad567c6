// Runs the screen saver under a private virtual X server for a few seconds, saves a
// screenshot, then ends it with F10. For machines without a display.
#include "tests/support/process.h"
#include "tests/support/wait.h"
#include "tests/support/x_client.h"
#include "tests/support/xvfb.h"

#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

using namespace testsupport;

int main(int argc, char** argv) {
    std::string png = argc > 1 ? argv[1] : "/tmp/tobrenza-screenshot.png";
    XvfbServer server(XvfbOptions{1280, 1024});
    XClient client(server);
    ProgramRun saver({"/S"}, server.env());
    if (!wait_until(
            [&] { return !client.find_window_by_caption("Tobrenza Ekran Koruyucusu").empty(); },
            10s)) {
        std::fprintf(stderr, "the screen saver showed no window\n%s", saver.stderr_text().c_str());
        return 1;
    }
    std::this_thread::sleep_for(6s);
    std::string ppm = png + ".ppm";
    client.grab_screen().save_ppm(ppm);
    std::string convert = "pnmtopng '" + ppm + "' > '" + png + "' && rm -f '" + ppm + "'";
    bool converted = std::system(convert.c_str()) == 0;
    client.press_key(XK_F10);
    auto status = saver.wait_exit(3s);
    if (!status) status = saver.terminate();
    std::printf("screenshot: %s\n", converted ? png.c_str() : ppm.c_str());
    std::printf("the screen saver ended with status %d\n", *status);
    return 0;
}

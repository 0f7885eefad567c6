#include "platform/forms/screen.h"

#include "platform/forms/form.h"
#include "platform/win/window.h"
#include "platform/win/x11.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace forms {

ScreenInfo Screen;
AppInfo App;

namespace {
std::string g_command;
std::string g_program;
std::string g_program_for_testing;

std::filesystem::path program_file() {
    if (!g_program_for_testing.empty()) return g_program_for_testing;
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) exe = std::filesystem::absolute(g_program, ec);
    return exe;
}
} // namespace

double ScreenInfo::logical_dpi() const {
    static double dpi = [] {
        const char* value = XGetDefault(platform::x::display(), "Xft", "dpi");
        double d = value ? std::atof(value) : 0.0;
        return d > 0 ? d : 96.0;
    }();
    return dpi;
}

int ScreenInfo::pixel_width() const {
    return DisplayWidth(platform::x::display(), platform::x::screen());
}
int ScreenInfo::pixel_height() const {
    return DisplayHeight(platform::x::display(), platform::x::screen());
}
RECT ScreenInfo::work_area() const {
    return platform::win::work_area();
}
// Whole twips per pixel, 1440 over the resolution with the fraction dropped, as the window
// system we stand in for answers: 15 at 96 dpi, 14 at 100, 12 at 120, 7 at 192. Every
// conversion between twips and pixels uses this one number, so that a size taken in pixels,
// turned into twips and back gives the same pixels again.
float ScreenInfo::TwipsPerPixelX() const {
    return static_cast<float>(std::max(1.0, std::floor(1440.0 / logical_dpi())));
}
float ScreenInfo::TwipsPerPixelY() const {
    return TwipsPerPixelX();
}
float ScreenInfo::Width() const {
    return pixel_width() * TwipsPerPixelX();
}
float ScreenInfo::Height() const {
    return pixel_height() * TwipsPerPixelY();
}

void AppInfo::SetTaskVisible(bool visible) {
    task_visible_ = visible;
    for_each_loaded_form([](Form& f) { f.apply_taskbar_hint(); });
}

std::string AppInfo::Path() const {
    return program_file().parent_path().string();
}

std::string AppInfo::EXEName() const {
    return program_file().stem().string();
}

void AppInfo::set_program_file_for_testing(const std::string& path) {
    g_program_for_testing = path;
}

std::string Command() {
    return g_command;
}

void set_command_line(int argc, char** argv) {
    g_program = argc > 0 ? argv[0] : "";
    g_command.clear();
    for (int i = 1; i < argc; ++i) {
        if (i > 1) g_command += ' ';
        g_command += argv[i];
    }
}

} // namespace forms

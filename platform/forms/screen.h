// Screen metrics, the application object and the command line.
#pragma once

#include "platform/win/types.h"

#include <string>

namespace forms {

class ScreenInfo {
  public:
    // The screen's size in twips.
    float Width() const;
    float Height() const;
    // Twips per pixel: 1440 over the logical resolution (Xft.dpi, else 96), in whole twips.
    float TwipsPerPixelX() const;
    float TwipsPerPixelY() const;
    int pixel_width() const;
    int pixel_height() const;
    // The part of the screen, in pixels, that windows may take: the screen less what a window
    // manager keeps for its panels and taskbars on the current desktop.
    RECT work_area() const;
    double logical_dpi() const;
};

class AppInfo {
  public:
    std::string Title = "Tobrenza Sanal Tur";
    // Whether the program shows in the task list; false hides every window of it.
    bool TaskVisible() const { return task_visible_; }
    void SetTaskVisible(bool visible);
    // The program's folder, and its file name without the folder and the extension.
    std::string Path() const;
    std::string EXEName() const;
    // For tests only: takes `path` as the program file in place of the running one; an
    // empty path goes back to the running one.
    void set_program_file_for_testing(const std::string& path);

  private:
    bool task_visible_ = true;
};

extern ScreenInfo Screen;
extern AppInfo App;

// The argument text: the program's arguments joined by single blanks.
std::string Command();
void set_command_line(int argc, char** argv);

} // namespace forms

/*
 * Stores the command line, opens the display, starts the chosen mode, then runs the forms and ends
 * the process.
 */
#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "platform/win/display.h"
#include "shell/entry.h"

int main(int argc, char** argv) {
    forms::set_command_line(argc, argv);
    platform::open_display();
    shell::Main();
    forms::run_forms();
    platform::end_process(0);
}

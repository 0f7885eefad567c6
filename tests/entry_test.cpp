// How the command line chooses the mode and names a window.
#include "shell/entry.h"
#include "viewer/form1.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct HandleCase {
    std::string command_line;
    std::int32_t handle;
};

TEST(WindowHandleRule, ReadsTheNumberAfterTheSwitch) {
    const HandleCase cases[] = {
        {"/P", 0},
        {"/P ", 0},
        {"/p 567", 567},
        {"/P 567", 567},
        {"/P:567", 0},      // the colon stops the reading before any digit
        {"/P 5 67", 567},   // blanks are skipped wherever they stand
        {"/P\t5\n67", 567}, // so are tabs and line feeds
        {"/P 567abc", 567},
        {"/P 56.5", 56}, // a half goes to the even neighbour
        {"/P 57.5", 58},
        {"/P 56.51", 57},
        {"/P -12", -12},
        {"/P +12", 12},
        {"/P 1E3", 1000},
        {"/P 2D2", 200},
        {"/P 5e", 5}, // an exponent without digits is not read
        {"/P &H1F", 31},
        {"/P &h10", 16},
        {"/P &O17", 15},
        {"/P &Q5", 0},
        {"/P .", 0},
        {"/P -", 0},
        {"/P 2147483647", 2147483647},
        {"/P -2147483648", -2147483648LL},
        {"/P 99999999999", 0}, // beyond the handle's range names no window
        {"/A 4660", 4660},
        {"/A", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::window_handle_rule(c.command_line), c.handle)
            << '"' << c.command_line << '"';
}

TEST(CommandSwitch, FirstTwoCharactersInUpperCase) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "/S"},     {"/s", "/S"},   {"/S 123", "/S"}, {"/Sxyz", "/S"}, {"/c:123", "/C"},
        {"/p 1", "/P"}, {"/a 5", "/A"}, {"S", "S"},       {"/", "/"},      {"/X", "/X"},
    };
    for (const auto& [command_line, expected] : cases)
        EXPECT_EQ(shell::command_switch(command_line), expected) << '"' << command_line << '"';
}

TEST(BannerPlace, CentredOnTheWindow) {
    struct Case {
        float width, height, left, top;
    };
    const Case cases[] = {
        {1024, 768, 207, 344}, {800, 600, 95, 260}, {1280, 1024, 335, 472},
        {1366, 768, 378, 344}, {600, 400, -5, 160},
    };
    for (const auto& c : cases) {
        auto place = viewer::Form1::banner_place(c.width, c.height);
        EXPECT_EQ(place.left, c.left) << c.width << "x" << c.height;
        EXPECT_EQ(place.top, c.top) << c.width << "x" << c.height;
    }
}

} // namespace

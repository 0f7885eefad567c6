// The program as a user starts it: the panorama comes up under the medium-quality banner,
// which sits centred for five seconds, and the temporary texture file is gone again.
#include "tests/bmp_fixture.h"
#include "tests/support/process.h"
#include "tests/support/wait.h"
#include "tests/support/x_client.h"
#include "tests/support/xvfb.h"

#include "assets/assets.h"
#include "platform/forms/picture.h"

#include <filesystem>
#include <sys/stat.h>

namespace testsupport {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kW = 1280, kH = 1024;
constexpr int kBorder = 2; // the banner box's single border

// True when the banner's inner area on the screen shows the stored banner image.
bool banner_on_screen(XClient& client, const forms::StdPicture& banner) {
    const int left = kW / 2 - 305 + kBorder, top = kH / 2 - 40 + kBorder;
    const int w = 610 - 2 * kBorder, h = 80 - 2 * kBorder;
    Image img = client.grab(left, top, w, h);
    const std::vector<std::uint8_t>& rgb = banner.rgb();
    long unlike = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = &rgb[(y * banner.width() + x) * 3];
            unlike += colour_distance(img.pixel(x, y), RGB{p[0], p[1], p[2]}) > 8;
        }
    return unlike < w * h / 100;
}

// Whether the screen above the banner shows the panorama rather than a white sphere.
bool panorama_above_banner(XClient& client) {
    Image above = client.grab(0, 0, kW, kH / 2 - 40);
    return !above.is_uniform(12) &&
           above.count_unlike(above.bounds(), RGB{255, 255, 255}, 12) > long(kW) * 100;
}

TEST(StartUp, PanoramaComesUpUnderTheCentredMediumBannerAndTheTemporaryFileGoes) {
    XvfbServer server({kW, kH});
    const std::string runtime = server.runtime_dir();
    fs::create_directory(runtime + "/quendol");
    chmod((runtime + "/quendol").c_str(), 0700);
    write_file(runtime + "/quendol/marvilet.com", "left over by an earlier run");
    const assets::Blob blob = assets::banner_medium();
    forms::StdPicture banner(blob.data, blob.size);
    ASSERT_EQ(banner.width(), 610);

    const auto started = Clock::now();
    ProgramRun program({"/S"}, server.env());
    XClient client(server);
    ASSERT_FALSE(client.wait_for_window("Tobrenza Ekran Koruyucusu", kPatience).empty())
        << program.stderr_text();
    // The panorama, not a bare white sphere, lies around the banner once it has been drawn.
    // The banner shows from the window's making until five seconds later. A start-up slower
    // than that, on a busy machine, may take it down before it is ever drawn: only a panorama
    // that came sooner must have come with it.
    bool banner_seen = false;
    std::optional<Clock::time_point> panorama_seen;
    wait_until(
        [&] {
            banner_seen = banner_on_screen(client, banner);
            if (!panorama_seen && panorama_above_banner(client)) panorama_seen = Clock::now();
            return banner_seen || (panorama_seen && Clock::now() - started >= 5s);
        },
        kPatience);
    EXPECT_TRUE(banner_seen || (panorama_seen && *panorama_seen - started >= 5s))
        << "no medium-quality banner at left W/2-305, top H/2-40";
    EXPECT_TRUE(wait_until([&] { return panorama_above_banner(client); }, kPatience))
        << "no panorama above the banner";
    EXPECT_FALSE(fs::exists(runtime + "/quendol")) << "temporary folder left behind";

    // The banner goes five seconds after the program built its window, which it did after
    // it was started: whenever it is first seen gone, that is no sooner. Under load the
    // first paint may come late, so only the order and loose bounds are checked.
    EXPECT_TRUE(wait_until([&] { return !banner_on_screen(client, banner); }, kPatience))
        << "banner still shown long after five seconds";
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started), 5s)
        << "banner gone before five seconds";
    EXPECT_TRUE(wait_until(
        [&] { return !client.grab(kW / 2 - 305, kH / 2 - 40, 610, 80).is_uniform(12); }, kPatience))
        << "no panorama where the banner was";
    EXPECT_TRUE(program.running());
}

// Without a runtime folder, and with the fallback place under $TMPDIR taken by a folder that
// others may write in, the panorama still shows, and nothing of the viewer's is left there.
TEST(StartUp, PanoramaShowsWhenTheFallbackTemporaryPlaceIsTaken) {
    XvfbServer server({kW, kH});
    TempDir tmp;
    const std::string taken = tmp.file("tobrenza-" + std::to_string(geteuid()));
    fs::create_directory(taken);
    chmod(taken.c_str(), 0777);
    Env env = server.env();
    env["XDG_RUNTIME_DIR"] = std::nullopt;
    env["TMPDIR"] = tmp.path();

    ProgramRun program({"/S"}, env);
    XClient client(server);
    ASSERT_FALSE(client.wait_for_window("Tobrenza Ekran Koruyucusu", kPatience).empty())
        << program.stderr_text();
    EXPECT_TRUE(wait_until([&] { return panorama_above_banner(client); }, kPatience))
        << "no panorama: the sphere is drawn white";
    auto entries = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(tmp.path())) names.push_back(e.path());
        return names;
    };
    EXPECT_TRUE(wait_until([&] { return entries() == std::vector<std::string>{taken}; }, kPatience))
        << "the viewer's temporary folder was left behind";
    EXPECT_TRUE(fs::is_empty(taken)) << "the folder others may write in was used";
    EXPECT_TRUE(program.running());
}

// A file-size limit below the texture file's size makes the save fail like any other failed
// write: the program goes on, the sphere is drawn without the panorama, and no part of the
// file is left.
TEST(StartUp, AFileSizeLimitFailsTheSaveWithoutEndingTheProgramOrLeavingAFile) {
    XvfbServer server({kW, kH});
    const std::string runtime = server.runtime_dir();
    SpawnOptions options{default_program(), {"/S"}, server.env()};
    options.file_size_limit = 1 << 20;
    ProgramRun program(options);
    XClient client(server);
    ASSERT_FALSE(client.wait_for_window("Tobrenza Ekran Koruyucusu", kPatience).empty())
        << "exit status " << program.exit_status().value_or(-1) << " " << program.stderr_text();
    // The untextured sphere is white from edge to edge once the banner has gone.
    EXPECT_TRUE(wait_until(
        [&] {
            Image img = client.grab(0, 0, kW, kH);
            return img.count_unlike(img.bounds(), RGB{255, 255, 255}, 12) == 0;
        },
        kPatience));
    EXPECT_TRUE(program.running()) << "exit status " << program.exit_status().value_or(-1);
    EXPECT_FALSE(fs::exists(runtime + "/quendol/marvilet.com")) << "part of a file left behind";
    EXPECT_FALSE(fs::exists(runtime + "/quendol")) << "temporary folder left behind";
}

} // namespace
} // namespace testsupport

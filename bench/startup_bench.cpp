// Start-up and drawing costs of the viewer at 1280×1024, beside a bare reference of the work
// no implementation can avoid (a rendering context, decoding the 2048×2048 JPEG, one upload,
// one frame), so that the ratio can be read from one run.
#include "tests/support/process.h"
#include "tests/support/x_client.h"
#include "tests/support/xvfb.h"
#include "tests/viewer_fixture.h"

#include "assets/assets.h"
#include "platform/forms/picture.h"
#include "platform/gl/gdi.h"

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <chrono>
#include <cstdlib>

namespace {

using namespace testsupport;
using Clock = std::chrono::steady_clock;

constexpr int kW = 1280, kH = 1024;

// A strip of the screen above the banner: the first frame has come when most of it shows
// neither what was there before the program started nor the window's white background.
bool first_frame_shown(XClient& client, const Image& before) {
    Image strip = client.grab(0, kH / 4, kW, 1);
    int drawn = 0;
    for (int x = 0; x < kW; ++x) {
        RGB c = strip.pixel(x, 0);
        drawn += colour_distance(c, before.pixel(x, 0)) > 16 &&
                 colour_distance(c, RGB{255, 255, 255}) > 16;
    }
    return drawn > kW / 2;
}

// The whole program: from starting the process to the first panorama frame on the screen.
void BM_StartupToFirstFrame(benchmark::State& state) {
    static XvfbServer server({kW, kH});
    XClient client(server);
    const Image before = client.grab(0, kH / 4, kW, 1);
    for (auto _ : state) {
        const auto start = Clock::now();
        ProgramRun program({"/S"}, server.env());
        while (!first_frame_shown(client, before)) {
            if (!program.running() || Clock::now() - start > 30s) {
                state.SkipWithError("no first frame");
                return;
            }
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        program.terminate();
        client.wait_until_gone("Tobrenza Ekran Koruyucusu");
    }
}
BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

viewer::Form1& viewer_window() {
    viewer::Form1& form = shown_viewer();
    form.Foto_Orta_Mesaj.SetVisible(false);
    return form;
}

// Waits until the X server has taken the frame.
void frame_done(XClient& client) {
    glFinish();
    benchmark::DoNotOptimize(client.grab(kW / 2, kH / 2, 1, 1));
}

// LoadGLTextures alone: image choice, BMP save, read-back, upload, clean-up.
void BM_TextureLoad(benchmark::State& state) {
    viewer::Form1& form = viewer_window();
    const std::vector<std::int32_t> original = form.texture_names;
    for (auto _ : state) {
        form.LoadGLTextures();
        glFinish();
        state.PauseTiming();
        GLuint made = static_cast<GLuint>(form.texture_names.at(0));
        glDeleteTextures(1, &made);
        state.ResumeTiming();
    }
    form.texture_names = original;
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(original.at(0)));
}
BENCHMARK(BM_TextureLoad)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ShortRedraw(benchmark::State& state) {
    viewer::Form1& form = viewer_window();
    XClient client(in_process_display());
    form.full_redraw();
    for (auto _ : state) {
        form.rot_y += 0.5f;
        form.short_redraw();
        frame_done(client);
    }
}
BENCHMARK(BM_ShortRedraw)->Unit(benchmark::kMillisecond);

void BM_FullRedraw(benchmark::State& state) {
    viewer::Form1& form = viewer_window();
    XClient client(in_process_display());
    for (auto _ : state) {
        form.view_fov = form.view_fov == 100 ? 101 : 100;
        form.full_redraw();
        frame_done(client);
    }
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond);

// The reference: a new rendering context made current, the large JPEG decoded, one upload
// and one textured frame on the screen. Runs last, since it leaves its own context current.
void BM_BareReference(benchmark::State& state) {
    viewer::Form1& form = viewer_window();
    XClient client(in_process_display());
    const HDC dc = form.Picture1.hDC();
    const assets::Blob jpeg = assets::panorama_large();
    for (auto _ : state) {
        HGLRC context = wglCreateContext(dc);
        wglMakeCurrent(dc, context);

        forms::StdPicture picture(jpeg.data, jpeg.size);
        const std::vector<std::uint8_t>& rgb = picture.rgb();

        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, picture.width(), picture.height(), 0, GL_RGB,
                     GL_UNSIGNED_BYTE, rgb.data());

        glViewport(0, 0, kW, kH);
        glEnable(GL_TEXTURE_2D);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0), glVertex2f(-1, -1);
        glTexCoord2f(1, 0), glVertex2f(1, -1);
        glTexCoord2f(1, 1), glVertex2f(1, 1);
        glTexCoord2f(0, 1), glVertex2f(-1, 1);
        glEnd();
        SwapBuffers(dc);
        frame_done(client);

        state.PauseTiming();
        glDeleteTextures(1, &texture);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BareReference)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();

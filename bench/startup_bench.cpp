// Start-up and drawing costs of the viewer at 1280×1024. The start-up is measured beside a
// bare reference program (bare_reference.cpp) that does only the work no implementation can
// avoid, in turns within one run, so that the ratio can be read from that run.
#include "tests/support/process.h"
#include "tests/support/x_client.h"
#include "tests/support/xvfb.h"
#include "tests/viewer_fixture.h"

#include "platform/gl/gdi.h"

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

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

// How many columns of the strip differ from what was there before the program started.
int changed_columns(XClient& client, const Image& before) {
    Image strip = client.grab(0, kH / 4, kW, 1);
    int changed = 0;
    for (int x = 0; x < kW; ++x)
        changed += colour_distance(strip.pixel(x, 0), before.pixel(x, 0)) > 16;
    return changed;
}

// Starts a program and answers the seconds until its first frame is on the screen; the
// program is ended again and its window gone before this returns. Negative on failure.
double seconds_to_first_frame(XvfbServer& server, XClient& client, const Image& before,
                              const std::string& program, std::vector<std::string> args) {
    const auto start = Clock::now();
    ProgramRun run(program, std::move(args), server.env());
    double seconds = -1;
    while (run.running() && Clock::now() - start < 30s) {
        if (first_frame_shown(client, before)) {
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            break;
        }
    }
    run.terminate();
    wait_until([&] { return changed_columns(client, before) < kW / 100; }, 10s);
    return seconds;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The whole program, from starting the process to the first panorama frame on the screen,
// beside the bare reference program doing only the unavoidable work, in turns within the
// one run so that both meet the same load. Reports the medians and their ratio.
void BM_StartupBesideBareReference(benchmark::State& state) {
    static XvfbServer server({kW, kH});
    XClient client(server);
    const Image before = client.grab(0, kH / 4, kW, 1);
    std::vector<double> program_times, bare_times, round_ratios;
    for (auto _ : state) {
        const bool bare_first = program_times.size() % 2 == 0;
        double bare = 0, program = 0;
        if (bare_first)
            bare = seconds_to_first_frame(server, client, before, BARE_REFERENCE_BIN, {});
        program = seconds_to_first_frame(server, client, before, default_program(), {"/S"});
        if (!bare_first)
            bare = seconds_to_first_frame(server, client, before, BARE_REFERENCE_BIN, {});
        if (program < 0 || bare < 0) {
            state.SkipWithError("no first frame");
            return;
        }
        program_times.push_back(program);
        bare_times.push_back(bare);
        round_ratios.push_back(program / bare);
        state.SetIterationTime(program);
    }
    const double program_ms = 1000 * median(program_times), bare_ms = 1000 * median(bare_times);
    state.counters["program_ms"] = program_ms;
    state.counters["bare_ms"] = bare_ms;
    state.counters["ratio"] = program_ms / bare_ms;
    state.counters["round_ratio"] = median(round_ratios);
    std::printf("start-up to the first frame, median of %zu rounds: program %.0f ms, bare "
                "reference %.0f ms, ratio %.3f (median of the rounds' own ratios %.3f)\n",
                program_times.size(), program_ms, bare_ms, program_ms / bare_ms,
                median(round_ratios));
}
BENCHMARK(BM_StartupBesideBareReference)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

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

// The first choice of the drawing surface's pixel format, once the display's list of formats
// has been read (as the context set-up finds it); later choices are answered from memory.
void BM_PixelFormatChoice(benchmark::State& state) {
    in_process_display();
    DescribePixelFormat(0, 1, 0, nullptr);
    for (auto _ : state) benchmark::DoNotOptimize(platform::gl::standard_format());
}
BENCHMARK(BM_PixelFormatChoice)->Unit(benchmark::kMillisecond)->Iterations(1);

long minor_page_faults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// LoadGLTextures alone: image choice, BMP save, read-back, upload, clean-up; with the page
// faults that each load costs.
void BM_TextureLoad(benchmark::State& state) {
    viewer::Form1& form = viewer_window();
    const std::vector<std::int32_t> original = form.texture_names;
    long faults = 0;
    for (auto _ : state) {
        const long before = minor_page_faults();
        form.LoadGLTextures();
        glFinish();
        state.PauseTiming();
        faults += minor_page_faults() - before;
        GLuint made = static_cast<GLuint>(form.texture_names.at(0));
        glDeleteTextures(1, &made);
        state.ResumeTiming();
    }
    state.counters["page_faults"] =
        benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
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

} // namespace

BENCHMARK_MAIN();

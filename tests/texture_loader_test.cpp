// Loading the panorama texture inside a running viewer: the image and banner chosen, the
// texture's content, the temporary file's clean-up next to leftovers and planted links and
// when the file's memory cannot be had, and the loader's reading and upload of well-formed
// and broken BMP files.
#include "tests/bmp_fixture.h"
#include "tests/support/process.h"
#include "tests/viewer_fixture.h"

#include "platform/forms/files.h"
#include "platform/forms/large_buffer.h"
#include "viewer/bmp_reader.h"
#include "viewer/texture_loader.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <utility>

namespace testsupport {
namespace {

namespace fs = std::filesystem;

struct TextureSize {
    // These start at -1, so a query that writes nothing is told apart from a real size of 0.
    int width = -1, height = -1;
};

// Reads level 0 of the texture bound to GL_TEXTURE_2D; both are 0 when no image was uploaded to
// it.
TextureSize bound_texture_size() {
    TextureSize s;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &s.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &s.height);
    return s;
}

GLuint bound_texture() {
    GLint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    return static_cast<GLuint>(name);
}

TEST(TextureAtStartUp, HoldsTheLargeImageBottomRowFirstAndTheMediumBannerShows) {
    // A leftover of an earlier run in the folder the viewer is about to use: its going away
    // shows that the viewer cleaned up in that very folder.
    const std::string leftover = private_runtime_dir() + "/quendol";
    // The leftover is planted only when this test makes the viewer, so its start-up load runs
    // afterwards. Otherwise the load has already run, and a leftover planted now would still be
    // there at the check below.
    const bool first_load = !viewer::Form1::exists();
    if (first_load) {
        fs::create_directory(leftover);
        write_file(leftover + "/marvilet.com", "left over by an earlier run");
    }
    viewer::Form1& form = shown_viewer();
    // First, before the slow comparison below: the banner shows until Timer2 first ticks, five
    // seconds after the window was made; on a busy machine the start-up alone can take that long.
    if (form.Timer2.Enabled()) {
        EXPECT_TRUE(form.Foto_Orta_Mesaj.Visible());
    }
    EXPECT_FALSE(form.Foto_Dusuk_Mesaj.Visible());
    ASSERT_EQ(form.texture_names.size(), 1u);
    EXPECT_EQ(bound_texture(), static_cast<GLuint>(form.texture_names[0]));
    TextureSize size = bound_texture_size();
    ASSERT_EQ(size.width, 2048);
    ASSERT_EQ(size.height, 2048);

    std::vector<std::uint8_t> texels(2048u * 2048 * 3);
    // Packing is set to 1 for the read-back and then put back to the default 4 for the shared GL
    // state.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    const std::vector<std::uint8_t>& image = form.panorama_large.rgb();
    ASSERT_EQ(image.size(), texels.size());
    const std::size_t row = 2048u * 3;
    int rows_differing = 0;
    // Texture row r holds image row 2047-r, because the texture is filled bottom row first.
    for (std::size_t r = 0; r < 2048; ++r)
        rows_differing += std::memcmp(&texels[r * row], &image[(2047 - r) * row], row) != 0;
    EXPECT_EQ(rows_differing, 0);
    // Frees the roughly 12 MiB of decoded pixels that were used only for this comparison.
    form.panorama_large.release();
    EXPECT_FALSE(fs::exists(leftover));
}

TEST(TextureChoice, SmallImageAndLowBannerOnlyForExactly1024) {
    viewer::Form1& form = shown_viewer();
    // Only exactly 1024 picks the small picture; 0, negatives, the neighbours 1023 and 1025, and
    // larger sizes all pick the large one.
    for (std::int32_t size : {1024, 0, 512, 1023, 1025, 2048, 4096, 16384, -1}) {
        SCOPED_TRACE(size);
        viewer::PanoramaChoice c = viewer::choose_panorama(form, size);
        bool small = size == 1024;
        EXPECT_EQ(c.picture, small ? &form.Foto_Kucuk : &form.Foto_Buyuk);
        EXPECT_EQ(c.banner, small ? &form.Foto_Dusuk_Mesaj : &form.Foto_Orta_Mesaj);
    }
    EXPECT_EQ(form.Foto_Kucuk.Picture()->width(), 1024);
    EXPECT_EQ(form.Foto_Buyuk.Picture()->width(), 2048);
}

// --- loading again next to what an earlier run or someone else left ---

struct LeftoverCase {
    const char* name;
    // Prepares run and outside before the load.
    void (*plant)(const std::string& runtime, const std::string& outside);
    // False only where a link stands in the folder's place and nothing may be written.
    bool texture_loaded;
    // Checks, after the load, what must have become of what was planted.
    void (*check)(const std::string& runtime, const std::string& outside);
};

const LeftoverCase kLeftovers[] = {
    {"nothing", [](const std::string&, const std::string&) {}, true,
     [](const std::string& run, const std::string&) {
         EXPECT_FALSE(fs::exists(run + "/quendol"));
     }},
    {"leftover_file",
     [](const std::string& run, const std::string&) {
         fs::create_directory(run + "/quendol");
         write_file(run + "/quendol/marvilet.com", "not a bitmap");
     },
     true,
     [](const std::string& run, const std::string&) {
         EXPECT_FALSE(fs::exists(run + "/quendol"));
     }},
    {"folder_with_another_file",
     [](const std::string& run, const std::string&) {
         fs::create_directory(run + "/quendol");
         // Set to 0700 so the folder qualifies for use. keep.txt keeps it non-empty, so only
         // marvilet.com may go.
         chmod((run + "/quendol").c_str(), 0700);
         write_file(run + "/quendol/keep.txt", "mine");
     },
     true,
     [](const std::string& run, const std::string&) {
         EXPECT_EQ(read_text(run + "/quendol/keep.txt"), "mine");
         EXPECT_FALSE(fs::exists(run + "/quendol/marvilet.com"));
     }},
    {"link_in_the_folders_place",
     [](const std::string& run, const std::string& outside) {
         fs::create_directory_symlink(outside, run + "/quendol");
     },
     false,
     [](const std::string& run, const std::string& outside) {
         EXPECT_TRUE(fs::is_symlink(run + "/quendol"));
         EXPECT_TRUE(fs::is_empty(outside));
     }},
    {"link_in_the_files_place",
     [](const std::string& run, const std::string& outside) {
         fs::create_directory(run + "/quendol");
         chmod((run + "/quendol").c_str(), 0700);
         write_file(outside + "/target", "theirs");
         // The file's place holds a link into outside; the load must replace it without writing to
         // the target.
         fs::create_symlink(outside + "/target", run + "/quendol/marvilet.com");
     },
     true,
     [](const std::string& run, const std::string& outside) {
         EXPECT_EQ(read_text(outside + "/target"), "theirs");
         EXPECT_FALSE(fs::exists(run + "/quendol"));
     }},
    {"runtime_folder_others_can_write_and_a_free_fallback",
     [](const std::string& run, const std::string&) { chmod(run.c_str(), 0777); }, true,
     [](const std::string& run, const std::string&) {
         // The fallback folder is made for the load and gone again afterwards.
         EXPECT_FALSE(fs::exists(run + "/quendol"));
         EXPECT_FALSE(fs::exists(run + "/../tobrenza-" + std::to_string(geteuid())));
     }},
    {"runtime_folder_others_can_write_and_the_fallback_taken_by_a_link",
     [](const std::string& run, const std::string& outside) {
         chmod(run.c_str(), 0777);
         // outside/.. is scratch as well, so this link occupies exactly the fallback place.
         fs::create_directory_symlink(outside,
                                      outside + "/../tobrenza-" + std::to_string(geteuid()));
     },
     true,
     [](const std::string& run, const std::string& outside) {
         // A fresh folder of the viewer's own served the load and is gone again; nothing
         // went through the link.
         EXPECT_FALSE(fs::exists(run + "/quendol"));
         EXPECT_TRUE(fs::is_empty(outside));
         std::vector<std::string> left;
         for (const auto& e : fs::directory_iterator(run + "/.."))
             left.push_back(e.path().filename());
         std::sort(left.begin(), left.end());
         // After the load, scratch holds only what the test made: outside, run, and the planted
         // link.
         EXPECT_EQ(left, (std::vector<std::string>{"outside", "run",
                                                   "tobrenza-" + std::to_string(geteuid())}));
     }},
};

void PrintTo(const LeftoverCase& c, std::ostream* os) {
    *os << c.name;
}

// Whether the memory for the panorama's file can be had.
struct MemoryCase {
    const char* name;
    // With 0, every request is served.
    int refusals; // requests for the file's buffer that fail
};

const MemoryCase kMemory[] = {{"memory_at_hand", 0}, {"file_buffer_refused", 1}};

void PrintTo(const MemoryCase& c, std::ostream* os) {
    *os << c.name;
}

// 12582912 bytes, the size handed to the refusal hook so that it concerns the panorama's buffer.
constexpr std::size_t kPanoramaBytes = 2048u * 2048 * 3;

using ReloadCase = std::tuple<LeftoverCase, MemoryCase>;

class TextureReload : public testing::TestWithParam<ReloadCase> {
  protected:
    void SetUp() override {
        form_ = &shown_viewer();
        // Keeps the start-up texture names, so TearDown can put them back after each load.
        original_ = form_->texture_names;
        // An unset TMPDIR is recorded as empty, and an empty value is restored as unset.
        old_tmpdir_ = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    }
    void TearDown() override {
        // Refusing stops before the GL clean-up, so no later allocation is refused.
        forms::refuse_large_allocations_for_testing(0, 0);
        // The load under test left its new texture bound; it is deleted, and the start-up texture
        // is bound again.
        GLuint made = bound_texture();
        glDeleteTextures(1, &made);
        form_->texture_names = original_;
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(original_.at(0)));
        // XDG_RUNTIME_DIR goes back to the shared private folder, not to any earlier value.
        setenv("XDG_RUNTIME_DIR", private_runtime_dir().c_str(), 1);
        old_tmpdir_.empty() ? unsetenv("TMPDIR") : setenv("TMPDIR", old_tmpdir_.c_str(), 1);
    }
    viewer::Form1* form_ = nullptr;
    std::vector<std::int32_t> original_;
    std::string old_tmpdir_;
};

// Whatever fails on the way, the load runs to its end: nothing leaves it for the set-up
// error box, the banner shows and the clean-up still runs.
TEST_P(TextureReload, ReplacesLeftoversKeepsOtherFilesAndNeverWritesThroughALink) {
    const auto& [c, memory] = GetParam();
    TempDir scratch;
    const std::string run = scratch.file("run"), outside = scratch.file("outside");
    fs::create_directory(run);
    chmod(run.c_str(), 0700);
    fs::create_directory(outside);
    c.plant(run, outside);
    setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    setenv("TMPDIR", scratch.path().c_str(), 1);
    // The banner is hidden first, so its visibility afterwards shows that this load displayed it.
    form_->Foto_Orta_Mesaj.SetVisible(false);
    forms::refuse_large_allocations_for_testing(memory.refusals, kPanoramaBytes);

    bool result = false;
    EXPECT_NO_THROW(result = form_->LoadGLTextures());
    EXPECT_TRUE(result);

    // The texture holds the image only when the case allows loading and the memory was given.
    const bool loaded = c.texture_loaded && memory.refusals == 0;
    TextureSize size = bound_texture_size();
    // A size of 0 means an empty texture was bound but no image was uploaded to it.
    EXPECT_EQ(size.width, loaded ? 2048 : 0);
    EXPECT_EQ(size.height, loaded ? 2048 : 0);
    ASSERT_EQ(form_->texture_names.size(), 1u);
    EXPECT_EQ(bound_texture(), static_cast<GLuint>(form_->texture_names[0]));
    // Every load binds a new texture name, even when the upload fails.
    EXPECT_NE(bound_texture(), static_cast<GLuint>(original_.at(0)));
    EXPECT_TRUE(form_->Foto_Orta_Mesaj.Visible()) << "the banner shows whatever happened";
    c.check(run, outside);
}

// 7 leftover cases times 2 memory cases give 14 tests, named like "nothing_memory_at_hand".
INSTANTIATE_TEST_SUITE_P(Cases, TextureReload,
                         testing::Combine(testing::ValuesIn(kLeftovers),
                                          testing::ValuesIn(kMemory)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// --- reading and uploading BMP files of every kind ---

struct BmpCase {
    const char* name;
    BmpLayout layout;
    bool uploaded;
    // When this is false, no file is written, so read_bitmap gets a number whose open failed.
    bool present = true; // false: no file at all
};

// Starts from the default layout and applies one captureless lambda, which converts to the
// function pointer.
BmpLayout edited(void (*edit)(BmpLayout&)) {
    BmpLayout s;
    edit(s);
    return s;
}

// The signature and bfOffBits are not checked: wrong values still upload, with pixels taken from
// offset 54.
const BmpCase kBmpCases[] = {
    {"standard", {}, true},
    {"padded_rows", edited([](BmpLayout& s) { s.width = 5, s.height = 3; }), true},
    {"wrong_signature", edited([](BmpLayout& s) { s.signature[0] = 'X', s.signature[1] = 'Y'; }),
     true},
    {"off_bits_1078", edited([](BmpLayout& s) { s.off_bits = 1078; }), true},
    {"off_bits_0", edited([](BmpLayout& s) { s.off_bits = 0; }), true},
    {"8_bits_with_colour_table",
     edited([](BmpLayout& s) { s.bit_count = 8, s.clr_used = 256, s.table_entries = 256; }), false},
    {"8_bits_claiming_a_huge_colour_table",
     edited([](BmpLayout& s) { s.bit_count = 8, s.clr_used = 0x7fffffff, s.table_entries = 2; }),
     false},
    {"32_bits", edited([](BmpLayout& s) { s.bit_count = 32; }), false},
    {"truncated_by_one_byte", edited([](BmpLayout& s) { s.missing_bytes = 1; }), false},
    {"headers_only", edited([](BmpLayout& s) { s.missing_bytes = INT_MAX; }), false},
    {"top_down_rows", edited([](BmpLayout& s) { s.height = -2; }), false},
    {"huge_size_claimed",
     edited([](BmpLayout& s) { s.width = 30000, s.height = 20000, s.missing_bytes = INT_MAX; }),
     false},
    {"no_file", {}, false, false},
};

void PrintTo(const BmpCase& c, std::ostream* os) {
    *os << c.name;
}

class BitmapUpload : public testing::TestWithParam<BmpCase> {};

TEST_P(BitmapUpload, TakesPixelsFromOffset54OnlyFromComplete24BitFiles) {
    const BmpCase& c = GetParam();
    // Called only for its effect; its return value is not used.
    shown_viewer();
    TempDir dir;
    std::vector<std::uint8_t> bytes;
    if (c.present) {
        bytes = make_bmp(c.layout);
        write_file(dir.file("in.bmp"), bytes);
    }

    // Read into fresh memory, and into memory in use that holds other bytes: what was there
    // before never reaches the upload. Where more memory cannot be had, no pixels are read.
    struct Storage {
        const char* name;
        std::size_t in_use; // bytes held: 0, more than the file or fewer than its pixels
        bool refused;       // whether more memory can be had
    };
    // bytes.size() + 100 holds more than the whole file, while 1 byte is fewer than any pixels.
    const Storage kStorage[] = {{"fresh memory", 0, false},
                                {"memory in use", bytes.size() + 100, false},
                                {"fresh memory that cannot be had", 0, true},
                                {"too little memory in use, and no more", 1, true}};
    for (const Storage& st : kStorage) {
        SCOPED_TRACE(st.name);
        // Filled with 0xEE so that any stale byte reaching the texture would show.
        forms::LargeBuffer storage(st.in_use, 0xEE);
        // When refused, one request of at least 1 byte fails, which is any growth of the storage.
        forms::refuse_large_allocations_for_testing(st.refused ? 1 : 0, 1);
        int n = forms::FreeFile();
        // The result is not checked; for no_file the open fails and read_bitmap must cope with
        // that.
        forms::OpenForReading(dir.file("in.bmp"), n);
        viewer::Bitmap bitmap;
        EXPECT_NO_THROW(bitmap = viewer::read_bitmap(n, std::move(storage)));
        forms::Close(n);
        // Refusing stops before the GL calls and the next round.
        forms::refuse_large_allocations_for_testing(0, 0);
        const bool uploaded = c.uploaded && !st.refused;

        if (c.present) {
            // Two signature bytes, read little-endian: 'B' and 'M' give 'B' | 'M' << 8.
            EXPECT_EQ(bitmap.file.bfType, c.layout.signature[0] | c.layout.signature[1] << 8);
            EXPECT_EQ(bitmap.file.bfOffBits, c.layout.off_bits);
            EXPECT_EQ(bitmap.info.biSize, 40);
            EXPECT_EQ(bitmap.info.biWidth, c.layout.width);
            EXPECT_EQ(bitmap.info.biHeight, c.layout.height);
            EXPECT_EQ(bitmap.info.biBitCount, c.layout.bit_count);
            EXPECT_EQ(bitmap.info.biXPelsPerMeter, 2835);
            EXPECT_EQ(bitmap.info.biClrUsed, c.layout.clr_used);
        } else {
            // Without a file, the headers stay zero.
            EXPECT_EQ(bitmap.file.bfType, 0);
            EXPECT_EQ(bitmap.info.biWidth, 0);
            EXPECT_EQ(bitmap.info.biBitCount, 0);
        }

        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        viewer::upload_panorama(bitmap);
        TextureSize size = bound_texture_size();
        if (!uploaded) {
            // When nothing is uploaded, pixel_data must also be empty, so no partly read pixels
            // remain.
            EXPECT_TRUE(bitmap.pixel_data.empty());
            EXPECT_EQ(size.width, 0);
            EXPECT_EQ(size.height, 0);
        } else {
            EXPECT_EQ(size.width, c.layout.width);
            EXPECT_EQ(size.height, c.layout.height);
            // Read back in the file's own layout: blue, green, red, rows padded to 4 bytes.
            const std::size_t stride = bmp_row_stride(c.layout.width, 24);
            std::vector<std::uint8_t> texels(stride * c.layout.height, 0);
            // GL's default pack alignment of 4 matches the BMP's row padding, so rows come back at
            // the same stride; the test above restored 4 after changing it.
            glGetTexImage(GL_TEXTURE_2D, 0, GL_BGR_EXT, GL_UNSIGNED_BYTE, texels.data());
            for (int row = 0; row < c.layout.height; ++row)
                for (int i = 0; i < 3 * c.layout.width; ++i)
                    EXPECT_EQ(texels[row * stride + i], pixel_byte(row * stride + i))
                        << "row " << row << " byte " << i;
        }
        glDeleteTextures(1, &texture);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BitmapUpload, testing::ValuesIn(kBmpCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace testsupport

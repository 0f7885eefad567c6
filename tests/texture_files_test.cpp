// The temporary texture file's safe handling: the private runtime folder, file operations
// that never act through a planted link, and the BMP that the picture save writes.
#include "assets/assets.h"
#include "platform/forms/files.h"
#include "platform/forms/large_buffer.h"
#include "platform/forms/picture.h"
#include "platform/forms/save_picture.h"
#include "tests/bmp_fixture.h"
#include "tests/support/process.h"
#include "tests/support/scoped_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {
namespace {

namespace fs = std::filesystem;

// --- the private runtime folder ---

struct FolderCase {
    // Shown by PrintTo and joined into the test's name by the instantiation's name generator, so
    // it must hold only letters, digits and underscores.
    const char* name;
    // Prepares the folder named by XDG_RUNTIME_DIR (nullptr: unset) inside `scratch`.
    std::optional<std::string> (*runtime)(const std::string& scratch);
    // True only where private_runtime_folder must return the prepared XDG_RUNTIME_DIR unchanged;
    // false where it must fall back to $TMPDIR/tobrenza-<euid> instead.
    bool runtime_used;
};

// Only the first case hands over an absolute folder that the user owns alone. Each other case
// spoils exactly one thing: unset, relative, writable by the group, reached through a link, or
// missing.
const FolderCase kFolderCases[] = {
    {"private_folder", [](const std::string& d) -> std::optional<std::string> { return d; }, true},
    {"unset", [](const std::string&) -> std::optional<std::string> { return std::nullopt; }, false},
    {"relative", [](const std::string&) -> std::optional<std::string> { return "run"; }, false},
    {"group_writable",
     [](const std::string& d) -> std::optional<std::string> {
         // The test has already set this folder to 0700; widening it to 0770 lets the group write
         // it, and that alone must make it unusable.
         chmod(d.c_str(), 0770);
         return d;
     },
     false},
    {"link_to_private_folder",
     [](const std::string& d) -> std::optional<std::string> {
         // d is scratch/run, so the link is made at scratch/link. It points at a folder that would
         // itself be accepted, so only the link can be the reason it is refused.
         fs::create_directory_symlink(d, d + "/../link");
         // The path is returned with ".." unresolved, just as a user might set it.
         return d + "/../link";
     },
     false},
    {"missing", [](const std::string& d) -> std::optional<std::string> { return d + "/gone"; },
     false},
};

// gtest finds this overload and prints the parameter by its name in failure messages rather than
// as raw bytes.
void PrintTo(const FolderCase& c, std::ostream* os) {
    *os << c.name;
}

class PrivateRuntimeFolder : public testing::TestWithParam<FolderCase> {};

TEST_P(PrivateRuntimeFolder, UsesXdgRuntimeDirOnlyWhenNoOneElseCanWriteIt) {
    // There are two separate folders so that the fallback under TMPDIR can never land inside the
    // folder that XDG_RUNTIME_DIR names.
    TempDir scratch, tmp;
    fs::create_directory(scratch.file("run"));
    // The mode is set explicitly because create_directory's mode is cut by the umask. Every case
    // then starts from a private folder before its lambda changes one thing.
    chmod(scratch.file("run").c_str(), 0700);
    std::optional<std::string> runtime = GetParam().runtime(scratch.file("run"));
    // The unset case passes nullptr, following the FolderCase comment.
    ScopedEnv xdg("XDG_RUNTIME_DIR", runtime ? runtime->c_str() : nullptr);
    ScopedEnv tmpdir("TMPDIR", tmp.path().c_str());

    std::string folder = forms::private_runtime_folder();
    if (GetParam().runtime_used) {
        EXPECT_EQ(folder, *runtime);
    } else {
        // For euid 1000 this is <tmp>/tobrenza-1000.
        std::string fallback = tmp.file("tobrenza-" + std::to_string(geteuid()));
        EXPECT_EQ(folder, fallback);
        // Falling back is not enough on its own: the folder made there must also be private.
        EXPECT_EQ(mode_of(fallback), 0700u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PrivateRuntimeFolder, testing::ValuesIn(kFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The fallback place $TMPDIR/tobrenza-<uid> already taken by something that is not a private
// folder of ours: a fresh private folder of our own is made beside it, and the planted thing
// is left as it was. Each case holds as root too.
struct TakenPlaceCase {
    // Shown by PrintTo and used as the test-name suffix.
    const char* name;
    // Plants something at `place`; false when this user cannot (the case is then skipped).
    bool (*plant)(const std::string& place, const std::string& elsewhere);
};

const TakenPlaceCase kTakenPlaces[] = {
    {"link_to_a_private_folder",
     [](const std::string& place, const std::string& elsewhere) {
         // The target, elsewhere, starts empty; the test later checks that it is still empty, so
         // nothing was made through the link.
         fs::create_directory_symlink(elsewhere, place);
         return true;
     }},
    {"folder_others_may_write",
     [](const std::string& place, const std::string&) {
         fs::create_directory(place);
         // The chmod is needed because the umask would strip the write bits that create_directory
         // asks for. A failed chmod skips the case.
         return chmod(place.c_str(), 0777) == 0;
     }},
    {"plain_file",
     [](const std::string& place, const std::string&) {
         write_file(place, "not a folder");
         return true;
     }},
    {"another_users_folder",
     [](const std::string& place, const std::string&) {
         fs::create_directory(place);
         chmod(place.c_str(), 0700);
         // Changing the owner works only with privilege. For an ordinary user chown fails, and the
         // case is skipped instead of failing.
         return chown(place.c_str(), 65534, 65534) == 0;
     }},
};

void PrintTo(const TakenPlaceCase& c, std::ostream* os) {
    *os << c.name;
}

class TakenFallbackPlace : public testing::TestWithParam<TakenPlaceCase> {};

TEST_P(TakenFallbackPlace, AFreshPrivateFolderIsMadeAndRemovedAgain) {
    TempDir tmp, elsewhere;
    // With no runtime folder, the fallback place under TMPDIR is the one consulted.
    ScopedEnv xdg("XDG_RUNTIME_DIR", nullptr);
    ScopedEnv tmpdir("TMPDIR", tmp.path().c_str());
    const std::string place = tmp.file("tobrenza-" + std::to_string(geteuid()));
    if (!GetParam().plant(place, elsewhere.path())) GTEST_SKIP() << "cannot plant this here";
    struct stat planted {};
    // lstat records the planted thing itself, never a link's target. Its mode and owner are
    // compared again after release.
    ASSERT_EQ(lstat(place.c_str(), &planted), 0);

    const std::string folder = forms::private_runtime_folder();
    ASSERT_FALSE(folder.empty()) << "no folder for the texture file";
    EXPECT_NE(folder, place);
    // The fresh folder must sit directly in TMPDIR, beside the taken place, and not somewhere
    // reached through it.
    EXPECT_EQ(fs::path(folder).parent_path(), fs::path(tmp.path()));
    struct stat st {};
    // lstat, not stat, so a link made here would show as a link and fail the S_ISDIR check.
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << "a real folder, not a link";
    EXPECT_EQ(st.st_uid, geteuid());
    // Masking with 07777 keeps the permission bits together with setuid, setgid and sticky, so
    // those must be clear as well.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_TRUE(fs::is_empty(elsewhere.path())) << "nothing made through the link";

    // The loader's own operations work in it, and releasing it leaves only what was planted.
    ASSERT_TRUE(forms::MkDir(folder + "/quendol"));
    ASSERT_TRUE(forms::RmDir(folder + "/quendol"));
    // Releasing must remove the fresh folder, which is now empty again after RmDir.
    forms::release_private_runtime_folder(folder);
    std::vector<std::string> left;
    // After release, the only entry left in tmp must be the planted place, so the fresh folder is
    // gone.
    for (const auto& e : fs::directory_iterator(tmp.path())) left.push_back(e.path().string());
    EXPECT_EQ(left, std::vector<std::string>{place});
    struct stat after {};
    ASSERT_EQ(lstat(place.c_str(), &after), 0);
    // The whole st_mode is compared, type bits included, so the planted thing may not change kind
    // or permissions.
    EXPECT_EQ(after.st_mode, planted.st_mode);
    EXPECT_EQ(after.st_uid, planted.st_uid);
}

INSTANTIATE_TEST_SUITE_P(Cases, TakenFallbackPlace, testing::ValuesIn(kTakenPlaces),
                         [](const auto& info) { return std::string(info.param.name); });

// --- file operations next to planted links ---

class LinkedPlaces : public testing::Test {
  protected:
    // Separate temp folders: base holds the loader's places, and outside stands for someone else's
    // folder that a link may point into.
    TempDir base, outside;
    std::string folder() const { return base.file("quendol"); }
    // The file sits inside folder(), so when folder() is a link, this path resolves into outside.
    std::string file() const { return base.file("quendol/marvilet.com"); }
};

TEST_F(LinkedPlaces, AFolderLinkIsNeitherWrittenThroughNorRemoved) {
    // A file of the same name waits in outside, so any write or delete through the folder link
    // would show up on it.
    write_file(outside.file("marvilet.com"), "theirs");
    fs::create_directory_symlink(outside.path(), folder());

    // Every operation must refuse to act through the link. Kill would delete outside's file, RmDir
    // would remove the link, and MkDir finds the place taken.
    EXPECT_FALSE(forms::Kill(file()));
    EXPECT_FALSE(forms::RmDir(folder()));
    EXPECT_FALSE(forms::MkDir(folder()));
    // One number serves both opens because each open is expected to fail and leave it free.
    int n = forms::FreeFile();
    EXPECT_FALSE(forms::OpenForWriting(file(), n));
    EXPECT_FALSE(forms::OpenForReading(file(), n));
    std::vector<unsigned char> ppm = make_ppm(2, 2);
    EXPECT_FALSE(forms::SavePicture(forms::StdPicture(ppm.data(), ppm.size()), file()));

    // Afterwards the link, the target file's content and outside's single entry must all be as
    // they were.
    EXPECT_TRUE(fs::is_symlink(folder()));
    EXPECT_EQ(read_text(outside.file("marvilet.com")), "theirs");
    EXPECT_EQ(std::distance(fs::directory_iterator(outside.path()), {}), 1);
}

TEST_F(LinkedPlaces, AFileLinkIsNeverOpenedAndKillRemovesOnlyTheLink) {
    // MkDir must create the folder with mode 0700 regardless of the umask.
    ASSERT_TRUE(forms::MkDir(folder()));
    EXPECT_EQ(mode_of(folder()), 0700u);
    write_file(outside.file("target"), "theirs");
    fs::create_symlink(outside.file("target"), file());
    // A dangling link: opening it for writing with creation would make outside/new, which is
    // checked below.
    fs::create_symlink(outside.file("new"), base.file("quendol/dangling"));

    int n = forms::FreeFile();
    EXPECT_FALSE(forms::OpenForWriting(file(), n));
    EXPECT_FALSE(forms::OpenForReading(file(), n));
    EXPECT_FALSE(forms::OpenForWriting(base.file("quendol/dangling"), n));
    std::vector<unsigned char> ppm = make_ppm(2, 2);
    EXPECT_FALSE(forms::SavePicture(forms::StdPicture(ppm.data(), ppm.size()), file()));
    EXPECT_EQ(read_text(outside.file("target")), "theirs");
    EXPECT_FALSE(fs::exists(outside.file("new")));

    // Kill succeeds on a file link and removes only the link itself; the target keeps its text.
    EXPECT_TRUE(forms::Kill(file()));
    EXPECT_FALSE(fs::is_symlink(file()));
    EXPECT_EQ(read_text(outside.file("target")), "theirs");
    // Once the link is gone, the save writes a new file of its own with mode 0600.
    EXPECT_TRUE(forms::SavePicture(forms::StdPicture(ppm.data(), ppm.size()), file()));
    EXPECT_EQ(mode_of(file()), 0600u);
}

TEST_F(LinkedPlaces, AFolderOthersCanWriteIsNotUsed) {
    fs::create_directory(folder());
    // The folder is not a link, but 0777 lets others write in it, so the loader must refuse to
    // create a file there.
    chmod(folder().c_str(), 0777);
    int n = forms::FreeFile();
    EXPECT_FALSE(forms::OpenForWriting(file(), n));
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(LinkedPlaces, AFifoInTheFilesPlaceIsRefusedWithoutHanging) {
    ASSERT_TRUE(forms::MkDir(folder()));
    ASSERT_EQ(mkfifo(file().c_str(), 0600), 0);
    // The open runs on another thread so its wait can be bounded. A FIFO with no writer could
    // block a plain open for reading indefinitely.
    auto opened = std::async(std::launch::async, [this] {
        int n = forms::FreeFile();
        bool ok = forms::OpenForReading(file(), n);
        // Close is called whether or not the open succeeded, and its result is not checked.
        forms::Close(n);
        return ok;
    });
    ASSERT_EQ(opened.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(opened.get());
}

TEST_F(LinkedPlaces, ReadsGoOnFromTheCurrentPositionAndStopAtTheEnd) {
    ASSERT_TRUE(forms::MkDir(folder()));
    write_file(file(), "abcdef");
    int n = forms::FreeFile();
    ASSERT_TRUE(forms::OpenForReading(file(), n));
    // An open number is taken, so FreeFile must hand out a different one.
    EXPECT_NE(forms::FreeFile(), n);
    EXPECT_FALSE(forms::OpenForReading(file(), n)); // the number is taken
    // Zero-filled, so buf[6] ends the string after the six bytes read.
    char buf[8] = {};
    EXPECT_EQ(forms::Get(n, buf, 4), 4u);
    // Reading continues at offset 4: two bytes remain of six, so asking for 4 returns 2.
    EXPECT_EQ(forms::Get(n, buf + 4, 4), 2u);
    EXPECT_EQ(std::string(buf), "abcdef");
    EXPECT_EQ(forms::LOF(n), 6);
    EXPECT_TRUE(forms::Close(n));
    // Once the number is closed, reads return nothing and a second Close fails.
    EXPECT_EQ(forms::Get(n, buf, 4), 0u);
    EXPECT_FALSE(forms::Close(n));
}

// --- the picture save ---

struct SaveCase {
    int width, height;
};

void PrintTo(const SaveCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height;
}

class SavedBitmap : public testing::TestWithParam<SaveCase> {};

std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // The top byte is cast first: promoted to int, a value of 0x80 or more shifted by 24 would
    // overflow.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t u16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

TEST_P(SavedBitmap, IsAnUncompressed24BitBottomUpBgrBmpWithPaddedRows) {
    const auto [w, h] = GetParam();
    TempDir dir;
    std::vector<unsigned char> ppm = make_ppm(w, h);
    forms::StdPicture picture(ppm.data(), ppm.size());
    ASSERT_TRUE(forms::SavePicture(picture, dir.file("out.bmp")));
    // The save must not leave decoded pixels held by the picture; rgb() below decodes them afresh.
    EXPECT_FALSE(picture.decoded()) << "pixels decoded for the save are kept";

    std::vector<std::uint8_t> b = read_file(dir.file("out.bmp"));
    // Each BMP row is padded to a multiple of 4 bytes. Width 5 gives 15 bytes, rounded to 16;
    // width 4 gives 12, with no padding.
    const std::size_t stride = (3 * w + 3) / 4 * 4;
    // 54 is the 14-byte file header plus the 40-byte info header.
    ASSERT_EQ(b.size(), 54 + stride * h);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(u32(b, 2), b.size());     // bfSize
    EXPECT_EQ(u32(b, 10), 54u);         // bfOffBits
    EXPECT_EQ(u32(b, 14), 40u);         // biSize
    EXPECT_EQ(u32(b, 18), unsigned(w)); // biWidth
    EXPECT_EQ(u32(b, 22), unsigned(h)); // biHeight, positive: bottom-up
    EXPECT_EQ(u16(b, 26), 1u);          // biPlanes
    EXPECT_EQ(u16(b, 28), 24u);         // biBitCount
    EXPECT_EQ(u32(b, 30), 0u);          // biCompression
    EXPECT_EQ(u32(b, 46), 0u);          // biClrUsed

    const std::vector<std::uint8_t>& rgb = picture.rgb();
    for (int row = 0; row < h; ++row) {
        const std::uint8_t* file_row = &b[54 + stride * row];
        // Row 0 of the file is the image's bottom row, h-1, because the rows are stored bottom-up.
        const std::uint8_t* image_row = &rgb[3 * w * (h - 1 - row)];
        for (int x = 0; x < w; ++x) {
            // The file stores blue, green, red, while rgb() holds red, green, blue.
            EXPECT_EQ(file_row[3 * x + 0], image_row[3 * x + 2]) << "blue " << x << "," << row;
            EXPECT_EQ(file_row[3 * x + 1], image_row[3 * x + 1]) << "green " << x << "," << row;
            EXPECT_EQ(file_row[3 * x + 2], image_row[3 * x + 0]) << "red " << x << "," << row;
        }
        // Any padding bytes at the end of a row must be zero.
        for (std::size_t p = 3 * w; p < stride; ++p) EXPECT_EQ(file_row[p], 0) << "padding";
    }
}

// 4x2 needs no padding; 5x3 and 1x1 each pad one byte per row.
INSTANTIATE_TEST_SUITE_P(Sizes, SavedBitmap,
                         testing::Values(SaveCase{4, 2}, SaveCase{5, 3}, SaveCase{1, 1}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// A JPEG is decoded straight into the file's layout in memory the caller hands over, here
// memory in use holding other bytes; the file holds those bytes and nothing of the old ones.
TEST(SavePicture, WritesAJpegWithPaddedRowsThroughMemoryInUse) {
    TempDir dir;
    // A row of 610 pixels is 1830 bytes, rounded up to 1832.
    const assets::Blob jpeg = assets::banner_medium(); // 610 wide: two bytes pad each row
    forms::StdPicture picture(jpeg.data, jpeg.size);
    // A 3 MiB buffer full of 0xEE, far larger than the 146614-byte file. The save must leave it
    // holding exactly the file's bytes, with no 0xEE remaining.
    forms::LargeBuffer image(3u << 20, 0xEE);
    ASSERT_TRUE(forms::SavePicture(picture, dir.file("out.bmp"), image));
    EXPECT_FALSE(picture.decoded()) << "pixels decoded for the save are kept";

    const std::vector<std::uint8_t> b = read_file(dir.file("out.bmp"));
    const int w = 610, h = 80;
    const std::size_t stride = 1832;
    // 54 + 1832 * 80 = 146614 bytes.
    ASSERT_EQ(b.size(), 54 + stride * h);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), b.begin(), b.end()))
        << "the memory handed over holds the file's bytes";
    EXPECT_EQ(u32(b, 18), unsigned(w));
    EXPECT_EQ(u32(b, 22), unsigned(h));

    // A separate decode gives the expected pixels, independent of the picture whose pixels the
    // save released.
    forms::StdPicture reference(jpeg.data, jpeg.size);
    const std::vector<std::uint8_t>& rgb = reference.rgb();
    int rows_differing = 0;
    for (int row = 0; row < h; ++row) {
        const std::uint8_t* file_row = &b[54 + stride * row];
        const std::uint8_t* image_row = &rgb[3 * w * (h - 1 - row)];
        // Both pad bytes at 3w and 3w+1 must be zero, not leftover 0xEE from the buffer.
        bool same = file_row[3 * w] == 0 && file_row[3 * w + 1] == 0;
        for (int x = 0; x < w; ++x)
            same = same && file_row[3 * x] == image_row[3 * x + 2] &&
                   file_row[3 * x + 1] == image_row[3 * x + 1] &&
                   file_row[3 * x + 2] == image_row[3 * x];
        // Rows are counted rather than asserted per pixel, so a failure prints one line and not
        // 48800.
        rows_differing += !same;
    }
    EXPECT_EQ(rows_differing, 0);
}

TEST(SavePicture, WritesNoFileForAPictureThatCannotBeDecoded) {
    TempDir dir;
    const unsigned char junk[] = {0xFF, 0xD8, 0x00, 0x01};
    // These four bytes cannot be decoded, so the save must fail before it creates the file.
    EXPECT_FALSE(forms::SavePicture(forms::StdPicture(junk, sizeof junk), dir.file("out.bmp")));
    EXPECT_FALSE(fs::exists(dir.file("out.bmp")));
}

// --- the memory that holds the file's bytes ---

// What the kernel says of the mapping that holds `address`: its "THPeligible" line of
// /proc/self/smaps, which is 1 when huge pages may back it.
std::optional<bool> huge_pages_eligible(const void* address) {
    std::ifstream smaps("/proc/self/smaps");
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    bool inside = false;
    // Header lines look like "start-end perms offset dev inode path"; each one decides whether the
    // fields that follow belong to address's mapping.
    for (std::string line; std::getline(smaps, line);) {
        std::uintptr_t from = 0, to = 0;
        // A header's first ':' is inside the device field, after a space; a field line such as
        // "Size: 4 kB" has its ':' before the first space.
        if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR " ", &from, &to) == 2 &&
            line.find(':') > line.find(' ')) // a mapping's header line, not a field
            inside = from <= at && at < to;
        else if (inside && line.rfind("THPeligible:", 0) == 0)
            return line.find('1') != std::string::npos;
    }
    // The result is empty when no mapping holds the address or the kernel reports no THPeligible
    // line.
    return std::nullopt;
}

bool huge_pages_offered() {
    std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string text;
    std::getline(mode, text);
    // The mode file reads like "always [madvise] never", with the active choice in brackets. A
    // missing file or a selected "never" means no huge pages.
    return !text.empty() && text.find("[never]") == std::string::npos;
}

// A whole image's bytes sit in memory that huge pages can back, so that first touching
// them costs a few page faults rather than one for each 4 KiB; small buffers stay plain.
TEST(LargeBuffer, AWholeImageIsHeldWhereHugePagesCanBackIt) {
    if (!huge_pages_offered()) GTEST_SKIP() << "this kernel offers no transparent huge pages";
    // 2 MiB exactly, and 12582966 = 54 + 2048 * 2048 * 3, the panorama's whole BMP file.
    for (const std::size_t size : {std::size_t{2} << 20, std::size_t{12582966}}) {
        SCOPED_TRACE(size);
        forms::LargeBuffer image(size);
        // The buffer must start on a 2 MiB boundary, so a huge page can begin at its first byte.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(image.data()) % (2u << 20), 0u);
        EXPECT_EQ(huge_pages_eligible(image.data()), true);
        EXPECT_TRUE(std::all_of(image.begin(), image.end(), [](auto b) { return b == 0; }));
        image.back() = 7;
        // Growing by 5000 keeps the byte written at size-1, and the new bytes start at zero.
        image.resize(size + 5000); // moves into a new block with the bytes held so far
        EXPECT_EQ(image[size - 1], 7);
        EXPECT_EQ(image[size], 0);
    }
}

// The whole panorama's file is built in such memory and the bytes are those of the file.
TEST(SavePicture, BuildsThePanoramasFileInMemoryThatHugePagesCanBack) {
    if (!huge_pages_offered()) GTEST_SKIP() << "this kernel offers no transparent huge pages";
    TempDir dir;
    const assets::Blob jpeg = assets::panorama_large();
    forms::StdPicture picture(jpeg.data, jpeg.size);
    forms::LargeBuffer image;
    ASSERT_TRUE(forms::SavePicture(picture, dir.file("out.bmp"), image));
    // 54 header bytes plus 12582912 pixel bytes, which needs no padding because 2048 * 3 is a
    // multiple of 4.
    EXPECT_EQ(image.size(), 54u + 2048 * 2048 * 3);
    EXPECT_EQ(huge_pages_eligible(image.data()), true);
    const std::vector<std::uint8_t> b = read_file(dir.file("out.bmp"));
    EXPECT_TRUE(std::equal(image.begin(), image.end(), b.begin(), b.end()));
}

} // namespace
} // namespace testsupport

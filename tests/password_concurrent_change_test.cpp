// The password change (/A) against a store that changes while its dialog is open: another /A
// that changes the password first, or a store replaced, damaged or removed meanwhile. The
// dialog writes only over the store it checked the old password against, and says so when
// that store is gone; the store's bytes show what was written.
#include "platform/services/password_hash.h"
#include "tests/password_dialog_fixture.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

using namespace testsupport;
namespace fs = std::filesystem;
using platform::services::store_password;
using platform::services::StoredPassword;

namespace {

const std::string kChangedMeanwhile =
    "Parola bu pencere açıkken başka bir yerden değiştirildi.\n\nHiçbir şey kaydedilmedi. "
    "Parolayı değiştirmek için bu pencereyi yeniden açın.";

class PasswordChangedMeanwhile : public PasswordDialogTest {
  protected:
    PasswordChangedMeanwhile() : PasswordDialogTest(false) {}
};

TEST_F(PasswordChangedMeanwhile, TheOlderOfTwoDialogsDoesNotWriteOverTheNewerPassword) {
    ASSERT_TRUE(store_password(Typed(U"parolaA")));
    open();
    type_fields({"parolaA", "parolaC", "parolaC"}); // right when this dialog opened

    std::optional<ProgramRun> second;
    Window newer = open_another(second);
    ASSERT_NE(newer, 0u) << "no second dialog";
    fill_in({"parolaA", "parolaB", "parolaB"});
    auto status = second->wait_exit(kPatience);
    ASSERT_TRUE(status) << "the second /A did not end";
    EXPECT_EQ(*status, 0) << second->stderr_text();
    ASSERT_TRUE(StoredPassword::read().matches(Typed(U"parolaB")));
    const auto newer_bytes = config_.file_bytes();

    give_focus(dialog_);
    x_.press_key(XK_Return);
    EXPECT_EQ(box_text(), kChangedMeanwhile);
    expect_exit();
    EXPECT_EQ(config_.file_bytes(), newer_bytes) << "the older dialog wrote over the store";
    EXPECT_TRUE(StoredPassword::read().matches(Typed(U"parolaB")));
}

// What happens to the store while the dialog is open, and what the user is then told.
struct Meanwhile {
    const char* name;
    bool password_set; // whether a password ("eski") is set when the dialog opens
    void (*change)(const PrivateConfig& config);
    std::string box; // the text of the box, with {} for the store's file
};

void put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

const Meanwhile kMeanwhile[] = {
    {"ReplacedByAnotherPassword", true,
     [](const PrivateConfig&) { ASSERT_TRUE(store_password(Typed(U"baska"))); }, kChangedMeanwhile},
    {"ReplacedByTheSamePasswordHashedAgain", true,
     [](const PrivateConfig&) { ASSERT_TRUE(store_password(Typed(U"eski"))); }, kChangedMeanwhile},
    {"Removed", true, [](const PrivateConfig&) { ASSERT_TRUE(store_password(Typed(U""))); },
     kChangedMeanwhile},
    {"SetWhereThereWasNone", false,
     [](const PrivateConfig&) { ASSERT_TRUE(store_password(Typed(U"baska"))); }, kChangedMeanwhile},
    {"Damaged", true, [](const PrivateConfig& c) { put(c.file, "bozuk\n"); },
     "Parola dosyası kullanılamıyor:\n{}\n\nNeden: dosyada geçerli bir parola özeti yok.\n\nBu "
     "dosya silinirse yeni bir parola belirlenebilir."},
    {"FolderOpenedToOthers", true,
     [](const PrivateConfig& c) { ASSERT_EQ(chmod(c.folder.c_str(), 0777), 0); },
     "Parola dosyası kullanılamıyor:\n{}\n\nNeden: bulunduğu klasöre ({}) başkaları da "
     "yazabiliyor.\n\nKlasörü yalnızca sizin kullanabileceğiniz hale getirmek için şu komutu "
     "çalıştırın:\nchmod 700 {}"},
};

void PrintTo(const Meanwhile& m, std::ostream* os) {
    *os << m.name;
}

class StoreChangedWhileOpen : public PasswordDialogTest,
                              public testing::WithParamInterface<Meanwhile> {
  protected:
    StoreChangedWhileOpen() : PasswordDialogTest(false) {}
};

TEST_P(StoreChangedWhileOpen, NothingIsWrittenAndTheUserIsTold) {
    const Meanwhile& m = GetParam();
    std::vector<std::string> fields{"eski", "yeni", "yeni"};
    if (m.password_set) {
        ASSERT_TRUE(store_password(Typed(U"eski")));
    } else {
        fields.erase(fields.begin());
    }
    open();
    type_fields(fields);
    m.change(config_);
    const auto bytes = config_.file_bytes();
    struct stat before {};
    lstat(config_.folder.c_str(), &before);

    x_.press_key(XK_Return);
    // The file first, then its folder wherever the text names one.
    std::string expected = m.box;
    for (std::size_t at, n = 0; (at = expected.find("{}")) != std::string::npos; ++n)
        expected.replace(at, 2, n == 0 ? config_.file : config_.folder);
    EXPECT_EQ(box_text(), expected);
    expect_exit();
    EXPECT_EQ(config_.file_bytes(), bytes) << "the store was written";
    struct stat after {};
    lstat(config_.folder.c_str(), &after);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(fs::exists(config_.file), bytes.has_value());
    EXPECT_FALSE(StoredPassword::read().matches(Typed(U"yeni")));
}

INSTANTIATE_TEST_SUITE_P(Kinds, StoreChangedWhileOpen, testing::ValuesIn(kMeanwhile),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

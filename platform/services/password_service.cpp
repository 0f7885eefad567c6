#include "platform/services/password.h"

#include "platform/forms/message_box.h"
#include "platform/services/password_dialog.h"
#include "platform/services/password_store.h"

#include <cstring>

using namespace platform::services;

namespace {

constexpr char kScreenSaverProvider[] = "SCRSAVE";

// Why the store cannot be used, in words for the user; `folder` is the folder it lies in.
std::string damage_reason(StoreDamage damage, const std::string& folder) {
    switch (damage) {
    case StoreDamage::folder_link:
        return "bulunduğu klasörün yerinde (" + folder + ") bir sembolik bağlantı var";
    case StoreDamage::folder_not_a_folder:
        return "bulunduğu klasörün yerinde (" + folder + ") klasör olmayan bir dosya var";
    case StoreDamage::folder_of_another:
        return "bulunduğu klasör (" + folder + ") başka bir kullanıcıya ait";
    case StoreDamage::folder_open_to_others:
        return "bulunduğu klasöre (" + folder + ") başkaları da yazabiliyor";
    case StoreDamage::folder_unreadable:
        return "bulunduğu klasör (" + folder + ") açılamıyor";
    case StoreDamage::file_link:
        return "dosya bir sembolik bağlantı";
    case StoreDamage::file_not_plain:
        return "düz bir dosya değil";
    case StoreDamage::file_unreadable:
        return "dosya okunamıyor";
    case StoreDamage::file_too_big:
        return "dosya bir parola dosyası olamayacak kadar büyük";
    case StoreDamage::file_empty:
        return "dosya boş";
    case StoreDamage::file_not_a_hash:
        return "dosyada geçerli bir parola özeti yok";
    default:
        return "";
    }
}

// Tells the user which file keeps the password from being changed, why, and how to get out:
// the file (or its folder) is left as it is, for the user to remove.
void report_damaged_store(StoreDamage damage) {
    if (damage == StoreDamage::no_place) {
        forms::MsgBox("Parola dosyasının yeri bulunamadı: kullanıcının ev klasörü belli değil.",
                      forms::vbCritical);
        return;
    }
    std::string advice =
        damage_in_folder(damage)
            ? "Bu klasör silinirse, yeni parola belirlenirken yerine yalnızca sizin "
              "kullanabileceğiniz bir klasör yapılır."
            : "Bu dosya silinirse yeni bir parola belirlenebilir.";
    forms::MsgBox("Parola dosyası kullanılamıyor:\n" + password_file() +
                      "\n\nNeden: " + damage_reason(damage, password_folder()) + ".\n\n" + advice,
                  forms::vbCritical);
}

bool change_password(HWND owner, const StoredPassword& stored) {
    SecretText old_password, new_password, confirmation;
    std::vector<PasswordField> fields;
    if (stored.is_set()) fields.push_back({"Eski parola:", &old_password});
    fields.push_back({"Yeni parola:", &new_password});
    fields.push_back({"Yeni parolayı onaylayın:", &confirmation});
    return ask_passwords("Parola Değiştir", owner, fields, [&] {
        if (stored.is_set() && !stored.matches(old_password)) {
            forms::MsgBox("Eski parola yanlış.", forms::vbCritical);
            old_password.clear();
            new_password.clear();
            confirmation.clear();
            return false;
        }
        if (!same_text(new_password, confirmation)) {
            forms::MsgBox("Yeni parolalar aynı değil.", forms::vbCritical);
            new_password.clear();
            confirmation.clear();
            return false;
        }
        if (!store_password(new_password)) {
            forms::MsgBox("Parola kaydedilemedi.", forms::vbCritical);
            return false;
        }
        return true;
    });
}

} // namespace

DWORD PwdChangePasswordA(const char* provider, HWND owner, DWORD, DWORD) {
    if (!provider || std::strcmp(provider, kScreenSaverProvider) != 0) return ERROR_BAD_PROVIDER;
    StoredPassword stored = StoredPassword::read();
    if (stored.damage() != StoreDamage::none) {
        report_damaged_store(stored.damage());
        return ERROR_FILE_CORRUPT;
    }
    return change_password(owner, stored) ? 0 : ERROR_CANCELLED;
}

BOOL VerifyScreenSavePwd(HWND owner) {
    StoredPassword stored = StoredPassword::read();
    if (!stored.is_set()) return TRUE;
    SecretText typed;
    bool ok = ask_passwords("Parola", owner, {{"Parola:", &typed}}, [] { return true; });
    return ok && stored.matches(typed) ? TRUE : FALSE;
}

#include "platform/services/password.h"

#include "platform/forms/message_box.h"
#include "platform/services/password_dialog.h"
#include "platform/services/password_store.h"
#include "platform/services/store_damage_box.h"

#include <cstring>

using namespace platform::services;

namespace {

constexpr char kScreenSaverProvider[] = "SCRSAVE";

// Asks for the passwords and stores the new one: the old one is checked against the store
// read when the dialog opened, and the new one is written only while the store still holds
// that, so that a change made elsewhere in the meantime is never written over unseen.
DWORD change_password(HWND owner, const StoredPassword& stored) {
    SecretText old_password, new_password, confirmation;
    std::vector<PasswordField> fields;
    if (stored.is_set()) fields.push_back({"Eski parola:", &old_password});
    fields.push_back({"Yeni parola:", &new_password});
    fields.push_back({"Yeni parolayı onaylayın:", &confirmation});
    DWORD result = ERROR_CANCELLED;
    ask_passwords("Parola Değiştir", owner, fields, [&] {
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
        StoreFault fault;
        switch (change_stored_password(stored, new_password, fault)) {
        case StoreChange::stored:
            result = 0;
            return true;
        case StoreChange::changed:
            forms::MsgBox("Parola bu pencere açıkken başka bir yerden değiştirildi.\n\nHiçbir şey "
                          "kaydedilmedi. Parolayı değiştirmek için bu pencereyi yeniden açın.",
                          forms::vbCritical);
            return true;
        case StoreChange::damaged:
            report_damaged_store(fault);
            result = ERROR_FILE_CORRUPT;
            return true;
        case StoreChange::busy:
            // The dialog stays as it is, for the user to try again or to cancel.
            forms::MsgBox("Parola dosyası şu anda başka bir program tarafından kullanılıyor.\n\n"
                          "Hiçbir şey kaydedilmedi. Biraz sonra yeniden deneyin.",
                          forms::vbCritical);
            return false;
        default:
            forms::MsgBox("Parola kaydedilemedi.", forms::vbCritical);
            return false;
        }
    });
    return result;
}

} // namespace

DWORD PwdChangePasswordA(const char* provider, HWND owner, DWORD, DWORD) {
    if (!provider || std::strcmp(provider, kScreenSaverProvider) != 0) return ERROR_BAD_PROVIDER;
    StoredPassword stored = StoredPassword::read();
    if (stored.damage() != StoreDamage::none) {
        report_damaged_store(stored.fault());
        return ERROR_FILE_CORRUPT;
    }
    return change_password(owner, stored);
}

BOOL VerifyScreenSavePwd(HWND owner) {
    if (!StoredPassword::read().is_set()) return TRUE;
    SecretText typed;
    bool ok = ask_passwords("Parola", owner, {{"Parola:", &typed}}, [] { return true; });
    // Against the store as it is once typed: a password changed meanwhile, or a store damaged
    // meanwhile, counts, not the one read when the dialog opened.
    return ok && StoredPassword::read().matches(typed) ? TRUE : FALSE;
}

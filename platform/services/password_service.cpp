#include "platform/services/password.h"

#include "platform/forms/message_box.h"
#include "platform/services/password_dialog.h"
#include "platform/services/password_store.h"

#include <cstring>

using namespace platform::services;

namespace {

constexpr char kScreenSaverProvider[] = "SCRSAVE";

bool change_password(HWND owner) {
    StoredPassword stored = StoredPassword::read();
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
    return change_password(owner) ? 0 : ERROR_CANCELLED;
}

BOOL VerifyScreenSavePwd(HWND owner) {
    StoredPassword stored = StoredPassword::read();
    if (!stored.is_set()) return TRUE;
    SecretText typed;
    bool ok = ask_passwords("Parola", owner, {{"Parola:", &typed}}, [] { return true; });
    return ok && stored.matches(typed) ? TRUE : FALSE;
}

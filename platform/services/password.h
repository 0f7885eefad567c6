// The screen-saver password service that the program calls: the password's change and its
// check, each in a modal dialog of the service's own.
#pragma once

#include "platform/win/types.h"

inline constexpr DWORD ERROR_BAD_PROVIDER = 1204;
inline constexpr DWORD ERROR_CANCELLED = 1223;
inline constexpr DWORD ERROR_FILE_CORRUPT = 1392;

// Changes the password of the provider "SCRSAVE", the only one known, in a dialog owned by
// `owner` (0: none): the old password when one is set, then the new one twice; an empty new
// password removes it. Answers 0 when the password was changed, ERROR_CANCELLED when the
// user cancelled, ERROR_BAD_PROVIDER, without a dialog, for another provider. A store that
// cannot be trusted (a damaged file, a link, a folder others may write in) gets no dialog:
// a message box names the file and what is wrong with it, nothing is written, and the answer
// is ERROR_FILE_CORRUPT. The new password is written only while the store holds what it held
// when the dialog opened: a store changed in the meantime (another /A, say) is told in a
// message box and left as it is, and the answer is ERROR_CANCELLED, or ERROR_FILE_CORRUPT
// for one that can no longer be trusted.
DWORD PwdChangePasswordA(const char* provider, HWND owner, DWORD reserved1, DWORD reserved2);

// TRUE at once when no screen-saver password is set. Otherwise asks for it in a dialog owned
// by `owner`: TRUE when the one typed matches the password stored when it is confirmed, FALSE
// when it does not or the user cancelled.
// A store that cannot be trusted is a password set that nothing matches: FALSE.
BOOL VerifyScreenSavePwd(HWND owner);

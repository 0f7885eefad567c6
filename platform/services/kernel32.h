// The system functions of the platform that the program calls.
#pragma once

#include "platform/win/types.h"

// The folder that installed screen savers go into: $TOBRENZA_SYSTEM_DIR when set, else
// $XDG_DATA_HOME/tobrenza/screensavers, else $HOME/.local/share/tobrenza/screensavers. The
// folder is not made. Answers the length copied (without the terminating zero) when it fits
// `size`, else the size needed with the zero and `buffer` untouched; 0 when no folder is
// known.
UINT GetSystemDirectoryA(char* buffer, UINT size);

// The window-manager functions of the platform that the program calls.
#pragma once

#include "platform/win/types.h"

HWND FindWindowA(const char* class_name, const char* window_name);
// Acts only for GWL_WNDPROC on a window of ours and returns the previous procedure; otherwise it
// returns 0.
LONG_PTR SetWindowLongA(HWND h, int index, LONG_PTR value);
LRESULT CallWindowProcA(LONG_PTR proc, HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT SendMessageA(HWND h, UINT msg, WPARAM wp, LPARAM lp);
HWND SetParent(HWND child, HWND new_parent);
BOOL GetClientRect(HWND h, RECT* rect);
BOOL IsWindow(HWND h);
BOOL SetWindowPos(HWND h, HWND insert_after, int x, int y, int cx, int cy, UINT flags);
// Forgets the window and its children, each getting WM_DESTROY with children first, then destroys
// it on the X side. Returns FALSE for a window not ours.
BOOL DestroyWindow(HWND h);
HWND GetActiveWindow();
HWND SetFocus(HWND h);
HWND GetFocus();
int ShowCursor(BOOL show);
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);

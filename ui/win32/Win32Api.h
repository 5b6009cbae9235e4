// The Win32 headers as the window front-end uses them: no min/max macros, and without the
// macros that would rename our own members (MessageBox, SetCurrentDirectory).
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After <windows.h>, which it needs.
#include <commctrl.h>

#undef MessageBox
#undef SetCurrentDirectory

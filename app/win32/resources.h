// The ids the console window gives its controls and menu items, and the ids of the system's
// resources it loads. Its own pictures are resources named after their files (console.rc).
#pragma once

#include <windows.h>

namespace win32 {

// Control ids: fixed ones for the window's own controls, then one per button row, then menu items.
enum : int {
  kIdEdit1 = 100,
  kIdEdit2,
  kIdBitBtn1,
  kIdBitBtn2,
  kIdButton7,
  kIdButton95,
  kIdLabel29,
  kIdLabel30,
  kIdFirstRow = 1000,
  kIdFirstMenuItem = 5000,
};

// The build leaves UNICODE undefined, so <windows.h> gives the system's resource ids in their
// narrow form; the wide calls take the same numbers as these.
inline const LPCWSTR kRawDataType = MAKEINTRESOURCEW(LOWORD(RT_RCDATA));
inline const LPCWSTR kArrowCursor = MAKEINTRESOURCEW(LOWORD(IDC_ARROW));
inline const LPCWSTR kHandCursor = MAKEINTRESOURCEW(LOWORD(IDC_HAND));

// The folder picture of the browse buttons (pasta.bmp).
inline constexpr wchar_t kFolderBitmap[] = L"PASTA";

}  // namespace win32

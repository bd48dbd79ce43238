// A small toolkit over the Windows API, for windows laid out from the tables: panels that paint
// their background, a raised edge and pictures; labels in their own colours; owner-drawn grey
// buttons; tab controls with a client window per page; tool tips; fonts made once.
#pragma once

#include <windows.h>
// clang-format off
#include <commctrl.h>
#include <ocidl.h>
// clang-format on

#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "window.h"

namespace win32 {

// The window class of panels and of the pages of tab controls.
inline constexpr wchar_t kPanelClass[] = L"TPanel";

// Table texts join lines with "\n" or CR LF; the controls want CR LF.
std::wstring lines(std::string_view utf8);

// A window's text in UTF-8, and the reverse.
std::string textOf(HWND hwnd);
void setText(HWND hwnd, std::string_view text);

// A tab control and the client windows of its pages.
struct PageControl {
  HWND tabs = nullptr;
  std::vector<HWND> pages;

  // Selects the page and shows its client window alone; an index out of range does nothing.
  void show(int index);
};

// Makes the controls of one program instance and answers the messages their parents get about
// them (colours, cursor, drawing). Owns every font, brush, picture and icon it made.
class Controls {
 public:
  explicit Controls(HINSTANCE instance);
  ~Controls();
  Controls(const Controls&) = delete;
  Controls& operator=(const Controls&) = delete;

  // Registers the panel class; false when the system refused.
  bool registerPanelClass();
  // Creates the tool tip window owned by the top-level window.
  void createTips(HWND owner);

  HFONT font(int pixels, bool bold = false, bool underline = false, std::wstring_view family = L"MS Sans Serif");
  HBRUSH white() const { return white_; }
  HBRUSH face() const { return face_; }

  HWND panel(HWND parent, const app::Rect& rect, HBRUSH background, bool raised);
  HWND button(HWND parent, std::string_view caption, const app::Rect& rect, HFONT font, int id, DWORD style = 0);
  // A push button drawn with a grey caption, since a push button ignores the text colour it is given.
  HWND greyButton(HWND parent, std::string_view caption, const app::Rect& rect, HFONT font, int id);
  // A group box, which the keyboard passes over.
  HWND groupBox(HWND parent, std::string_view caption, const app::Rect& rect, HFONT font);
  HWND edit(HWND parent, const app::Rect& rect, int id);
  // A label shifted by (dx, dy), taking its font from the table or else defaultPixels.
  HWND label(HWND parent, const app::window::Label& label, int dx, int dy, HBRUSH background, int defaultPixels,
             int id = 0);
  PageControl pageControl(HWND parent, const app::Rect& rect, const std::vector<std::string_view>& captions);
  void addTip(HWND control, std::string_view text);
  // Draws a JPEG of the tables on a panel, from the resource named after its file.
  void addPicture(HWND panel, const app::window::Picture& picture);
  // The left 16x16 square of a bitmap resource as an icon, its lower-left pixel's colour
  // transparent; null when there is no such bitmap.
  HICON iconFromStrip(const wchar_t* bitmap);

  // Answers WM_CTLCOLORSTATIC and WM_CTLCOLORBTN for a control made here.
  HBRUSH colour(HDC dc, HWND control) const;
  // Whether the control is a label that links somewhere (and shows the hand).
  bool isLink(HWND control) const;
  // Draws a grey button for WM_DRAWITEM; false when the item is none of them.
  bool drawGreyButton(const DRAWITEMSTRUCT& item) const;

 private:
  // A container window (panel or page): its background, optional raised edge and pictures.
  struct Panel {
    HBRUSH background = nullptr;
    bool raised = false;
    std::vector<std::pair<IPicture*, app::Rect>> pictures;
  };
  struct LabelStyle {
    COLORREF colour;
    HBRUSH background;
    bool link;
  };

  static LRESULT CALLBACK panelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void paintPanel(HWND hwnd) const;

  HINSTANCE instance_;
  HBRUSH white_;
  HBRUSH face_;
  HWND tooltip_ = nullptr;
  std::map<std::tuple<int, bool, bool, std::wstring>, HFONT> fonts_;
  std::map<HWND, Panel> panels_;
  std::map<HWND, LabelStyle> labels_;
  std::map<HWND, std::wstring> greyButtons_;  // caption
  std::vector<HIMAGELIST> imageLists_;
  std::vector<HICON> icons_;
};

}  // namespace win32

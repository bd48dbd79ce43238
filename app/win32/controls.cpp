/*
 * Creates the Win32 child controls of the main window and paints the ones it owns. A Controls
 * object makes panels, buttons, edits, labels, tab controls and tool tips, and caches fonts by
 * size, weight, underline and family. For each window handle it records what it needs later to
 * paint or colour that control. panelProc passes the commands, notifications, drawing and colour
 * requests of panel children up to the root window, whose handling can consult colour, isLink and
 * drawGreyButton. registerPanelClass must succeed before panel or pageControl can create a window,
 * and createTips must run before addTip.
 */
#include "controls.h"

// clang-format off
#include <windows.h>
#include <olectl.h>
// clang-format on

#include <algorithm>
#include <cctype>
#include <cstring>

#include "resources.h"
#include "unicode.h"

namespace win32 {

namespace win = app::window;

namespace {

// The tab control's page client area: inset 4 pixels at the sides and bottom, 24 at the top.
constexpr int kPageTop = 24;
constexpr int kPageSide = 4;

// Also used in colour to recognise the white brush and match the text background to it.
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kSilver = RGB(0xC0, 0xC0, 0xC0);
// The caption colour of grey buttons.
constexpr COLORREF kGrey = RGB(0x80, 0x80, 0x80);

// WindowText, like any unlisted value, takes the system window-text colour at the time of the
// call.
COLORREF colourOf(win::LabelColour c) {
  switch (c) {
    case win::LabelColour::Silver: return kSilver;
    case win::LabelColour::Red: return RGB(0xFF, 0, 0);
    case win::LabelColour::Blue: return RGB(0, 0, 0xFF);
    case win::LabelColour::WindowText: break;
  }
  return GetSysColor(COLOR_WINDOWTEXT);
}

// The resource holding a picture file of the tables: its name, upper case, without extension.
std::wstring resourceName(std::string_view file) {
  // Everything from the first dot on is dropped, so "tabela.jpg" gives "TABELA" and "a.b.jpg"
  // gives "A". A name without a dot is kept whole, because find returns npos and substr then takes
  // the rest.
  std::string name(file.substr(0, file.find('.')));
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
  return wide(name);
}

// Decodes a JPEG resource with the system's own picture support.
IPicture* loadPicture(HINSTANCE instance, const std::wstring& name) {
  HRSRC resource = FindResourceW(instance, name.c_str(), kRawDataType);
  if (!resource) return nullptr;
  const DWORD size = SizeofResource(instance, resource);
  const void* bytes = LockResource(LoadResource(instance, resource));
  if (!bytes || size == 0) return nullptr;
  // CreateStreamOnHGlobal needs a block from GlobalAlloc, and resource memory is not one, so the
  // bytes are copied into a movable block.
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!copy) return nullptr;
  std::memcpy(GlobalLock(copy), bytes, size);
  GlobalUnlock(copy);
  IStream* stream = nullptr;
  // TRUE hands the block to the stream, which frees it on its last release; only when the stream
  // cannot be made is it freed here.
  if (FAILED(CreateStreamOnHGlobal(copy, TRUE, &stream))) {
    GlobalFree(copy);
    return nullptr;
  }
  IPicture* picture = nullptr;
  if (FAILED(OleLoadPicture(stream, static_cast<LONG>(size), FALSE, IID_IPicture, reinterpret_cast<void**>(&picture))))
    picture = nullptr;
  // The stream is released whether or not loading worked; a picture that is returned is the
  // caller's to release, and Controls does that in its destructor.
  stream->Release();
  return picture;
}

// A child window takes its control identifier through the HMENU parameter of CreateWindowExW.
HMENU idOf(int id) { return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)); }

}  // namespace

// Inserts CR before every LF that lacks one and leaves existing CR LF pairs alone, so "a\nb\r\nc"
// becomes "a\r\nb\r\nc".
std::wstring lines(std::string_view utf8) {
  std::wstring in = wide(utf8), out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == L'\n' && (i == 0 || in[i - 1] != L'\r')) out += L'\r';
    out += in[i];
  }
  return out;
}

// The buffer holds one extra character for the terminator, and it is cut to the count
// GetWindowTextW actually copied, which can be less than the length reported.
std::string textOf(HWND hwnd) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return utf8(text);
}

void setText(HWND hwnd, std::string_view text) { SetWindowTextW(hwnd, wide(text).c_str()); }

// An index out of range changes nothing; otherwise that tab is selected and only its page is
// shown.
void PageControl::show(int index) {
  if (index < 0 || index >= static_cast<int>(pages.size())) return;
  TabCtrl_SetCurSel(tabs, index);
  for (std::size_t i = 0; i < pages.size(); ++i) ShowWindow(pages[i], static_cast<int>(i) == index ? SW_SHOW : SW_HIDE);
}

Controls::Controls(HINSTANCE instance)
    : instance_(instance), white_(CreateSolidBrush(kWhite)), face_(GetSysColorBrush(COLOR_BTNFACE)) {}

// face_ is a system brush that is not owned, so among the brushes only white_ is deleted.
Controls::~Controls() {
  for (auto& [hwnd, panel] : panels_)
    for (auto& [picture, rect] : panel.pictures) picture->Release();
  for (auto& [key, f] : fonts_) DeleteObject(f);
  for (HICON icon : icons_) DestroyIcon(icon);
  for (HIMAGELIST images : imageLists_) ImageList_Destroy(images);
  if (white_) DeleteObject(white_);
}

bool Controls::registerPanelClass() {
  WNDCLASSEXW panel{};
  panel.cbSize = sizeof panel;
  panel.lpfnWndProc = panelProc;
  panel.hInstance = instance_;
  panel.hCursor = LoadCursorW(nullptr, kArrowCursor);
  panel.lpszClassName = kPanelClass;
  return RegisterClassExW(&panel) != 0;
}

void Controls::createTips(HWND owner) {
  tooltip_ =
      CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, instance_, nullptr);
  // Tool tips of several lines break at their CR LF only within a maximum width.
  SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, 600);
  // font(11) comes from the cache, so the tool tips share the font the edits and tabs use.
  SendMessageW(tooltip_, WM_SETFONT, reinterpret_cast<WPARAM>(font(11)), FALSE);
}

// Each combination is created once and kept until destruction; the negative height asks for a
// character height of that many pixels rather than a cell height.
HFONT Controls::font(int pixels, bool bold, bool underline, std::wstring_view family) {
  auto key = std::make_tuple(pixels, bold, underline, std::wstring(family));
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  HFONT f = CreateFontW(-pixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, underline, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                        std::wstring(family).c_str());
  fonts_.emplace(key, f);
  return f;
}

// Panels and pages paint themselves and pass what their controls report on to the top-level window.
LRESULT CALLBACK Controls::panelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      // The Controls pointer passed by panel() as the creation parameter is stored here, so
      // WM_PAINT can find it; a window created with none falls back to default painting.
      SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
      break;
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CONTEXTMENU: return SendMessageW(GetAncestor(hwnd, GA_ROOT), message, wParam, lParam);
    case WM_SETCURSOR:
      // A nonzero answer means the root window set the cursor; otherwise the default procedure
      // sets the class arrow.
      if (SendMessageW(GetAncestor(hwnd, GA_ROOT), message, wParam, lParam)) return TRUE;
      break;
    // paintPanel fills the whole client area, so erasing first would only paint it twice.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
      if (auto* self = reinterpret_cast<const Controls*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) {
        self->paintPanel(hwnd);
        return 0;
      }
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A panel not found in panels_ is filled with the button face colour. Pictures are rendered from
// source y = h with height -h, because IPicture's HIMETRIC source runs bottom-up; each whole
// picture is drawn upright and stretched into its rectangle.
void Controls::paintPanel(HWND hwnd) const {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  auto it = panels_.find(hwnd);
  FillRect(dc, &client, it != panels_.end() ? it->second.background : face_);
  if (it != panels_.end()) {
    if (it->second.raised) DrawEdge(dc, &client, BDR_RAISEDINNER, BF_RECT);
    for (auto& [picture, rect] : it->second.pictures) {
      OLE_XSIZE_HIMETRIC w = 0;
      OLE_YSIZE_HIMETRIC h = 0;
      picture->get_Width(&w);
      picture->get_Height(&h);
      picture->Render(dc, rect.left, rect.top, rect.width, rect.height, 0, h, w, -h, nullptr);
    }
  }
  EndPaint(hwnd, &ps);
}

HWND Controls::panel(HWND parent, const app::Rect& r, HBRUSH background, bool raised) {
  HWND hwnd = CreateWindowExW(WS_EX_CONTROLPARENT, kPanelClass, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                              r.left, r.top, r.width, r.height, parent, nullptr, instance_, this);
  // this, passed as the creation parameter above, links the window back to this object; the panel
  // starts with no pictures.
  panels_[hwnd] = Panel{background, raised, {}};
  return hwnd;
}

HWND Controls::button(HWND parent, std::string_view caption, const app::Rect& r, HFONT f, int id, DWORD style) {
  HWND hwnd = CreateWindowExW(0, WC_BUTTONW, wide(caption).c_str(),
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | style, r.left, r.top, r.width,
                              r.height, parent, idOf(id), instance_, nullptr);
  SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(f), FALSE);
  return hwnd;
}

HWND Controls::greyButton(HWND parent, std::string_view caption, const app::Rect& r, HFONT f, int id) {
  // An owner-drawn button paints nothing itself, so its caption is kept for drawGreyButton.
  HWND hwnd = button(parent, caption, r, f, id, BS_OWNERDRAW);
  greyButtons_[hwnd] = wide(caption);
  return hwnd;
}

HWND Controls::groupBox(HWND parent, std::string_view caption, const app::Rect& r, HFONT f) {
  HWND hwnd = button(parent, caption, r, f, 0, BS_GROUPBOX);
  // Without WS_TABSTOP the Tab key passes over the group box.
  SetWindowLongPtrW(hwnd, GWL_STYLE, GetWindowLongPtrW(hwnd, GWL_STYLE) & ~WS_TABSTOP);
  return hwnd;
}

HWND Controls::edit(HWND parent, const app::Rect& r, int id) {
  HWND hwnd = CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                              r.left, r.top, r.width, r.height, parent, idOf(id), instance_, nullptr);
  SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font(11)), FALSE);
  return hwnd;
}

// A fontPixels of 0 takes defaultPixels, and an empty family takes MS Sans Serif. A fixed label
// 100 pixels wide whose text measures 120 becomes 120 wide; when centred, it also moves 10 pixels
// to the left. Its height never falls below the text's.
HWND Controls::label(HWND parent, const win::Label& l, int dx, int dy, HBRUSH background, int defaultPixels, int id) {
  const std::wstring text = lines(l.text);
  HFONT f = font(l.fontPixels ? l.fontPixels : defaultPixels, l.bold, false,
                 l.family.empty() ? std::wstring(L"MS Sans Serif") : wide(l.family));
  // A label does not wrap its lines: one sized to its text takes the text's extent, and one of
  // fixed size grows to it where the face installed is wider (about its centre when centred).
  HDC dc = GetDC(parent);
  HGDIOBJ old = SelectObject(dc, f);
  RECT extent{0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &extent, DT_CALCRECT | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(parent, dc);
  int left = l.rect.left + dx, width = l.rect.width, height = l.rect.height;
  // A zero width or height means the label is sized to its text.
  if (!width || !height) {
    width = extent.right;
    height = extent.bottom;
  } else if (extent.right > width) {
    if (l.centred) left -= (extent.right - width) / 2;
    width = extent.right;
  }
  height = std::max<int>(height, extent.bottom);
  DWORD style = WS_CHILD | WS_VISIBLE | SS_NOPREFIX | (l.centred ? SS_CENTER : SS_LEFT);
  // SS_NOTIFY makes a link label report its clicks to the parent.
  if (l.link != win::Link::None) style |= SS_NOTIFY;
  HWND hwnd = CreateWindowExW(0, WC_STATICW, text.c_str(), style, left, l.rect.top + dy, width, height, parent,
                              idOf(id), instance_, nullptr);
  SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(f), FALSE);
  // colour and isLink read this entry back.
  labels_[hwnd] = LabelStyle{colourOf(l.colour), background, l.link != win::Link::None};
  return hwnd;
}

// Each tab gets a hidden page panel inset by kPageSide and kPageTop, so a 300 by 200 control has
// pages at (4, 24) measuring 292 by 172; no page shows until show() is called.
PageControl Controls::pageControl(HWND parent, const app::Rect& r, const std::vector<std::string_view>& captions) {
  PageControl control;
  // A control parent, so that the keyboard reaches the controls of its pages.
  control.tabs = CreateWindowExW(WS_EX_CONTROLPARENT, WC_TABCONTROLW, nullptr,
                                 WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, r.left, r.top, r.width,
                                 r.height, parent, nullptr, instance_, nullptr);
  SendMessageW(control.tabs, WM_SETFONT, reinterpret_cast<WPARAM>(font(11)), FALSE);
  for (std::size_t i = 0; i < captions.size(); ++i) {
    std::wstring caption = wide(captions[i]);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption.data();
    SendMessageW(control.tabs, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    HWND page = panel(control.tabs, {kPageSide, kPageTop, r.width - 2 * kPageSide, r.height - kPageTop - kPageSide},
                      face_, false);
    ShowWindow(page, SW_HIDE);
    control.pages.push_back(page);
  }
  return control;
}

void Controls::addTip(HWND control, std::string_view text) {
  std::wstring tip = lines(text);
  TTTOOLINFOW info{};
  info.cbSize = sizeof info;
  // TTF_IDISHWND makes the control's handle the tool's identifier and its whole area the hot spot;
  // TTF_SUBCLASS lets the tip watch the control's mouse messages itself.
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = GetParent(control);
  info.uId = reinterpret_cast<UINT_PTR>(control);
  info.hinst = instance_;
  info.lpszText = tip.data();
  SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

// A picture that is missing or cannot be decoded is left out without notice.
void Controls::addPicture(HWND panel, const win::Picture& p) {
  if (IPicture* picture = loadPicture(instance_, resourceName(p.file)))
    panels_[panel].pictures.emplace_back(picture, p.rect);
}

HICON Controls::iconFromStrip(const wchar_t* bitmap) {
  HBITMAP strip = static_cast<HBITMAP>(LoadImageW(instance_, bitmap, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (!strip) return nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, strip);
  // The pixel at (0, 15), the bottom-left corner of the first 16 by 16 cell, gives the colour that
  // becomes transparent.
  const COLORREF transparent = GetPixel(dc, 0, 15);
  SelectObject(dc, old);
  DeleteDC(dc);
  HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 0);
  ImageList_AddMasked(images, strip, transparent);
  // Only the strip's first image becomes the icon; the image list and the icon are kept until
  // destruction.
  HICON icon = ImageList_GetIcon(images, 0, ILD_NORMAL);
  DeleteObject(strip);
  imageLists_.push_back(images);
  if (icon) icons_.push_back(icon);
  return icon;
}

// A label draws its text in its own colour over a transparent background on its own brush. Any
// other control takes the brush of the panel it stands on, or the face brush off a panel, with the
// text background set to match.
HBRUSH Controls::colour(HDC dc, HWND control) const {
  if (auto it = labels_.find(control); it != labels_.end()) {
    SetTextColor(dc, it->second.colour);
    SetBkMode(dc, TRANSPARENT);
    return it->second.background;
  }
  // Group boxes and buttons take the colour of the panel they stand on.
  auto panel = panels_.find(GetParent(control));
  HBRUSH background = panel != panels_.end() ? panel->second.background : face_;
  SetBkColor(dc, background == white_ ? kWhite : GetSysColor(COLOR_BTNFACE));
  return background;
}

bool Controls::isLink(HWND control) const {
  auto it = labels_.find(control);
  return it != labels_.end() && it->second.link;
}

// Returns false for any button not made by greyButton, leaving it to the caller. A pressed
// button's caption moves one pixel right and down, and the focus rectangle is drawn 4 pixels
// inside the frame.
bool Controls::drawGreyButton(const DRAWITEMSTRUCT& item) const {
  auto it = greyButtons_.find(item.hwndItem);
  if (it == greyButtons_.end()) return false;
  RECT r = item.rcItem;
  const bool pressed = item.itemState & ODS_SELECTED;
  DrawFrameControl(item.hDC, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
  const std::wstring& caption = it->second;
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, kGrey);
  HGDIOBJ old = SelectObject(item.hDC, reinterpret_cast<HGDIOBJ>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0)));
  RECT text = r;
  if (pressed) OffsetRect(&text, 1, 1);
  DrawTextW(item.hDC, caption.c_str(), static_cast<int>(caption.size()), &text,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(item.hDC, old);
  if (item.itemState & ODS_FOCUS) {
    InflateRect(&r, -4, -4);
    DrawFocusRect(item.hDC, &r);
  }
  return true;
}

}  // namespace win32

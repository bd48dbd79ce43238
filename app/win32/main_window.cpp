#include "main_window.h"

// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <windowsx.h>
// clang-format on

#include "pages.h"
#include "resources.h"
#include "unicode.h"

namespace win32 {

namespace win = app::window;

MainWindow::MainWindow(HINSTANCE instance, std::string_view programPath)
    : instance_(instance), controls_(instance), form_(*this, programPath) {}

bool MainWindow::create() {
  INITCOMMONCONTROLSEX common{};
  common.dwSize = sizeof common;
  common.dwICC = ICC_TAB_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES;
  InitCommonControlsEx(&common);

  WNDCLASSEXW form{};
  form.cbSize = sizeof form;
  form.lpfnWndProc = formProc;
  form.hInstance = instance_;
  form.hCursor = LoadCursorW(nullptr, kArrowCursor);
  form.hbrBackground = controls_.face();
  form.lpszClassName = kFormClass;
  if (!RegisterClassExW(&form) || !controls_.registerPanelClass()) return false;

  // A fixed dialog frame with the close box only, sized for the client area, centred on the desktop.
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  RECT frame{0, 0, win::kClientWidth, win::kClientHeight};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  RECT desktop{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &desktop, 0);
  const int x = desktop.left + (desktop.right - desktop.left - width) / 2;
  const int y = desktop.top + (desktop.bottom - desktop.top - height) / 2;
  const std::wstring caption = wide(std::string(win::kCaptionStart) + std::string(win::kAuthorCredit));
  hwnd_ = CreateWindowExW(exStyle, kFormClass, caption.c_str(), style, x, y, width, height, nullptr, nullptr, instance_,
                          this);
  if (!hwnd_) return false;
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  UpdateWindow(hwnd_);
  return true;
}

int MainWindow::run() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (translateKey(message)) continue;
    if (hwnd_ && IsDialogMessageW(hwnd_, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

// Ctrl+Tab and Ctrl+Shift+Tab turn the inner pages, as the tab strips take no keyboard focus.
bool MainWindow::translateKey(MSG& message) {
  if (message.message != WM_KEYDOWN || message.wParam != VK_TAB || GetKeyState(VK_CONTROL) >= 0) return false;
  if (!hwnd_ || GetAncestor(message.hwnd, GA_ROOT) != hwnd_) return false;
  PageControl& control = TabCtrl_GetCurSel(pageControl1_.tabs) == 0 ? pageControl2_ : pageControl1_;
  const int count = static_cast<int>(control.pages.size());
  const int step = GetKeyState(VK_SHIFT) < 0 ? count - 1 : 1;
  control.show((TabCtrl_GetCurSel(control.tabs) + step) % count);
  return true;
}

LRESULT CALLBACK MainWindow::formProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  return self ? self->handle(message, wParam, lParam) : DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT MainWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: OnCreate(); return 0;
    case WM_SHOWWINDOW: OnShowWindow(wParam != 0); break;
    case WM_COMMAND: OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)); return 0;
    case WM_NOTIFY: return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_CONTEXTMENU: OnContextMenu(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return reinterpret_cast<LRESULT>(OnCtlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
    case WM_SETCURSOR:
      if (OnSetCursor(reinterpret_cast<HWND>(wParam))) return TRUE;
      break;
    case WM_DRAWITEM: OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); return TRUE;
    case WM_DESTROY: OnDestroy(); return 0;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

void MainWindow::OnCreate() {
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(controls_.font(11)), FALSE);
  controls_.createTips(hwnd_);
  pageControl1_ = controls_.pageControl(hwnd_, win::kPageControl1, {win::kSpedTab, win::kContactTab});
  buildSpedPage(pageControl1_.pages[0]);
  buildContactPage(pageControl1_.pages[1]);
  buildSidePanel();
  pageControl1_.show(0);
}

void MainWindow::OnShowWindow(bool shown) {
  if (shown && !shown_) {
    shown_ = true;
    form_.FormShow();
  }
}

void MainWindow::OnCommand(int id, int code, HWND) {
  if (id >= kIdFirstMenuItem) {
    const auto items = app::popupMenu1();
    const std::size_t index = static_cast<std::size_t>(id - kIdFirstMenuItem);
    if (index < items.size()) (form_.*items[index].handler)();
    return;
  }
  if (code != BN_CLICKED) return;  // STN_CLICKED has the same code
  switch (id) {
    case kIdBitBtn1: return form_.BitBtn1Click();
    case kIdBitBtn2: return form_.BitBtn2Click();
    case kIdButton7:
    case kIdButton95: return form_.Button7Click();
    case kIdLabel29: return form_.Label29Click();
    case kIdLabel30: return form_.Label30Click();
  }
  if (auto it = buttons_.find(id); it != buttons_.end()) form_.click(*it->second);
}

LRESULT MainWindow::OnNotify(const NMHDR& header) {
  if (header.code != TCN_SELCHANGE) return 0;
  for (PageControl* control : {&pageControl1_, &pageControl2_})
    if (header.hwndFrom == control->tabs) control->show(TabCtrl_GetCurSel(control->tabs));
  return 0;
}

void MainWindow::OnContextMenu(int x, int y) {
  const auto items = app::popupMenu1();
  if (items.empty()) return;
  if (x == -1 && y == -1) {  // from the keyboard: at the window's centre
    RECT r;
    GetWindowRect(hwnd_, &r);
    x = (r.left + r.right) / 2;
    y = (r.top + r.bottom) / 2;
  }
  HMENU menu = CreatePopupMenu();
  for (std::size_t i = 0; i < items.size(); ++i)
    AppendMenuW(menu, MF_STRING, kIdFirstMenuItem + static_cast<UINT_PTR>(i), wide(items[i].caption).c_str());
  const int chosen =
      static_cast<int>(TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, x, y, 0, hwnd_, nullptr));
  DestroyMenu(menu);
  if (chosen) OnCommand(chosen, 0, nullptr);
}

HBRUSH MainWindow::OnCtlColor(HDC dc, HWND control) { return controls_.colour(dc, control); }

bool MainWindow::OnSetCursor(HWND under) {
  if (!controls_.isLink(under)) return false;
  SetCursor(LoadCursorW(nullptr, kHandCursor));
  return true;
}

void MainWindow::OnDrawItem(const DRAWITEMSTRUCT& item) { controls_.drawGreyButton(item); }

void MainWindow::OnDestroy() {
  hwnd_ = nullptr;
  PostQuitMessage(0);
}

void MainWindow::buildSidePanel() {
  HWND panel3 = controls_.panel(hwnd_, win::kPanel3, controls_.face(), true);
  HWND panel1 = controls_.panel(panel3, win::kPanel1, controls_.white(), false);
  for (const auto& l : win::kSideLabels) controls_.label(panel1, l, 0, 0, controls_.white(), 11);
  for (const auto& p : win::kSidePictures) controls_.addPicture(panel1, p);
  const auto& g = win::kGroupBox1;
  controls_.groupBox(panel1, win::kGroupBox1Caption, g, controls_.font(11));
  controls_.label(panel1, win::kLegend, g.left, g.top, controls_.white(), 11);
}

void MainWindow::buildSpedPage(HWND page) {
  // Button7 comes first, so that it leads the keyboard order and answers Alt+R; an empty window
  // region keeps it unseen beneath the inner page control, as on the original window.
  HWND button7 = controls_.button(page, win::kExitCaption, win::kButton7, controls_.font(11, true), kIdButton7);
  SetWindowRgn(button7, CreateRectRgn(0, 0, 0, 0), FALSE);

  HWND panel2 = controls_.panel(page, win::kPanel2, controls_.face(), true);
  for (const auto& l : win::kDirectoryLabels) controls_.label(panel2, l, 0, 0, controls_.face(), 11);
  edit1_ = controls_.edit(panel2, win::kEdit1, kIdEdit1);
  edit2_ = controls_.edit(panel2, win::kEdit2, kIdEdit2);
  SetWindowTextW(edit1_, L"Edit1");
  SetWindowTextW(edit2_, L"Edit2");

  HICON folder = controls_.iconFromStrip(kFolderBitmap);
  for (auto [rect, id] : {std::pair{win::kBitBtn1, kIdBitBtn1}, std::pair{win::kBitBtn2, kIdBitBtn2}}) {
    HWND button = controls_.button(panel2, "", rect, controls_.font(11), id, BS_ICON);
    SendMessageW(button, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(folder));
  }

  // Button95 stands above the inner page control, so it is made before it.
  controls_.button(page, win::kExitCaption, win::kButton95, controls_.font(11, true), kIdButton95);

  std::vector<std::string_view> captions;
  for (const app::Page* table : pages::kInnerPages) captions.push_back(table->caption);
  pageControl2_ = controls_.pageControl(page, win::kPageControl2, captions);
  for (std::size_t i = 0; i < pages::kInnerPages.size(); ++i)
    buildInnerPage(pageControl2_.pages[i], *pages::kInnerPages[i]);
  pageControl2_.show(0);
}

void MainWindow::buildInnerPage(HWND page, const app::Page& table) {
  for (const app::Button& b : table.buttons) {
    const int id = kIdFirstRow + static_cast<int>(buttons_.size());
    HFONT f = controls_.font(11, b.style == app::Style::Bold, b.style == app::Style::Underline);
    HWND button = b.colour == app::Colour::Grey ? controls_.greyButton(page, b.caption, b.rect, f, id)
                                                : controls_.button(page, b.caption, b.rect, f, id, BS_PUSHBUTTON);
    buttons_[id] = &b;
    if (b.tooltip.data()) controls_.addTip(button, b.tooltip);
  }
}

void MainWindow::buildContactPage(HWND page) {
  const auto& g = win::kGroupBox6;
  controls_.groupBox(page, "", g, controls_.font(win::kGroupBox6FontPixels));
  for (const auto& l : win::kContactLabels) {
    const int id = l.link == win::Link::Web ? kIdLabel29 : l.link == win::Link::Mail ? kIdLabel30 : 0;
    controls_.label(page, l, g.left, g.top, controls_.face(), win::kGroupBox6FontPixels, id);
  }
}

void MainWindow::showMessage(std::string_view text) {
  MessageBoxW(hwnd_, wide(text).c_str(), wide(form_.applicationTitle()).c_str(), MB_OK);
}

void MainWindow::messageBox(std::string_view text, std::string_view caption, app::Icon icon) {
  MessageBoxW(hwnd_, wide(text).c_str(), wide(caption).c_str(), MB_OK | (icon == app::Icon::Error ? MB_ICONERROR : 0));
}

void MainWindow::showFailure(std::string_view message) {
  MessageBoxW(hwnd_, wide(message).c_str(), wide(form_.applicationTitle()).c_str(), MB_OK | MB_ICONERROR);
}

std::optional<std::string> MainWindow::openFile(std::string_view initialFolder) {
  std::wstring folder = wide(initialFolder);
  std::wstring file(32768, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = hwnd_;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = folder.c_str();
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING;
  if (!GetOpenFileNameW(&dialog)) return std::nullopt;
  file.resize(wcslen(file.c_str()));
  return utf8(file);
}

void MainWindow::shellOpen(std::string_view target) {
  ShellExecuteW(hwnd_, nullptr, wide(target).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void MainWindow::closeWindow() {
  if (hwnd_) DestroyWindow(hwnd_);
}

}  // namespace win32

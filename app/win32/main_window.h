// The main window TForm1 with the Windows API, built from the window and page tables. Every event
// goes to the console core; this class only renders and implements the dialogs port.
#pragma once

#include <windows.h>

#include <map>
#include <string>

#include "console.h"
#include "controls.h"
#include "window.h"

namespace win32 {

// The window class name, which the GUI tests look for.
inline constexpr wchar_t kFormClass[] = L"TForm1";

class MainWindow final : public app::Dialogs {
 public:
  MainWindow(HINSTANCE instance, std::string_view programPath);
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Creates and shows the window; false when the system refused.
  bool create();
  // Runs the message loop until the window is closed; the program's exit code.
  int run();

  // The window-system port.
  void showMessage(std::string_view text) override;
  void messageBox(std::string_view text, std::string_view caption, app::Icon icon) override;
  void showFailure(std::string_view message) override;
  std::optional<std::string> openFile(std::string_view initialFolder) override;
  void shellOpen(std::string_view target) override;
  void closeWindow() override;
  std::string edit1() const override { return textOf(edit1_); }
  std::string edit2() const override { return textOf(edit2_); }
  void setEdit1(std::string_view text) override { setText(edit1_, text); }
  void setEdit2(std::string_view text) override { setText(edit2_, text); }

 private:
  static LRESULT CALLBACK formProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

  void OnCreate();
  void OnShowWindow(bool shown);
  void OnCommand(int id, int code, HWND control);
  LRESULT OnNotify(const NMHDR& header);
  void OnContextMenu(int x, int y);
  HBRUSH OnCtlColor(HDC dc, HWND control);
  bool OnSetCursor(HWND under);
  void OnDrawItem(const DRAWITEMSTRUCT& item);
  void OnDestroy();

  void buildSidePanel();
  void buildSpedPage(HWND page);
  void buildContactPage(HWND page);
  void buildInnerPage(HWND page, const app::Page& table);
  bool translateKey(MSG& message);

  HINSTANCE instance_;
  Controls controls_;
  app::TForm1 form_;
  HWND hwnd_ = nullptr;
  HWND edit1_ = nullptr;
  HWND edit2_ = nullptr;
  PageControl pageControl1_;
  PageControl pageControl2_;
  bool shown_ = false;
  std::map<int, const app::Button*> buttons_;  // control id -> row
};

}  // namespace win32

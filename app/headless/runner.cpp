/*
 * Parses the command line of escrivania-run and runs one of three modes: listing the buttons of
 * the inner pages, handing a file to replay with the options gathered, or pressing buttons and
 * context-menu items by name on a form driven without a window. In the last mode a PrintingDialogs
 * takes the place of the dialogs and writes each one to out as a JSON line. Its edit1 and edit2
 * hold the output and input folders given on the command line. jsonString quotes every string
 * these lines carry, and all names are checked before the form is built, so an unknown name
 * presses nothing.
 */
#include "runner.h"

#include <cstdio>
#include <iostream>
#include <optional>
#include <vector>

#include "console.h"
#include "pages.h"
#include "replay.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace headless {

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (const char ch : text) {
    // The unsigned copy keeps UTF-8 bytes, which are negative as a plain char on many platforms,
    // from being taken as control characters in the test below.
    const auto c = static_cast<unsigned char>(ch);
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

namespace {

// Answers every dialog with OK and prints it as one JSON object per line.
class PrintingDialogs final : public app::Dialogs {
 public:
  explicit PrintingDialogs(std::ostream& out) : out_(out) {}
  // Caption for showMessage and showFailure; run sets it from the form, so only after the form
  // exists.
  void setTitle(std::string title) { title_ = std::move(title); }

  void showMessage(std::string_view text) override { print("message", "none", title_, text); }
  void messageBox(std::string_view text, std::string_view caption, app::Icon icon) override {
    print("box", icon == app::Icon::Error ? "error" : "none", caption, text);
  }
  void showFailure(std::string_view message) override { print("error", "error", title_, message); }
  // No file is ever chosen, since no one is there to pick it.
  std::optional<std::string> openFile(std::string_view) override { return std::nullopt; }
  void shellOpen(std::string_view) override {}
  void closeWindow() override {}
  // These two strings take the place of the form's two edit fields; run fills them from --output
  // and --input.
  std::string edit1() const override { return edit1_; }
  std::string edit2() const override { return edit2_; }
  void setEdit1(std::string_view text) override { edit1_ = text; }
  void setEdit2(std::string_view text) override { edit2_ = text; }

 private:
  void print(std::string_view dialog, std::string_view icon, std::string_view caption, std::string_view text) {
    out_ << "{\"dialog\": " << jsonString(dialog) << ", \"icon\": " << jsonString(icon)
         << ", \"caption\": " << jsonString(caption) << ", \"text\": " << jsonString(text) << "}\n";
    // Flushed after every dialog so each line reaches out before the form goes on.
    out_.flush();
  }

  std::ostream& out_;
  std::string title_;
  std::string edit1_;
  std::string edit2_;
};

// Plain falls through to the same "plain" as any value the switch does not list.
std::string_view styleName(app::Style s) {
  switch (s) {
    case app::Style::Bold: return "bold";
    case app::Style::Underline: return "underline";
    case app::Style::Plain: break;
  }
  return "plain";
}

// One JSON object per button, in page order and then button order. The colour is "grey" or null,
// and the tooltip is null when its view has no data. The functions come from app::functionsCalled.
void list(std::ostream& out) {
  for (const app::Page* page : pages::kInnerPages) {
    for (const app::Button& b : page->buttons) {
      out << "{\"page\": " << jsonString(page->caption) << ", \"component\": " << jsonString(b.component)
          << ", \"caption\": " << jsonString(b.caption) << ", \"left\": " << b.rect.left << ", \"top\": " << b.rect.top
          << ", \"width\": " << b.rect.width << ", \"height\": " << b.rect.height
          << ", \"style\": " << jsonString(styleName(b.style))
          << ", \"colour\": " << (b.colour == app::Colour::Grey ? jsonString("grey") : "null")
          << ", \"tooltip\": " << (b.tooltip.data() ? jsonString(b.tooltip) : "null") << ", \"functions\": [";
      const auto functions = app::functionsCalled(b);
      for (std::size_t i = 0; i < functions.size(); ++i) out << (i ? ", " : "") << jsonString(functions[i]);
      out << "]}\n";
    }
  }
}

// The first item whose component or caption equals the name wins; nullptr when none matches.
const app::MenuItem* findMenuItem(std::string_view name) {
  for (const app::MenuItem& item : app::popupMenu1())
    if (item.component == name || item.caption == name) return &item;
  return nullptr;
}

constexpr const char* kUsage =
    "uso: escrivania-run [--output DIR] [--input DIR] NOME...\n"
    "     escrivania-run --list\n"
    "     escrivania-run --replay ARQUIVO [--compare] [--output DIR] [--input DIR]\n"
    "NOME: componente (Button21), legenda (\"Registro 0000\") ou item do menu de contexto.\n";

}  // namespace

// Returns 0 on success and 2 on a usage error, or whatever replay returns. --list must be the only
// argument, and --help answers at once wherever it stands. An option's value is always the next
// argument, so "--output --list" makes "--list" the folder. Any other argument is a name.
int run(std::span<const std::string> args, std::string_view programPath, std::ostream& out, std::ostream& err) {
  std::optional<std::string> output, input, replayFile;
  bool compare = false;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--list") {
      if (args.size() != 1) {
        err << "escrivania-run: --list não aceita outros argumentos\n" << kUsage;
        return 2;
      }
      list(out);
      return 0;
    }
    if (a == "--help" || a == "-h") {
      out << kUsage;
      return 0;
    }
    if (a == "--compare") {
      compare = true;
      continue;
    }
    if (a == "--replay") {
      if (i + 1 >= args.size()) {
        err << "escrivania-run: falta o arquivo depois de --replay\n" << kUsage;
        return 2;
      }
      // ++i consumes the file name so the loop does not see it as a name; a second --replay
      // replaces the first.
      replayFile = args[++i];
      continue;
    }
    if (a == "--output" || a == "--input") {
      if (i + 1 >= args.size()) {
        err << "escrivania-run: falta o diretório depois de " << a << "\n" << kUsage;
        return 2;
      }
      (a == "--output" ? output : input) = args[++i];
      continue;
    }
    names.push_back(a);
  }
  if (replayFile) {
    if (!names.empty()) {
      err << "escrivania-run: --replay não aceita nomes de botões: " << names.front() << "\n" << kUsage;
      return 2;
    }
    ReplayOptions options;
    options.file = *replayFile;
    options.output = output;
    // Without --input, the reference files are looked for in the folder where the program is
    // located.
    options.input = input ? *input : app::locateProgram(programPath).folder;
    options.compare = compare;
#ifdef _WIN32
    // Progress lines only when err is the process's own standard error and that is a terminal, so
    // captured or redirected output gets none.
    options.progress = &err == &std::cerr && _isatty(_fileno(stderr));
#else
    options.progress = &err == &std::cerr && isatty(STDERR_FILENO);
#endif
    return replay(options, out, err);
  }
  if (compare) {
    err << "escrivania-run: --compare só vale com --replay\n" << kUsage;
    return 2;
  }
  if (names.empty()) {
    err << kUsage;
    return 2;
  }
  // Every name must be known before anything is pressed.
  for (const std::string& name : names) {
    if (!pages::findButton(name) && !findMenuItem(name)) {
      err << "escrivania-run: botão desconhecido: " << name << "\n";
      return 2;
    }
  }

  PrintingDialogs dialogs(out);
  app::TForm1 form(dialogs, programPath);
  // The title is read from the form, so this has to follow its construction.
  dialogs.setTitle(form.applicationTitle());
  form.FormShow();
  // The folders are written after FormShow, so whatever it puts into the fields cannot replace the
  // ones given.
  if (output) dialogs.setEdit1(*output);
  if (input) dialogs.setEdit2(*input);
  for (const std::string& name : names) {
    if (const app::Button* b = pages::findButton(name)) {
      form.click(*b);
    } else {
      (form.*findMenuItem(name)->handler)();
    }
  }
  return 0;
}

}  // namespace headless

// The rows of every inner page, checked as a whole: names, captions, styles, placement, tool tips
// and what a press calls; then the argument lists and the guard whose shape matters.
#include "pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

#include "console.h"
#include "function_table.h"
#include "pages_fixture.h"
#include "recording.h"

namespace {

// Client area of an inner page, and how far neighbouring buttons may overlap.
constexpr int kPageWidth = 718;
constexpr int kPageHeight = 661;
// Compared with the smaller of the horizontal and vertical overlap, so neighbouring buttons may
// share a strip at most 2 pixels wide along an edge but never overlap in bulk.
constexpr int kMaxOverlap = 2;

// Its length, 8, is what gets stripped from a function name to reach the record code, so
// "RegistroC100" gives "C100".
constexpr std::string_view kRecordPrefix = "Registro";

// These four kinds are record presses: they expect a Record library function and a failure report.
// Validation and any other kind are not.
bool isRecordKind(app::Kind kind) {
  return kind == app::Kind::Record || kind == app::Kind::Opening || kind == app::Kind::Closing ||
         kind == app::Kind::Guarded;
}

// Pointers to the buttons of every page in kInnerPages, page by page and then in each page's own
// order.
std::vector<const app::Button*> allButtons() {
  std::vector<const app::Button*> out;
  for (const app::Page* page : pages::kInnerPages)
    for (const app::Button& b : page->buttons) out.push_back(&b);
  return out;
}

// Only buttons whose action is a record kind. Validation and control buttons are left out.
std::vector<const app::Button*> recordButtons() {
  std::vector<const app::Button*> out;
  for (const app::Button* b : allButtons())
    if (isRecordKind(b->action.kind)) out.push_back(b);
  return out;
}

// Label for failure messages: the page caption, or "?" when pageOf finds no page, then the
// component name and the quoted caption.
std::string where(const app::Button& b) {
  const app::Page* page = pages::pageOf(b);
  return std::string(page ? page->caption : "?") + " / " + std::string(b.component) + " \"" + std::string(b.caption) +
         "\"";
}

// The caption a record function's button carries: "Registro " and the function's code, the dated
// variants in their short form.
std::string expectedCaption(std::string_view function) {
  // Long dated suffixes of function names and the short forms used in captions. Other suffixes,
  // such as "_2021", pass through unchanged.
  static constexpr std::pair<std::string_view, std::string_view> kDatedForms[] = {
      {"_ANTES_ABR2012", "_A_ABR2012"},
      {"_ANTES_JUL2012", "_A_JUL2012"},
      {"_ANTES_JAN2011", "_A_2011"},
  };
  // Assumes the function starts with "Registro". For example, "RegistroE116_ANTES_JAN2011" gives
  // "E116_ANTES_JAN2011", whose 14-character suffix is replaced to give "E116_A_2011" and the
  // caption "Registro E116_A_2011".
  std::string code(function.substr(kRecordPrefix.size()));
  for (const auto& [longForm, shortForm] : kDatedForms)
    if (code.ends_with(longForm)) code = code.substr(0, code.size() - longForm.size()) + std::string(shortForm);
  return "Registro " + code;
}

class Pages : public PagesFixture {
 protected:
  // Goes through press, which throws unless the button makes exactly one library call. Use it only
  // for single-call buttons.
  Args argumentsOf(std::string_view name) { return press(name).call.args; }
};

TEST(PageRows, ComponentNamesAreUniqueNumberedButtons) {
  std::set<std::string_view> seen;
  for (const app::Button* b : allButtons()) {
    const std::string_view name = b->component;
    // "Button" is 6 characters, so number is the rest. A name without that prefix yields an empty
    // number and fails the check below, as does a leading zero or any non-digit.
    const std::string_view number = name.starts_with("Button") ? name.substr(6) : std::string_view();
    EXPECT_TRUE(!number.empty() && number.front() != '0' && std::ranges::all_of(number, [](char c) {
      return c >= '0' && c <= '9';
    })) << where(*b);
    // insert reports false for a name already seen, which flags a duplicate component.
    EXPECT_TRUE(seen.insert(name).second) << "duplicate " << where(*b);
  }
}

TEST(PageRows, EachRowCallsALibraryFunctionOfItsKind) {
  for (const app::Button* b : allButtons()) {
    const esc::FunctionInfo* f = esc::findFunction(b->action.function);
    ASSERT_NE(f, nullptr) << where(*b);
    // Maps the page's action kind onto the library table's kind: record kinds to Record,
    // Validation to Validator, everything else to Control.
    const esc::FunctionKind expected = isRecordKind(b->action.kind)              ? esc::FunctionKind::Record
                                       : b->action.kind == app::Kind::Validation ? esc::FunctionKind::Validator
                                                                                 : esc::FunctionKind::Control;
    EXPECT_EQ(f->kind, expected) << where(*b);
    // A Validation button has a validator and no record function. Every other kind has a record
    // function and no validator.
    EXPECT_EQ(b->action.record == nullptr, b->action.kind == app::Kind::Validation) << where(*b);
    EXPECT_EQ(b->action.validator != nullptr, b->action.kind == app::Kind::Validation) << where(*b);
  }
}

TEST(PageRows, EachRecordFunctionHasExactlyOneButton) {
  std::map<std::string_view, int> buttons;
  for (const app::Button* b : recordButtons()) ++buttons[b->action.function];
  for (const esc::FunctionInfo& f : esc::kFunctions) {
    if (f.kind != esc::FunctionKind::Record) continue;
    // A record function with no button counts 0 and fails, just like one with two or more buttons.
    const int n = buttons.contains(f.name) ? buttons[f.name] : 0;
    EXPECT_EQ(n, 1) << f.name;
  }
}

TEST(PageRows, RecordCaptionsNameTheirRecord) {
  for (const app::Button* b : recordButtons()) {
    // Guards expectedCaption, which strips the prefix by length.
    ASSERT_TRUE(b->action.function.starts_with(kRecordPrefix)) << where(*b);
    EXPECT_EQ(b->caption, expectedCaption(b->action.function)) << where(*b);
  }
}

TEST(PageRows, BoldMarksTheFileEdgesAndUnderlineTheBlockEdges) {
  for (const app::Button* b : recordButtons()) {
    // The four characters after the prefix: "RegistroC001" gives "C001", whose tail "001" makes it
    // a block edge. "0000" and "9999" are the only file edges, and their tails "000" and "999" are
    // not block edges.
    const std::string_view code = b->action.function.substr(kRecordPrefix.size(), 4);
    const bool fileEdge = code == "0000" || code == "9999";
    const bool blockEdge = code.substr(1) == "001" || code.substr(1) == "990";
    EXPECT_EQ(b->style == app::Style::Bold, fileEdge) << where(*b);
    EXPECT_EQ(b->style == app::Style::Underline, blockEdge) << where(*b);
  }
}

TEST(PageRows, ButtonsLieInsideTheirPageAndBarelyOverlap) {
  for (const app::Page* page : pages::kInnerPages) {
    const auto buttons = page->buttons;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      const app::Rect& r = buttons[i].rect;
      EXPECT_TRUE(r.width > 0 && r.height > 0 && r.left >= 0 && r.top >= 0 && r.left + r.width <= kPageWidth &&
                  r.top + r.height <= kPageHeight)
          << where(buttons[i]);
      for (std::size_t j = i + 1; j < buttons.size(); ++j) {
        const app::Rect& s = buttons[j].rect;
        // Length of the intersection on each axis. For example, a button spanning 10 to 123 and
        // another starting at 122 give across = 1. A zero or negative value means the two buttons
        // do not meet on that axis.
        const int across = std::min(r.left + r.width, s.left + s.width) - std::max(r.left, s.left);
        const int down = std::min(r.top + r.height, s.top + s.height) - std::max(r.top, s.top);
        if (across > 0 && down > 0) {
          EXPECT_LE(std::min(across, down), kMaxOverlap) << where(buttons[i]) << " and " << where(buttons[j]);
        }
      }
    }
  }
}

// Tool tips on the pages "Bloco 1", "Bloco K" and "Bloco B": block B's are exact, B035 and the
// other two pages have none.
TEST(PageRows, BlockBTipsAreExactAndB035HasNone) {
  const std::string opening =
      "Este registro dever\xC3\xA1 ser composto por contribuintes do ICMS, \x0D\x0A"
      "prestadores de servi\xC3\xA7o de comunica\xC3\xA7\xC3\xA3o e telecomunica\xC3\xA7\xC3\xA3o";
  const std::string identification =
      "Este registro dever\xC3\xA1 conter \x0D\x0A"
      "a identifica\xC3\xA7\xC3\xA3o do cliente e do fornecedor";
  const std::string closing = "Observa\xC3\xA7\xC3\xA3o";
  int identified = 0;
  for (const app::Button& b : pages::kBlocoB.buttons) {
    if (b.caption == "Registro B001") {
      EXPECT_EQ(b.tooltip, opening);
    } else if (b.caption == "Registro B990") {
      EXPECT_EQ(b.tooltip, closing);
    } else if (b.caption == "Registro B035") {
      EXPECT_TRUE(b.tooltip.empty());
    } else {
      EXPECT_EQ(b.tooltip, identification) << b.caption;
      ++identified;
    }
  }
  // Block B has 13 buttons (see the geometry test). Without B001, B990 and B035, that leaves 10
  // that carry the identification tip.
  EXPECT_EQ(identified, 10);
  for (const app::Page* page : {&pages::kBloco1, &pages::kBlocoK})
    for (const app::Button& b : page->buttons) EXPECT_TRUE(b.tooltip.empty()) << b.caption;
}

// Button counts per column (keyed by left edge) and sizes, with the two odd buttons: "Registro
// 1990" one pixel taller, "Registro B990" one pixel left of its column.
TEST(PageRows, ColumnsSizesAndTheOddButtonsOfBlocks1KAndB) {
  struct Case {
    const app::Page* page;
    std::map<int, int> buttonsPerLeft;
    int width;
  };
  // Each map goes from a left edge to the number of buttons there. Bloco 1 therefore has
  // 10+10+10+8 = 38 buttons, and Bloco B has 12 buttons at left 1 plus B990 alone at 0.
  const Case cases[] = {
      {&pages::kBloco1, {{10, 10}, {143, 10}, {271, 10}, {399, 8}}, 113},
      {&pages::kBlocoK, {{10, 15}, {170, 8}}, 137},
      {&pages::kBlocoB, {{1, 12}, {0, 1}}, 138},
  };
  for (const Case& c : cases) {
    std::map<int, int> perLeft;
    for (const app::Button& b : c.page->buttons) {
      ++perLeft[b.rect.left];
      EXPECT_EQ(b.rect.width, c.width) << b.caption;
      // All buttons of these pages are 25 pixels high except "Registro 1990".
      EXPECT_EQ(b.rect.height, b.caption == "Registro 1990" ? 26 : 25) << b.caption;
    }
    EXPECT_EQ(perLeft, c.buttonsPerLeft) << c.page->caption;
  }
  EXPECT_EQ(button("Registro B990").rect.left, 0);
  EXPECT_EQ(button("Registro B990").rect.top, 300);
  EXPECT_EQ(button("Registro 1990").rect.left, 399);
}

// Every press calls exactly its functions, with texts the library can read, and a record press
// reports a failure once, naming the button by its caption.
TEST_F(Pages, EveryPressCallsItsFunctionsAndReportsOnce) {
  for (const app::Button* b : allButtons()) {
    SCOPED_TRACE(where(*b));
    // Each press starts from a clean recording. A default result of -1 makes every called function
    // fail, so every record button must show its report.
    recording::reset();
    recording::setDefaultResult(-1);
    dialogs.shown.clear();
    form.click(*b);
    const auto listed = app::functionsCalled(*b);
    // The exact sequence of calls must match functionsCalled, which covers buttons that make
    // several calls as well as those that make one.
    EXPECT_EQ(recording::functionNames(), std::vector<std::string>(listed.begin(), listed.end()));
    for (const recording::Call& c : recording::calls()) EXPECT_TRUE(c.headersWellFormed) << c.function;
    if (isRecordKind(b->action.kind)) {
      // Counted rather than compared, since other dialogs may appear too. The failure report
      // itself must appear exactly once.
      EXPECT_EQ(std::ranges::count(dialogs.texts(), failureReport(b->caption, "C:\\Saida")), 1);
    }
  }
}

TEST_F(Pages, EmptyTextsAreNullInTheirOwnPlaces) {
  struct Case {
    std::string_view caption;
    std::size_t count;
    std::set<std::size_t> nulls;
  };
  // Positions in nulls are zero-based, unlike the 1-based positions in the other files' cases. The
  // closing records 0990, 9900, 9990 and C990 pass no argument at all.
  const Case cases[] = {
      {"Registro 0990", 0, {}},
      {"Registro 9900", 0, {}},
      {"Registro 9990", 0, {}},
      {"Registro C990", 0, {}},
      {"Registro 0100", 13, {3}},
      {"Registro 0150", 12, {3, 4, 5, 6, 7}},
      {"Registro C101", 3, {0, 1, 2}},
      {"Registro C300", 10, {1, 2, 3, 4, 6, 7, 8, 9}},
      {"Registro C310", 1, {0}},
      {"Registro C500", 39, {24, 25}},
      {"Registro C100", 28, {7, 8, 9, 10, 12, 13, 14, 16, 17, 18, 19, 20, 21, 22}},
  };
  for (const Case& c : cases) {
    const Args args = argumentsOf(c.caption);
    // The size is asserted first so the null check can cover every position, and so the indexes
    // below stay in range.
    ASSERT_EQ(args.size(), c.count) << c.caption;
    for (std::size_t i = 0; i < args.size(); ++i)
      EXPECT_EQ(!args[i].has_value(), c.nulls.contains(i)) << c.caption << " argument " << i + 1;
  }
  // The arguments after the empty ones keep their positions.
  const Args contabilista = argumentsOf("Registro 0100");
  EXPECT_EQ(contabilista[2], "12345");
  EXPECT_EQ(contabilista[4], "22222222");
  EXPECT_EQ(contabilista[12], "2927408");
  const Args participante = argumentsOf("Registro 0150");
  EXPECT_EQ(participante[2], "4901");
  EXPECT_EQ(participante[8], "Logradouro");
  EXPECT_EQ(participante[11], "Bairro");
}

TEST_F(Pages, DatedAndCurrentFormsAreDistinctFunctions) {
  const recording::Call current0220 = press("Registro 0220").call;
  EXPECT_EQ(current0220.function, "Registro0220");
  EXPECT_EQ(current0220.args.size(), 3u);
  // "_2021" has no short form in expectedCaption, so the caption keeps it as it stands.
  const recording::Call dated0220 = press("Registro 0220_2021").call;
  EXPECT_EQ(dated0220.function, "Registro0220_2021");
  EXPECT_EQ(dated0220.args.size(), 2u);

  // C100 before April 2012 differs from the current C100 only in IND_PGTO, the twelfth argument.
  const recording::Call dated = press("Registro C100_A_ABR2012").call;
  EXPECT_EQ(dated.function, "RegistroC100_ANTES_ABR2012");
  Args before = dated.args;
  Args current = argumentsOf("Registro C100");
  EXPECT_EQ(before.at(11), "9");
  EXPECT_EQ(current.at(11), "0");
  // Overwriting index 11 with the current value makes the whole-list comparison prove that every
  // other argument matches.
  before[11] = current[11];
  EXPECT_EQ(before, current);
}

TEST_F(Pages, RecordsSharingSampleValuesPassTheSameTexts) {
  const std::vector<std::vector<std::string_view>> groups = {
      {"Registro C330", "Registro C815", "Registro C880"},
      {"Registro C380", "Registro C430", "Registro C480"},
      {"Registro C850", "Registro C890"},
      {"Registro C855", "Registro C895"},
      {"Registro C857", "Registro C897"},
  };
  for (const auto& group : groups) {
    // Every member, the first included, must pass the same list as the first one.
    const Args first = argumentsOf(group.front());
    for (std::string_view other : group) EXPECT_EQ(argumentsOf(other), first) << other << " vs " << group.front();
  }
  // The fifteen of C380 are the thirteen of C330, then "101" and the sample CFOP.
  Args extended = argumentsOf("Registro C330");
  // 13 arguments of C330 plus these two make the 15 of C380.
  extended.insert(extended.end(), {"101", "5.301"});
  EXPECT_EQ(argumentsOf("Registro C380"), extended);

  // 0005 and 0100 carry one and the same e-mail address.
  const auto email = argumentsOf("Registro 0005").at(8);
  ASSERT_TRUE(email.has_value());
  EXPECT_NE(email->find('@'), std::string::npos);
  EXPECT_EQ(argumentsOf("Registro 0100").at(11), email);
}

TEST_F(Pages, OnlyRegistro0005GuardsAgainstARaisedFailure) {
  // For 0005, a raised failure is turned into a plain "erro" message, and no error dialog is
  // shown.
  recording::raiseIn("Registro0005", "Access violation at address 0040A1B2");
  form.click(button("Registro 0005"));
  EXPECT_EQ(recording::functionNames(), std::vector<std::string>{"Registro0005"});
  ASSERT_EQ(dialogs.texts(), std::vector<std::string>{"erro"});
  EXPECT_EQ(dialogs.shown[0].dialog, "message");

  dialogs.shown.clear();
  // 0001 has no guard, so the raised text reaches the default error report unchanged.
  recording::raiseIn("Registro0001", "Access violation at address 0040A1B2");
  form.click(button("Registro 0001"));
  ASSERT_EQ(dialogs.texts(), std::vector<std::string>{"Access violation at address 0040A1B2"});
  EXPECT_EQ(dialogs.shown[0].dialog, "error");
}

TEST_F(Pages, GuardOf0005CoversTheReportAndLeavesReturnedResultsAlone) {
  // A returned failure is reported as usual, without "erro".
  recording::setResult("Registro0005", -1);
  form.click(button("Registro 0005"));
  EXPECT_EQ(dialogs.texts(),
            std::vector<std::string>{"Erro na chamada do Registro 0005, verifique o erro em C:\\Saida"});

  // A failure while reporting is caught by the same guard.
  dialogs.shown.clear();
  bool failOnce = true;
  // std::exchange makes only the first message throw. The report therefore stays in the dialog
  // list although showing it failed, and the guard's "erro" that follows does not throw again.
  dialogs.onMessage = [&] {
    if (std::exchange(failOnce, false)) throw std::runtime_error("report failed");
  };
  form.click(button("Registro 0005"));
  EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{
                                 "Erro na chamada do Registro 0005, verifique o erro em C:\\Saida",
                                 "erro",
                             }));
}

}  // namespace

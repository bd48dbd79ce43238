/*
 * Forms one record call's line, "|CODE|value|…|" with CR LF, in a caller's buffer: formLine goes
 * field by field through copyField and keeps each field's problems, and formLineQuickly, built
 * with SSE2, only succeeds when every value passes as it is. Presence rules in kPresenceRules
 * change which fields are forbidden, required or optional for given values and period: ruledFields
 * folds the rules that hold into bit masks, ruledPlans turns the masks into field plans, and
 * ruleChanging, ruleCondition and rulePeriods find and tell a rule for error messages. The closing
 * count line and the 9900 lines are formed from a FileState's per-record counts.
 */
#include "record_line.h"

#include <bit>
#include <span>
#include <string>

#include "basics.h"
#include "value_blocks.h"

namespace escrivania {

using namespace layout;

bool formLine(const Record& rec, std::size_t count, std::initializer_list<esc::Text> args, const FieldPlan* plans,
              char* out, std::size_t limit, Line& line) {
  line.anyProblem = 0;
  // 8 bytes: the "|CODE|" prefix of 6 plus the line's CR LF.
  if (limit < 8) return false;
  out[0] = '|';
  std::memcpy(out + 1, rec.code, 4);
  out[5] = '|';
  std::size_t at = 6;
  // The values, as many as the fields: those the function has no argument for are empty.
  const esc::Text* values = args.begin();
  std::array<esc::Text, kMaxFields> padded;
  // Arguments past count are never read; only when there are fewer is a padded copy made, its
  // unfilled entries null.
  if (args.size() < count) {
    padded.fill(nullptr);
    std::copy(args.begin(), args.end(), padded.begin());
    values = padded.data();
  }
  // Up to where a value can be written in one block of 16, its '|' and the line's CR LF after it.
  const std::size_t blockEnd = limit >= 16 + 3 ? limit - (16 + 3) : 0;
  std::uint32_t any = 0;
  for (std::size_t i = 0; i < count; ++i) {
    line.starts[i] = at;
    // A block field may write 16 bytes past `at`; at or before blockEnd, limit - at is at least
    // 19, so the room passed to copyField never underflows.
    const bool block = at <= blockEnd;
    if (!block && limit - at < 3) return false;  // no room for the field's '|' and the line's CR LF
    std::size_t n;
    std::uint32_t problems;
    // The room leaves 3 bytes for the field's '|' and the CR LF.
    if (!copyField(plans[i], values[i], out + at, limit - at - 3, block, n, problems)) return false;
    line.problems[i] = problems;
    any |= problems;
    at += n;
    // Every field ends in a bar, so starts[i + 1] - 1 is that bar and Line::value leaves it out.
    out[at++] = '|';
  }
  line.anyProblem = any;
  // starts[count] is one past the last bar, the end of the last field for Line::value.
  line.starts[count] = at;
  line.fieldCount = count;
  out[at++] = '\r';
  out[at++] = '\n';
  line.length = at;
  return true;
}

#ifdef ESC_SSE2
namespace {

// The line plans of `count` fields, those of the ruled fields made from their plans, in `changed`.
[[gnu::noinline]] const LinePlan* ruledLinePlans(const LinePlan* usual, const FieldPlan* plans, std::uint64_t ruled,
                                                 std::size_t count, LinePlan* changed) {
  // Copies the usual plans, then replaces those of the set bits; bits &= bits - 1 clears the
  // lowest set bit, so 0b1010 visits fields 1 and 3. Bits at or past count are skipped.
  std::copy_n(usual, count, changed);
  for (std::uint64_t bits = ruled; bits; bits &= bits - 1) {
    const auto i = static_cast<std::size_t>(std::countr_zero(bits));
    if (i < count) changed[i] = linePlanOf(plans[i]);
  }
  return changed;
}

}  // namespace
#endif

bool formLineQuickly(const Record& rec, const Shape& own, std::size_t count, const esc::Text* values,
                     Direction direction, const FieldPlan* plans, std::uint64_t ruled, char* out, Line& line) {
#ifdef ESC_SSE2
  out[0] = '|';
  std::memcpy(out + 1, rec.code, 4);
  out[5] = '|';
  // The line plans are indexed by direction, then by the shape's first field, giving this shape's
  // fields in order.
  const LinePlan* linePlans = kLinePlans[static_cast<std::size_t>(direction)].data() + own.firstField;
  std::array<LinePlan, kMaxFields> changed;
  // Only ruled fields are replaced, in a local copy, so the shared table is never written.
  if (ruled) linePlans = ruledLinePlans(linePlans, plans, ruled, count, changed.data());
#ifdef ESC_BLOCK_VALUES
  // Values put in place by the byte shuffle where the processor has one: the usual way, and the
  // cheaper by a dozen instructions a value.
  const std::size_t end = shufflesBytes()
                              ? formQuickly<true>(linePlans, values, count, out, 6, kLineRoom, line.starts.data())
                              : formQuickly<false>(linePlans, values, count, out, 6, kLineRoom, line.starts.data());
#else
  const std::size_t end = formQuickly(linePlans, values, count, out, 6, kLineRoom, line.starts.data());
#endif
  // 0 from formQuickly means a value did not pass; the caller falls back to formLine.
  if (end == 0) return false;
  out[end] = '\r';
  out[end + 1] = '\n';
  line.length = end + 2;
  line.fieldCount = count;
  // Only values that pass as they are reach this point, so no field has problems and the problems
  // array is left unfilled.
  line.anyProblem = 0;
  return true;
#else
  (void)rec, (void)own, (void)count, (void)values, (void)direction, (void)plans, (void)ruled, (void)out, (void)line;
  // Without SSE2 this always fails, so every line goes through formLine.
  return false;
#endif
}

namespace {

// Where each record's presence rules lie in kPresenceRules, which holds them grouped by record.
struct RuleRange {
  std::uint16_t first = 0;
  std::uint16_t count = 0;
};

// Built at compile time: a record's first rule sets `first`, each of its rules adds to `count`.
// This is only right when each record's rules are contiguous, which rulesGrouped checks.
inline constexpr auto kRuleRanges = [] {
  std::array<RuleRange, kRecordCount> ranges{};
  for (std::size_t i = 0; i < std::size(kPresenceRules); ++i) {
    RuleRange& r = ranges[static_cast<std::size_t>(kPresenceRules[i].record)];
    if (r.count == 0) r.first = static_cast<std::uint16_t>(i);
    ++r.count;
  }
  return ranges;
}();

// If a record's rules were split by another record's, some rule's index would fall outside its
// record's range.
constexpr bool rulesGrouped() {
  for (std::size_t i = 0; i < std::size(kPresenceRules); ++i) {
    const RuleRange& r = kRuleRanges[static_cast<std::size_t>(kPresenceRules[i].record)];
    if (i < r.first || i >= std::size_t{r.first} + r.count) return false;
  }
  return true;
}
// Each field is one bit of a 64-bit mask, and RuledFields::childless keeps a rule's index in an
// int16_t.
static_assert(rulesGrouped() && kMaxFields <= 64 && std::size(kPresenceRules) <= INT16_MAX);

// The trimmed values that the rules' tests read, each taken from the arguments once.
class TestedValues {
 public:
  // The initializer_list only refers to the caller's array, so a TestedValues must not outlive the
  // call that made it.
  TestedValues(std::initializer_list<esc::Text> args, std::size_t count) : args_(args), count_(count) {}

  // The first read of field i trims and caches it, marking bit i of loaded_; fields past the
  // arguments read as empty. Callers keep i below count.
  std::string_view operator[](std::size_t i) {
    if (!((loaded_ >> i) & 1u)) {
      values_[i] = i < args_.size() ? trimmed(esc::bytes(args_.begin()[i])) : std::string_view();
      loaded_ |= std::uint64_t{1} << i;
    }
    return values_[i];
  }
  std::size_t count() const { return count_; }

 private:
  std::initializer_list<esc::Text> args_;
  std::size_t count_;
  std::uint64_t loaded_ = 0;
  std::array<std::string_view, kMaxFields> values_;
};

// Exactly "*": a wildcard meaning any non-empty value.
bool isAnyValue(const char* v) { return v[0] == '*' && v[1] == 0; }

// Whether the rule holds for these values in a file of that period. A rule that tests a field
// which the file's layout version does not have holds for none of its records.
bool holds(const PresenceRule& rule, TestedValues& values, std::uint32_t period) {
  // Both bounds are inclusive; a from of 0 and a to of UINT32_MAX leave that side open, as
  // rulePeriods tells.
  if (period < rule.from || period > rule.to) return false;
  // Every test must pass, while a test's values are alternatives: with values "A" or "B", v of "B"
  // passes, and a negated test on it fails.
  for (const ValueTest& t : std::span(kValueTests + rule.firstTest, rule.testCount)) {
    if (t.field >= values.count()) return false;
    const std::string_view v = values[t.field];
    bool among = false;
    for (std::size_t k = 0; k < t.count && !among; ++k) {
      const char* w = kRuleValues[t.first + k];
      among = isAnyValue(w) ? !v.empty() : v == w;
    }
    if (among == t.negated) return false;
  }
  return true;
}

std::uint64_t fieldsUpTo(std::size_t count) {
  // Bit mask of the first count fields: 3 gives 0b111. 64 and above are taken apart since shifting
  // by 64 is undefined.
  return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

// The record's rules, for a line of its current form (none for another form).
RuleRange rulesOf(const Record& rec, const Shape& own) {
  // The index comes from the pointer's place in kRecords, so rec must be one of its elements;
  // rules apply only when own is the record's first shape.
  const RuleRange range = kRuleRanges[static_cast<std::size_t>(&rec - kRecords)];
  return range.count && &own == &kShapes[rec.firstShape] ? range : RuleRange{};
}

// Calls visit(index, rule) for each of the rules that holds for these values.
template <class Visit>
void forRulesHolding(RuleRange range, TestedValues& values, std::uint32_t period, Visit&& visit) {
  // Rules are visited in kPresenceRules order, so the first index seen is the lowest, which
  // ruleChanging and childless rely on.
  for (std::size_t i = range.first; i < std::size_t{range.first} + range.count; ++i)
    if (holds(kPresenceRules[i], values, period)) visit(i, kPresenceRules[i]);
}

// The fields that a rule names, and the other fields (neither named nor tested), that take the change.
std::uint64_t namedFields(const PresenceRule& rule, Change change, std::uint64_t all) {
  return rule.change == change ? rule.listed & all : 0;
}
std::uint64_t otherFields(const PresenceRule& rule, Change change, std::uint64_t all) {
  // "The other fields" exclude both the fields the rule names and those its tests read.
  return rule.others == change ? all & ~(rule.listed | rule.tested) : 0;
}

std::string dayText(std::uint32_t aaaammdd) {
  const auto two = [](std::uint32_t n) {
    return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
  };
  // The day is n % 100, the month n / 100 % 100, the year n / 10000, written as day/month/year;
  // the year is not padded.
  return two(aaaammdd % 100) + "/" + two(aaaammdd / 100 % 100) + "/" + std::to_string(aaaammdd / 10000);
}

bool plainCode(std::string_view v) {
  // Non-empty and only ASCII letters and digits, the values ruleCondition quotes as they are.
  return !v.empty() && std::all_of(v.begin(), v.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
}

}  // namespace

RuledFields ruledFields(const Record& rec, const Shape& own, std::size_t count, std::initializer_list<esc::Text> args,
                        std::uint32_t period) {
  RuledFields ruled;
  const RuleRange range = rulesOf(rec, own);
  // A record without rules, or a line of another form, gets all masks zero and childless -1.
  if (range.count == 0) return ruled;
  TestedValues values(args, count);
  const std::uint64_t all = fieldsUpTo(count);
  std::uint64_t forbid = 0, require = 0, allow = 0, release = 0;
  forRulesHolding(range, values, period, [&](std::size_t index, const PresenceRule& rule) {
    forbid |= namedFields(rule, Change::Forbid, all) | otherFields(rule, Change::Forbid, all);
    require |= namedFields(rule, Change::Require, all) | otherFields(rule, Change::Require, all);
    allow |= namedFields(rule, Change::Allow, all);
    release |= otherFields(rule, Change::Allow, all);
    // childless keeps the lowest-indexed holding rule that leaves the document without child
    // records.
    if (rule.childless && ruled.childless < 0) ruled.childless = static_cast<std::int16_t>(index);
  });
  // A field that one rule leaves empty stays empty; one that a rule requires is required.
  ruled.forbidden = forbid;
  // Precedence is forbid, then require, then allow, then release: a field that one rule forbids
  // and another requires ends up only forbidden.
  ruled.required = require & ~forbid;
  ruled.allowed = allow & ~forbid & ~require;
  ruled.released = release & ~forbid & ~require & ~allow;
  return ruled;
}

void ruledPlans(const RuledFields& ruled, const Shape& own, std::size_t count, const FieldPlan* usual,
                FieldPlan* plans) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    // planOf takes the field's index among all fields, so the shape's first field is added to i.
    const std::size_t field = own.firstField + i;
    if (ruled.forbidden & bit) {
      plans[i] = planOf(field, Presence::Forbidden);
    } else if (ruled.required & bit) {
      plans[i] = planOf(field, Presence::Required);
    } else if ((ruled.allowed & bit) || ((ruled.released & bit) && usual[i].presence == Presence::Required)) {
      plans[i] = planOf(field, Presence::Optional);  // released, a field the layout leaves empty stays empty
    } else {
      plans[i] = usual[i];
    }
  }
}

// Every holding rule is visited, but found keeps the first one whose named or other fields for
// that change include `field`.
int ruleChanging(const Record& rec, const Shape& own, std::size_t count, std::initializer_list<esc::Text> args,
                 std::uint32_t period, std::size_t field, Change change) {
  int found = -1;
  TestedValues values(args, count);
  const std::uint64_t all = fieldsUpTo(count);
  forRulesHolding(rulesOf(rec, own), values, period, [&](std::size_t index, const PresenceRule& rule) {
    if (found < 0 && (((namedFields(rule, change, all) | otherFields(rule, change, all)) >> field) & 1u))
      found = static_cast<int>(index);
  });
  return found;
}

// Tests are joined by ", " with " e " before the last: three give "A, B e C". With args, a
// wildcard test or an empty value is told as vazio or preenchido by the actual value, and a plain
// value is quoted; a value with other characters, or no args, tells the rule's own values joined
// by " ou ".
std::string ruleCondition(const PresenceRule& rule, const std::initializer_list<esc::Text>* args) {
  const Shape& shape = kShapes[kRecords[rule.record].firstShape];
  std::string text;
  for (std::size_t k = 0; k < rule.testCount; ++k) {
    const ValueTest& t = kValueTests[rule.firstTest + k];
    if (k > 0) text += k + 1 == rule.testCount ? " e " : ", ";
    text += kFields[shape.firstField + t.field].name;
    const bool any = isAnyValue(kRuleValues[t.first]);
    const std::string_view v =
        args && t.field < args->size() ? trimmed(esc::bytes(args->begin()[t.field])) : std::string_view();
    if (args && (any || v.empty())) {
      text += v.empty() ? " vazio" : " preenchido";
    } else if (args && plainCode(v)) {
      text += " " + std::string(v);
    } else if (any) {
      text += t.negated ? " vazio" : " preenchido";
    } else {
      text += t.negated ? " diferente de " : " ";
      for (std::size_t j = 0; j < t.count; ++j) text += (j ? " ou " : "") + std::string(kRuleValues[t.first + j]);
    }
  }
  return text + " (" + rule.name + ")";
}

// A rule with both bounds open gives the empty text, which callers can leave out.
std::string rulePeriods(const PresenceRule& rule) {
  const bool from = rule.from != 0, to = rule.to != UINT32_MAX;
  if (from && to) return "de " + dayText(rule.from) + " a " + dayText(rule.to);
  if (from) return "a partir de " + dayText(rule.from);
  if (to) return "até " + dayText(rule.to);
  return {};
}

// Writes "|CODE|count|" and CR LF from out's start; at most 1 + 4 + 1 + 20 digits + 3 = 29 bytes,
// within kCountLineRoom.
void formCountLine(const Record& rec, std::uint64_t count, char* out, Line& line) {
  line.text = out;
  line.length = 0;
  line.append("|");
  line.append(rec.code);
  line.append("|");
  line.append(std::to_string(count));
  line.append("|\r\n");
}

std::size_t totalsLineCount(const FileState& file) {
  std::size_t present = 0;
  for (std::size_t i = 0; i < kRecordCount; ++i) present += file.counts[i] > 0 ? 1 : 0;
  // One line per record type with a nonzero count, plus one each for 9900, 9990 and 9999: five
  // counted types give 8 lines.
  return present + 3;
}

void formTotalsLines(const FileState& file, char* out, Line& line) {
  // Resolved at compile time; the static_assert fails the build if any of the three codes is
  // absent from kRecords.
  static constexpr int k9900 = recordIndex("9900"), k9990 = recordIndex("9990"), k9999 = recordIndex("9999");
  static_assert(k9900 >= 0 && k9990 >= 0 && k9999 >= 0);
  line.text = out;
  line.length = 0;
  // Each line is at most 6 + 4 + 1 + 20 digits + 3 = 34 bytes, within kTotalsLineRoom.
  const auto add = [&](std::string_view code, std::uint64_t n) {
    line.append("|9900|");
    line.append(code);
    line.append("|");
    line.append(std::to_string(n));
    line.append("|\r\n");
  };
  // Lines follow kRecords order, skipping types the file never wrote.
  for (std::size_t i = 0; i < kRecordCount; ++i)
    if (file.counts[i] > 0) add(kRecords[i].code, file.counts[i]);
  // 9900's own count is the number of 9900 lines, itself included; 9990 and 9999 each appear once.
  add(kRecords[k9900].code, totalsLineCount(file));
  add(kRecords[k9990].code, 1);
  add(kRecords[k9999].code, 1);
}

}  // namespace escrivania

#include "replay.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "callables.h"
#include "escrivania.h"
#include "function_table.h"
#include "guard.h"
#include "runner.h"
#include "text.h"

namespace headless {

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------------------------
// The record functions, callable by name with an array of texts (as many as each takes).

using RecordCall = esc::Callable;

// A record's older form, kept by the library as a function of its own. The plain form applies
// from `plainFrom` (yyyymmdd); before it, or for a line of the older field count when
// `byCount`, the dated function is called. C100 and D100 are dated by period alone: C100's forms
// have the same fields, and D100 kept its older count until 2018.
struct DatedForm {
  std::string_view record;
  std::string_view function;
  int plainFrom;
  bool byCount;
};

// clang-format off
constexpr DatedForm kDatedForms[] = {
    {"0220", "Registro0220_2021",          20220101, true},
    {"C100", "RegistroC100_ANTES_ABR2012", 20120401, false},
    {"D100", "RegistroD100_ANTES_ABR2012", 20120401, false},
    {"E116", "RegistroE116_ANTES_JAN2011", 20110101, true},
    {"E250", "RegistroE250_ANTES_JAN2011", 20110101, true},
    {"H005", "RegistroH005_ANTES_JUL2012", 20120701, true},
};
// clang-format on

// By names only: sanitizer builds cannot compare the table's addresses at compile time.
constexpr bool isFunction(std::string_view name) {
  for (const esc::FunctionInfo& f : esc::kFunctions)
    if (f.name == name) return true;
  return false;
}

constexpr bool isPlainFunction(std::string_view record) {
  for (const esc::FunctionInfo& f : esc::kFunctions)
    if (f.name.size() == 12 && f.name.starts_with("Registro") && f.name.substr(8) == record) return true;
  return false;
}

constexpr bool datedFormsExist() {
  for (const DatedForm& d : kDatedForms)
    if (!isFunction(d.function) || !isPlainFunction(d.record)) return false;
  return true;
}
static_assert(datedFormsExist(), "every dated form and its plain form are library functions");

struct Target {
  const RecordCall* plain = nullptr;
  const RecordCall* dated = nullptr;
  const DatedForm* form = nullptr;
};

std::uint32_t codeKey(std::string_view code) {
  std::uint32_t k = 0;
  std::memcpy(&k, code.data(), 4);
  return k;
}

// Record code -> its functions.
const std::unordered_map<std::uint32_t, Target>& targets() {
  static const std::unordered_map<std::uint32_t, Target> map = [] {
    std::unordered_map<std::uint32_t, Target> m;
    constexpr std::string_view kPrefix = "Registro";
    for (const RecordCall& c : esc::kCallables)
      if (c.name.size() == kPrefix.size() + 4) m[codeKey(c.name.substr(kPrefix.size()))].plain = &c;
    for (const DatedForm& d : kDatedForms) {
      Target& t = m[codeKey(d.record)];
      t.dated = esc::findCallable(d.function);
      t.form = &d;
    }
    return m;
  }();
  return map;
}

const RecordCall* choose(const Target& t, std::size_t fields, int periodStart) {
  if (t.dated) {
    const bool early = periodStart != 0 && periodStart < t.form->plainFrom && fields <= t.dated->argc;
    const bool olderCount = t.form->byCount && fields == t.dated->argc && t.dated->argc < t.plain->argc;
    if (early || olderCount) return t.dated;
  }
  return t.plain;
}

// Records the library fills itself: called with no texts.
bool isClosing(std::string_view code) { return code.substr(1) == "990" || code == "9900" || code == "9999"; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return !s.empty();
}

// The first day of the file's period (yyyymmdd) from DT_INI, else from the layout's COD_VER; 0
// when neither says.
int periodStart(std::string_view codVer, std::string_view dtIni) {
  dtIni = trim(dtIni);
  codVer = trim(codVer);
  if (dtIni.size() == 8 && digits(dtIni)) {
    const int d = std::stoi(std::string(dtIni.substr(0, 2)));
    const int m = std::stoi(std::string(dtIni.substr(2, 2)));
    const int y = std::stoi(std::string(dtIni.substr(4)));
    if (d >= 1 && d <= 31 && m >= 1 && m <= 12 && y >= 2000) return y * 10000 + m * 100 + d;
  }
  if (codVer.size() == 3 && digits(codVer)) {
    const int v = std::stoi(std::string(codVer));
    if (v == 6) return 20120701;
    if (v >= 1 && v <= 99) return (2007 + std::min(v, 5) + std::max(v - 6, 0)) * 10000 + 101;
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Reading: lines streamed through one buffer; the buffer grows only for a longer line.

// Bytes readable past the end of every line, so that a field is copied in whole 16-byte steps.
constexpr std::size_t kSlack = 16;

class LineReader {
 public:
  explicit LineReader(std::FILE* f) : f_(f), buf_(kChunk + kSlack), capacity_(kChunk) {}

  // The next line without its end (LF or CR LF); false at the end or on a read error. A line
  // longer than kMaxLine comes cut, with `cut` set.
  bool next(std::string_view& line, bool& cut) {
    cut = false;
    std::size_t scanFrom = begin_;
    for (;;) {
      if (const void* nl = std::memchr(buf_.data() + scanFrom, '\n', end_ - scanFrom)) {
        const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(nl) - buf_.data());
        const char* start = buf_.data() + begin_;
        std::size_t length = at - begin_;
        consumed_ += length + 1;
        begin_ = at + 1;
        if (discarding_) {
          discarding_ = false;
          scanFrom = begin_;
          continue;
        }
        if (length && start[length - 1] == '\r') --length;
        line = {start, length};
        return true;
      }
      if (eof_) {
        if (begin_ == end_) return false;
        const char* start = buf_.data() + begin_;
        std::size_t length = end_ - begin_;
        consumed_ += length;
        begin_ = end_;
        if (discarding_) return false;
        if (length && start[length - 1] == '\r') --length;
        line = {start, length};
        return true;
      }
      if (discarding_) {
        consumed_ += end_ - begin_;
        begin_ = end_ = 0;
      } else if (begin_ > 0) {
        std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
      }
      if (end_ == capacity_) {
        if (capacity_ >= kMaxLine) {
          line = {buf_.data(), end_};
          cut = true;
          discarding_ = true;
          consumed_ += end_;
          begin_ = end_;
          return true;
        }
        capacity_ = std::min(capacity_ * 2, kMaxLine);
        buf_.resize(capacity_ + kSlack);
      }
      scanFrom = end_;
      const std::size_t n = std::fread(buf_.data() + end_, 1, capacity_ - end_, f_);
      if (n == 0) {
        if (std::ferror(f_)) {
          error_ = errno ? errno : EIO;
          return false;
        }
        eof_ = true;
      }
      end_ += n;
    }
  }
  int error() const { return error_; }
  std::uint64_t consumed() const { return consumed_; }

 private:
  static constexpr std::size_t kChunk = std::size_t{1} << 20;
  static constexpr std::size_t kMaxLine = std::size_t{64} << 20;

  std::FILE* f_;
  std::vector<char> buf_;  // capacity_ bytes, then kSlack readable bytes for the texts' copy
  std::size_t capacity_;
  std::size_t begin_ = 0, end_ = 0;
  bool eof_ = false, discarding_ = false;
  int error_ = 0;
  std::uint64_t consumed_ = 0;
};

struct File {
  std::FILE* f = nullptr;
  explicit File(const fs::path& p) {
#ifdef _WIN32
    f = _wfopen(p.c_str(), L"rb");
#else
    f = std::fopen(p.c_str(), "rb");
#endif
  }
  ~File() {
    if (f) std::fclose(f);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
};

fs::path pathOf(std::string_view utf8) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string utf8Of(const fs::path& p) {
  const std::u8string s = p.u8string();
  return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

bool validUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();)
    if (esc::detail::decodeUtf8(s.data(), s.size(), i) == 0xFFFFFFFF) return false;
  return true;
}

struct Scan {
  bool beyondAscii = false;
  bool zero = false;
};

// The positions of the bars of a line, and whether it holds bytes beyond ASCII or a zero, in one
// pass: a call per field to find the next bar costs more than the rest of the line's reading.
Scan scanLine(std::string_view s, std::vector<std::uint32_t>& bars) {
  bars.clear();
  Scan scan;
  std::size_t i = 0;
#if defined(__SSE2__)
  unsigned high = 0, zero = 0;
  const __m128i bar = _mm_set1_epi8('|'), nul = _mm_setzero_si128();
  for (; i + 16 <= s.size(); i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
    high |= static_cast<unsigned>(_mm_movemask_epi8(v));
    zero |= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, nul)));
    for (unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, bar))); m; m &= m - 1)
      bars.push_back(static_cast<std::uint32_t>(i + static_cast<std::size_t>(__builtin_ctz(m))));
  }
  scan.beyondAscii = high != 0;
  scan.zero = zero != 0;
#endif
  for (; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == '|') bars.push_back(static_cast<std::uint32_t>(i));
    scan.beyondAscii |= c >= 0x80;
    scan.zero |= c == 0;
  }
  return scan;
}

enum class Encoding { Unknown, Utf8, Cp1252 };

// What one line of the file becomes: its Windows-1252 bytes, its record and the function that
// replays it, or the reason it cannot be replayed.
struct LinePlan {
  std::string_view bytes;
  std::string_view code;  // empty when the line is no record
  const RecordCall* call = nullptr;
  bool closing = false;
  bool later9900 = false;  // a 9900 line after the first: the library wrote them all
  std::string skip;        // why the line is not replayed
};

// Turns lines into plans. The file is UTF-8 when its first line beyond ASCII is valid UTF-8 (or
// it starts with the UTF-8 mark), else Windows-1252. The period comes from its 0000 line.
class Planner {
 public:
  void plan(std::string_view raw, bool cut, bool first, LinePlan& p) {
    p = LinePlan{};
    fields_.clear();
    if (first && raw.starts_with("\xEF\xBB\xBF")) {
      raw.remove_prefix(3);
      encoding_ = Encoding::Utf8;
    }
    if (cut) return setSkip(p, "linha longa demais");
    const Scan scan = scanLine(raw, bars_);
    if (scan.zero) return setSkip(p, "byte zero na linha");
    p.bytes = raw;
    if (scan.beyondAscii) {
      if (!toCp1252(raw, p)) return;
      if (p.bytes.data() != raw.data()) scanLine(p.bytes, bars_);
    }
    const std::string_view line = p.bytes;
    if (line.size() < 2 || line.front() != '|' || line.back() != '|') return setSkip(p, "a linha não tem a forma |…|");
    for (std::size_t k = 0; k + 1 < bars_.size(); ++k)
      fields_.emplace_back(line.data() + bars_[k] + 1, bars_[k + 1] - bars_[k] - 1);
    const std::string_view code = fields_[0];
    if (code.size() != 4) return setSkip(p, "registro sem função na biblioteca");
    p.code = code;
    // Lines of one record come in runs: the last lookup is kept.
    const std::uint32_t key = codeKey(code);
    if (key != lastKey_ || !lastTarget_) {
      const auto& map = targets();
      const auto it = map.find(key);
      lastKey_ = key;
      lastTarget_ = it == map.end() || !it->second.plain ? nullptr : &it->second;
    }
    if (!lastTarget_) return setSkip(p, "registro sem função na biblioteca");
    const Target& target = *lastTarget_;
    if (code == "0000") period_ = periodStart(field(1), field(3));
    p.closing = isClosing(code);
    if (code == "9900") {
      p.later9900 = seen9900_;
      seen9900_ = true;
    }
    p.call = p.closing ? target.plain : choose(target, fields_.size() - 1, period_);
    if (!p.closing && fields_.size() - 1 > p.call->argc) {
      p.skip = "campos demais: " + std::to_string(fields_.size() - 1) + " para " + std::string(p.call->name) +
               ", que recebe " + std::to_string(p.call->argc);
      p.call = nullptr;
    }
  }

  // The values after the record code, as Windows-1252 bytes.
  std::span<const std::string_view> values() const {
    return std::span<const std::string_view>(fields_).subspan(fields_.empty() ? 0 : 1);
  }
  Encoding encoding() const { return encoding_; }

  // UTF-8 of a line as read, for the report.
  std::string display(std::string_view raw) const {
    if (!(encoding_ == Encoding::Utf8 && validUtf8(raw))) return esc::toUtf8(raw);
    return std::string(raw);
  }

 private:
  std::string_view field(std::size_t i) const { return i < fields_.size() ? fields_[i] : std::string_view(); }
  static void setSkip(LinePlan& p, std::string reason) { p.skip = std::move(reason); }

  // A line holding bytes beyond ASCII, in Windows-1252.
  bool toCp1252(std::string_view raw, LinePlan& p) {
    if (encoding_ == Encoding::Cp1252) {
      p.bytes = raw;
      return true;
    }
    if (encoding_ == Encoding::Unknown) encoding_ = validUtf8(raw) ? Encoding::Utf8 : Encoding::Cp1252;
    if (encoding_ == Encoding::Cp1252) {
      p.bytes = raw;
      return true;
    }
    scratch_.clear();
    for (std::size_t i = 0; i < raw.size();) {
      const char32_t c = esc::detail::decodeUtf8(raw.data(), raw.size(), i);
      if (c == 0xFFFFFFFF) {
        setSkip(p, "bytes que não são UTF-8 num arquivo UTF-8");
        return false;
      }
      const int b = esc::cp1252FromUnicode(c);
      if (b < 0) {
        char text[80];
        std::snprintf(text, sizeof text, "o caractere U+%04X não existe no Windows-1252", static_cast<unsigned>(c));
        setSkip(p, text);
        return false;
      }
      scratch_.push_back(static_cast<char>(b));
    }
    const std::size_t length = scratch_.size();
    scratch_.append(kSlack, '\0');
    p.bytes = std::string_view(scratch_.data(), length);
    return true;
  }

  Encoding encoding_ = Encoding::Unknown;
  int period_ = 0;
  bool seen9900_ = false;
  std::string scratch_;
  std::vector<std::string_view> fields_;
  std::vector<std::uint32_t> bars_;
  std::uint32_t lastKey_ = 0;
  const Target* lastTarget_ = nullptr;
};

// The texts of one call, built in one reused block: header, bytes, zero, each at a 4-byte boundary.
// The values lie in a line with kSlack readable bytes after it; they are copied 16 bytes at a time.
class TextBlock {
 public:
  void build(std::span<const std::string_view> values, esc::Text* out) {
    std::size_t need = 0;
    for (const std::string_view v : values) need += blockSize(v.size());
    if (storage_.size() < need) storage_.resize(need);
    char* p = storage_.data();
    for (std::size_t i = 0; i < values.size(); ++i) {
      const std::string_view v = values[i];
      if (v.empty()) {
        out[i] = nullptr;
        continue;
      }
      const esc::TextHeader h{esc::kCodePage, 1, esc::kConstantRefCount, static_cast<std::int32_t>(v.size())};
      std::memcpy(p, &h.codePage, 2);
      std::memcpy(p + 2, &h.elementSize, 2);
      std::memcpy(p + 4, &h.refCount, 4);
      std::memcpy(p + 8, &h.length, 4);
      for (std::size_t k = 0; k < v.size(); k += 16) std::memcpy(p + esc::kHeaderSize + k, v.data() + k, 16);
      p[esc::kHeaderSize + v.size()] = '\0';
      out[i] = p + esc::kHeaderSize;
      p += blockSize(v.size());
    }
  }

 private:
  static std::size_t blockSize(std::size_t length) { return esc::kHeaderSize + ((length + 16) & ~std::size_t{15}); }
  std::vector<char> storage_;
};

// New lines of the library's error file, read where the last read stopped.
class ErrorTail {
 public:
  explicit ErrorTail(fs::path path) : path_(std::move(path)) {}
  ~ErrorTail() {
    if (f_) std::fclose(f_);
  }
  ErrorTail(const ErrorTail&) = delete;
  ErrorTail& operator=(const ErrorTail&) = delete;

  std::vector<std::string> read() {
    std::vector<std::string> lines;
    if (!f_) {
#ifdef _WIN32
      f_ = _wfopen(path_.c_str(), L"rb");
#else
      f_ = std::fopen(path_.c_str(), "rb");
#endif
      if (!f_) return lines;
    }
    // Back to where the last read stopped: a runtime that met the end of the file once may not
    // read past it again (Windows' keeps that at the descriptor) until the file is positioned.
#ifdef _WIN32
    _fseeki64(f_, offset_, SEEK_SET);
#else
    fseeko(f_, static_cast<off_t>(offset_), SEEK_SET);
#endif
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f_)) > 0;) {
      partial_.append(chunk, n);
      offset_ += static_cast<std::int64_t>(n);
    }
    std::size_t at = 0;
    for (std::size_t nl; (nl = partial_.find('\n', at)) != std::string::npos; at = nl + 1) {
      std::string_view line(partial_.data() + at, nl - at);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      lines.push_back(esc::toUtf8(line));
    }
    partial_.erase(0, at);
    return lines;
  }

 private:
  fs::path path_;
  std::FILE* f_ = nullptr;
  std::int64_t offset_ = 0;
  std::string partial_;
};

// A UTF-8 text cut to a length fit for a report, at a character boundary.
std::string cutForReport(std::string text) {
  constexpr std::size_t kMax = 200;
  if (text.size() <= kMax) return text;
  std::size_t end = kMax;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text + "…";
}

std::string jsonStrings(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + jsonString(items[i]);
  return out + "]";
}

// Calls the function with the texts; the failure's message when the library raised one.
std::optional<std::string> guardedCall(const RecordCall& c, const esc::Text* args, std::int32_t& result) {
  struct Call {
    const RecordCall& c;
    const esc::Text* args;
    std::int32_t& result;
  } call{c, args, result};
  const Call* p = &call;  // one pointer captured: no allocation per call
  return app::runGuarded([p] { p->result = p->c.call(p->args); });
}

class Progress {
 public:
  Progress(bool on, std::uintmax_t size, std::ostream& err) : on_(on), size_(size), err_(err) {}
  void update(std::uint64_t lines, std::uint64_t consumed) {
    if (!on_ || lines < kFrom || (lines & 4095) != 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (shown_ && now - last_ < std::chrono::milliseconds(500)) return;
    last_ = now;
    shown_ = true;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = seconds > 0 ? static_cast<double>(lines) / seconds : 0;
    const double left = consumed > 0 && size_ > consumed
                            ? seconds * static_cast<double>(size_ - consumed) / static_cast<double>(consumed)
                            : 0;
    char text[160];
    std::snprintf(text, sizeof text, "\r%llu linhas, %.0f linhas/s, faltam cerca de %.0f s   ",
                  static_cast<unsigned long long>(lines), rate, left);
    err_ << text << std::flush;
  }
  ~Progress() {
    if (shown_) err_ << "\n" << std::flush;
  }

 private:
  static constexpr std::uint64_t kFrom = 5000;
  bool on_;
  std::uintmax_t size_;
  std::ostream& err_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now(), last_;
};

struct Tally {
  std::uint64_t lines = 0, calls = 0, accepted = 0, refused = 0, other = 0, skipped = 0;
};

// A fresh folder under the system's temporary folder.
std::optional<fs::path> freshFolder(std::string& problem) {
  std::error_code ec;
  const fs::path base = fs::temp_directory_path(ec);
  if (ec) {
    problem = ec.message();
    return std::nullopt;
  }
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path p = base / ("escrivania-replay-" + std::to_string(rd() % 1000000000u));
    if (fs::create_directory(p, ec)) return p;
    if (ec) {
      problem = ec.message();
      return std::nullopt;
    }
  }
  problem = "nenhum nome livre";
  return std::nullopt;
}

std::string_view fieldAt(std::string_view line, std::size_t index) {
  if (line.size() < 2) return {};
  line = line.substr(1, line.size() - 2);
  for (std::size_t i = 0, at = 0;; ++i) {
    const std::size_t bar = line.find('|', at);
    if (i == index) return line.substr(at, bar == std::string_view::npos ? bar : bar - at);
    if (bar == std::string_view::npos) return {};
    at = bar + 1;
  }
}

struct CompareTally {
  std::string written;  // the file compared, or why none was
  bool done = false;
  std::uint64_t different = 0, notWritten = 0, extra = 0, inputCounts = 0;
};

// Compares the file the library wrote with the input, line by line. A line of the input that
// was replayed but is not at its place in the written file counts as not written; the counts of
// the closing lines are checked against the input's own lines first, so that a wrong count in
// the input is told apart from a count the library wrote differently.
CompareTally compareWritten(const fs::path& input, const fs::path& folder, std::ostream& out) {
  CompareTally t;
  fs::path written = folder / "EFD_ICMS_IPI.txt";
  std::error_code ec;
  if (!fs::exists(written, ec)) written = folder / "EFD_ICMS_IPI.txt.parcial";
  File w(written), in(input);
  if (!w.f || !in.f) {
    t.written = "arquivo gravado não encontrado em " + utf8Of(folder);
    return t;
  }
  t.written = utf8Of(written);
  t.done = true;

  LineReader inputLines(in.f), writtenLines(w.f);
  Planner planner;
  LinePlan plan;
  std::uint64_t total = 0, blockLines[256] = {};
  std::map<std::string, std::uint64_t, std::less<>> perRecord;
  std::map<std::string, std::string, std::less<>> input9900, written9900;
  constexpr std::size_t kMax9900 = 10000;

  std::uint64_t writtenNumber = 0;
  std::string_view pending;
  bool hasPending = false;
  auto advance = [&] {
    bool cut;
    for (;;) {
      hasPending = writtenLines.next(pending, cut);
      if (!hasPending) return;
      ++writtenNumber;
      if (!pending.starts_with("|9900|")) return;
      if (written9900.size() < kMax9900) written9900.emplace(fieldAt(pending, 1), fieldAt(pending, 2));
    }
  };
  advance();

  auto report = [&](std::string_view kind, std::uint64_t line, std::string_view inputText,
                    std::string_view writtenText) {
    out << "{\"compare\": " << jsonString(kind);
    if (line) out << ", \"line\": " << line;
    if (kind != "not_written") out << ", \"written_line\": " << writtenNumber;
    if (kind != "extra") out << ", \"input\": " << jsonString(cutForReport(planner.display(inputText)));
    if (kind != "not_written") out << ", \"written\": " << jsonString(cutForReport(esc::toUtf8(writtenText)));
    out << "}\n";
  };
  auto reportCount = [&](std::uint64_t line, std::string_view record, std::string_view said, std::uint64_t counted) {
    ++t.inputCounts;
    out << "{\"compare\": \"input_count\", \"line\": " << line << ", \"record\": " << jsonString(record)
        << ", \"input\": " << jsonString(esc::toUtf8(said)) << ", \"counted\": " << counted << "}\n";
  };

  std::string_view raw;
  bool cut = false;
  for (std::uint64_t number = 1; inputLines.next(raw, cut); ++number) {
    planner.plan(raw, cut, number == 1, plan);
    if (!plan.code.empty()) {
      ++total;
      ++blockLines[static_cast<unsigned char>(plan.code[0])];
      if (perRecord.size() < kMax9900 || perRecord.count(plan.code)) ++perRecord[std::string(plan.code)];
    }
    if (plan.skip.empty()) {
      if (plan.code == "9900") {
        if (input9900.size() < kMax9900) input9900.emplace(fieldAt(plan.bytes, 1), fieldAt(plan.bytes, 2));
      } else if (!hasPending || fieldAt(pending, 0) != plan.code) {
        ++t.notWritten;
        report("not_written", number, raw, {});
      } else {
        if (pending != plan.bytes) {
          bool libraryDiffers = true;
          if (plan.closing) {
            const std::uint64_t counted = plan.code == "9999"   ? total
                                          : plan.code == "9990" ? blockLines[static_cast<unsigned char>('9')] + 1
                                                                : blockLines[static_cast<unsigned char>(plan.code[0])];
            const std::string said(fieldAt(plan.bytes, 1));
            if (said != std::to_string(counted)) {
              reportCount(number, plan.code, said, counted);
              libraryDiffers = fieldAt(pending, 1) != std::to_string(counted);
            }
          }
          if (libraryDiffers) {
            ++t.different;
            report("different", number, raw, pending);
          }
        }
        advance();
      }
    }
    if (plan.code == "9999") break;
  }
  while (hasPending) {
    ++t.extra;
    report("extra", 0, {}, pending);
    advance();
  }

  // The 9900 lines by the record they count; the input may list them in another order.
  std::map<std::string, bool, std::less<>> records;
  for (const auto& [r, _] : input9900) records[r];
  for (const auto& [r, _] : written9900) records[r];
  for (const auto& [r, _] : records) {
    const auto i = input9900.find(r), w9 = written9900.find(r);
    const std::string said = i == input9900.end() ? "" : i->second;
    const std::string wrote = w9 == written9900.end() ? "" : w9->second;
    if (said == wrote) continue;
    const auto c = perRecord.find(r);
    const std::string counted = std::to_string(c == perRecord.end() ? 0 : c->second);
    bool libraryDiffers = true;
    if (said != counted) {
      ++t.inputCounts;
      out << "{\"compare\": \"input_count\", \"record\": \"9900\", \"counts\": " << jsonString(esc::toUtf8(r))
          << ", \"input\": " << jsonString(esc::toUtf8(said)) << ", \"counted\": " << counted << "}\n";
      libraryDiffers = wrote != counted;
    }
    if (libraryDiffers) {
      ++t.different;
      out << "{\"compare\": \"different\", \"record\": \"9900\", \"counts\": " << jsonString(esc::toUtf8(r))
          << ", \"input\": " << jsonString(esc::toUtf8(said)) << ", \"written\": " << jsonString(esc::toUtf8(wrote))
          << "}\n";
    }
  }
  return t;
}

}  // namespace

std::string_view replayFunction(std::string_view record, std::size_t fields, int periodStart) {
  if (record.size() != 4) return {};
  const auto& map = targets();
  const auto it = map.find(codeKey(record));
  if (it == map.end() || !it->second.plain) return {};
  return choose(it->second, fields, periodStart)->name;
}

bool isKnownDatedForm(std::string_view name) {
  for (const DatedForm& d : kDatedForms)
    if (d.function == name) return true;
  return false;
}

int replay(const ReplayOptions& options, std::ostream& out, std::ostream& err) {
  const auto started = std::chrono::steady_clock::now();
  const fs::path file = pathOf(options.file);
  std::error_code ec;
  if (fs::is_directory(file, ec)) {
    err << "escrivania-run: não foi possível ler " << options.file << ": é uma pasta\n";
    return 2;
  }
  File in(file);
  if (!in.f) {
    err << "escrivania-run: não foi possível ler " << options.file << ": " << std::strerror(errno) << "\n";
    return 2;
  }
  const std::uintmax_t size = fs::file_size(file, ec);

  fs::path folder;
  if (options.output) {
    folder = pathOf(*options.output);
    fs::create_directories(folder, ec);  // a folder that cannot be made is the library's to refuse
  } else {
    std::string problem;
    const auto fresh = freshFolder(problem);
    if (!fresh) {
      err << "escrivania-run: não foi possível criar a pasta de saída: " << problem << "\n";
      return 2;
    }
    folder = *fresh;
  }
  const std::string folderUtf8 = options.output ? *options.output : utf8Of(folder);

  Tally tally;
  Planner planner;
  ErrorTail reasons(folder / "EFD_ICMS_IPI_erros.txt");
  auto reportCall = [&](std::uint64_t line, std::string_view record, std::string_view function,
                        const std::optional<std::int32_t>& result, const std::optional<std::string>& failure,
                        std::string_view text) {
    out << "{\"line\": ";
    if (line) {
      out << line << ", \"record\": " << jsonString(record) << ", ";
    } else {
      out << "null, ";
    }
    out << "\"function\": " << jsonString(function) << ", \"result\": ";
    if (result) {
      out << *result;
    } else {
      out << "null, \"failure\": " << jsonString(*failure);
    }
    if (line) out << ", \"text\": " << jsonString(text);
    out << ", \"reasons\": " << jsonStrings(reasons.read()) << "}\n";
  };

  auto finish = [&](std::optional<std::int32_t> finaliza, const CompareTally* compared, int status) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char secondsText[32];
    std::snprintf(secondsText, sizeof secondsText, "%.3f", seconds);
    out << "{\"summary\": \"replay\", \"file\": " << jsonString(options.file) << ", \"lines\": " << tally.lines
        << ", \"calls\": " << tally.calls << ", \"accepted\": " << tally.accepted << ", \"refused\": " << tally.refused
        << ", \"other\": " << tally.other << ", \"skipped\": " << tally.skipped << ", \"finaliza_sped\": ";
    if (finaliza) {
      out << *finaliza;
    } else {
      out << "null";
    }
    out << ", \"encoding\": \"" << (planner.encoding() == Encoding::Utf8 ? "UTF-8" : "Windows-1252")
        << "\", \"output\": " << jsonString(folderUtf8) << ", \"seconds\": " << secondsText;
    if (compared) {
      out << ", \"compare\": {\"written\": " << jsonString(compared->written);
      if (compared->done) {
        out << ", \"identical\": "
            << (compared->different + compared->notWritten + compared->extra == 0 ? "true" : "false")
            << ", \"different\": " << compared->different << ", \"not_written\": " << compared->notWritten
            << ", \"extra\": " << compared->extra << ", \"input_counts_wrong\": " << compared->inputCounts;
      }
      out << "}";
    }
    out << "}\n" << std::flush;
    return status;
  };

  // As the console, only -1 (or a raised failure) stops the file before it starts; another
  // answer is reported and the replay goes on.
  std::int32_t opening = 0;
  {
    const esc::OwnedText output(folderUtf8), input(options.input);
    const auto failure = app::runGuarded([&] { opening = Inicia_SPED(output.get(), input.get()); });
    if (failure || opening != 0)
      reportCall(0, {}, "Inicia_SPED", failure ? std::nullopt : std::optional(opening), failure, {});
    if (failure || opening == -1) return finish(std::nullopt, nullptr, 1);
  }

  LineReader lines(in.f);
  LinePlan plan;
  TextBlock texts;
  std::array<esc::Text, ESC_MAX_ARGS + 1> args{};
  Progress progress(options.progress, size, err);
  std::string_view raw;
  bool cut = false;
  while (lines.next(raw, cut)) {
    const std::uint64_t number = ++tally.lines;
    planner.plan(raw, cut, number == 1, plan);
    progress.update(number, lines.consumed());
    if (!plan.skip.empty()) {
      ++tally.skipped;
      out << "{\"line\": " << number
          << ", \"record\": " << (plan.code.empty() ? "null" : jsonString(planner.display(plan.code)))
          << ", \"skipped\": " << jsonString(plan.skip)
          << ", \"text\": " << jsonString(cutForReport(planner.display(raw))) << "}\n";
      if (plan.code == "9999") break;
      continue;
    }
    if (plan.later9900) continue;
    const auto values = planner.values();
    // The function reads its argc texts: the values, then null for the fields a line lacks.
    if (!plan.closing) {
      texts.build(values, args.data());
      std::fill(args.begin() + static_cast<std::ptrdiff_t>(values.size()),
                args.begin() + static_cast<std::ptrdiff_t>(plan.call->argc), nullptr);
    }
    std::int32_t result = 0;
    const auto failure = guardedCall(*plan.call, args.data(), result);
    ++tally.calls;
    if (!failure && result == 0) {
      ++tally.accepted;
    } else {
      ++(failure || result != -1 ? tally.other : tally.refused);
      reportCall(number, plan.code, plan.call->name, failure ? std::nullopt : std::optional(result), failure,
                 cutForReport(planner.display(raw)));
    }
    if (plan.code == "9999") break;  // a signature may follow
  }
  const int readError = lines.error();

  std::int32_t finaliza = 0;
  {
    const auto failure = app::runGuarded([&] { finaliza = Finaliza_SPED(); });
    if (failure || finaliza != 0) {
      reportCall(0, {}, "Finaliza_SPED", failure ? std::nullopt : std::optional(finaliza), failure, {});
      if (failure) finaliza = -1;
    }
  }
  if (readError) {
    err << "escrivania-run: erro ao ler " << options.file << ": " << std::strerror(readError) << "\n";
    return finish(finaliza, nullptr, 2);
  }
  std::optional<CompareTally> compared;
  if (options.compare) compared = compareWritten(file, folder, out);
  const bool clean = opening == 0 && tally.refused == 0 && tally.other == 0 && tally.skipped == 0 && finaliza == 0;
  return finish(finaliza, compared ? &*compared : nullptr, clean ? 0 : 1);
}

}  // namespace headless

/*
 * Reads the four pipe-separated reference tables from a folder and serves them process-wide.
 * parseTable checks one file's text line by line (header, field count, code digits, dates, and an
 * end mark that counts the code lines) and turns it into a CodeTable of entries sorted by code and
 * start date, which contains and listed search by binary search. readReferenceTables loads all
 * four tables or none. currentTables looks for them once, lazily, beside the module or in a set
 * folder, unless installTables has set them first.
 */
#include "reference_tables.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <fstream>
#include <mutex>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "basics.h"

namespace escrivania {
namespace {

namespace fs = std::filesystem;

// No real table comes near this; a larger file is refused rather than read into memory.
constexpr std::uintmax_t kMaxFileSize = 32u << 20;

// One table file's layout: its name, the exact header line, the digits of each code and the fields
// of each line. kForms is indexed by the TableKind value, so its rows follow that enum's order.
struct Form {
  const char* file;
  const char* header;
  std::size_t codeDigits;
  std::size_t fields;
};

// clang-format off
constexpr Form kForms[] = {
    {"CFOP.res",      "CODIGO|INICIO|FIM|TITULO|DESCRICAO", 4, 5},
    {"NCM.res",       "CODIGO|INICIO|FIM|DESCRICAO",        8, 4},
    {"MUNICIPIO.res", "CODIGO|INICIO|FIM|DESCRICAO",        7, 4},
    {"PAIS.res",      "CODIGO|INICIO|FIM|DESCRICAO",        5, 4},
};
// clang-format on

const Form& formOf(TableKind kind) { return kForms[static_cast<int>(kind)]; }

// The last line of a file, with the number of its code lines: a file cut short at a line's end
// would otherwise read as a smaller table.
constexpr std::string_view kEndMark = "#FIM|";

// Whether the bytes are UTF-8 without control characters.
bool printableUtf8(std::string_view s) {
  // Checks one whole character per step, the lead byte telling how many continuation bytes follow:
  // "é" is C3 A9, so C3 gives extra 1, A9 masked with C0 gives 80, and i moves on by 2. Leads C0,
  // C1 and above F4, and stray continuation bytes, reach the final else.
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t extra = 0;
    if (b < 0x80) {
      if (b < 0x20 || b == 0x7F) return false;
    } else if (b >= 0xC2 && b <= 0xDF) {
      extra = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3;
    } else {
      return false;
    }
    // Refuses a character cut off by the end: with size 5, i 4 and extra 1, only 1 byte remains, 1
    // <= 1, so false.
    if (s.size() - i <= extra) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

// The most fields a line of any table has.
constexpr std::size_t kMaxFields = 5;

static_assert(std::all_of(std::begin(kForms), std::end(kForms), [](const Form& f) { return f.fields <= kMaxFields; }));

// The `|`-separated fields of a line, when it has exactly `wanted` of them; else nothing, and
// `found` says how many it has.
std::optional<std::array<std::string_view, kMaxFields>> split(std::string_view line, std::size_t wanted,
                                                              std::size_t& found) {
  std::array<std::string_view, kMaxFields> parts{};
  std::size_t start = 0;
  // Takes the first wanted - 1 fields up to each bar, and the rest of the line is the last field.
  // With wanted 4, "a|b|c" finds no third bar at i 2, so found is 3.
  for (std::size_t i = 0; i + 1 < wanted; ++i) {
    const std::size_t bar = line.find('|', start);
    if (bar == std::string_view::npos) {
      found = i + 1;
      return std::nullopt;
    }
    parts[i] = line.substr(start, bar - start);
    start = bar + 1;
  }
  parts[wanted - 1] = line.substr(start);
  // Bars left in the last field mean extra fields: wanted 4 and "1|2|3|4|5" leave "4|5", so found
  // is 5. wanted must be at least 1.
  if (parts[wanted - 1].find('|') != std::string_view::npos) {
    found = wanted + static_cast<std::size_t>(std::count(parts[wanted - 1].begin(), parts[wanted - 1].end(), '|'));
    return std::nullopt;
  }
  return parts;
}

std::string quoted(std::string_view s) {
  constexpr std::size_t kShown = 40;
  std::string out = "\"";
  out.append(s.substr(0, kShown));
  if (s.size() > kShown) out += "...";
  return out + "\"";
}

// Gives the path as UTF-8 bytes for the messages, whatever the platform's native path encoding.
std::string displayPath(const fs::path& p) {
  const std::u8string u8 = p.u8string();
  return std::string(u8.begin(), u8.end());
}

// Process-wide loading state. tables is read without the lock. The mutex serialises the writers
// and guards overrideFolder and fallbackFolder. period holds the start in its high 32 bits and the
// end in its low 32, so one atomic load yields a matching pair.
struct State {
  std::mutex mutex;  // serialises loads and the one look into the module's folder
  std::atomic<std::shared_ptr<const ReferenceTables>> tables;
  std::atomic<bool> fallbackTried{false};
  std::atomic<std::uint64_t> period{(std::uint64_t{kNoStart} << 32) | kOpenEnd};
  bool overrideFolder = false;
  fs::path fallbackFolder;
};

// A function-local static: built on first use, and initialised once even when first called from
// several threads.
State& state() {
  static State s;
  return s;
}

}  // namespace

std::optional<std::uint32_t> parseDate(std::string_view ddmmaaaa) { return dateOf(ddmmaaaa); }

// Entries are sorted by code, then by start date. lower_bound finds the code's first entry, and
// the loop tries each of its validity spans, accepting only a usable one whose dates meet the
// period.
bool CodeTable::contains(std::uint32_t code, Period period) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), code,
                             [](const Entry& e, std::uint32_t c) { return e.code < c; });
  for (; it != entries_.end() && it->code == code; ++it) {
    if (it->usable && meets(it->from, it->to, period)) return true;
  }
  return false;
}

// Whether the code appears at all, whatever its dates or usable flag.
bool CodeTable::listed(std::uint32_t code) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), code,
                             [](const Entry& e, std::uint32_t c) { return e.code < c; });
  return it != entries_.end() && it->code == code;
}

const char* fileName(TableKind kind) { return formOf(kind).file; }

// Stops at the first fault with reason "linha N: ...". table is replaced only when the whole text
// passes, so a failed parse leaves it as it was.
bool parseTable(TableKind kind, std::string_view text, CodeTable& table, std::string& reason) {
  const Form& form = formOf(kind);
  // A leading UTF-8 byte order mark is skipped so the header still compares equal.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);

  struct Row {
    CodeTable::Entry entry;
    std::size_t line;
  };
  std::vector<Row> rows;
  bool headerSeen = false;
  std::size_t lineNo = 0;
  std::size_t endLine = 0;  // of the end mark
  std::size_t declared = 0;
  auto fail = [&](const std::string& why) {
    reason = "linha " + std::to_string(lineNo) + ": " + why;
    return false;
  };

  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Blank lines, CRLF ones included once the \r is cut, are skipped anywhere, even after the end
    // mark; any other line after it is refused.
    if (line.empty()) continue;
    if (endLine != 0) return fail("texto depois da linha final (\"#FIM|\", linha " + std::to_string(endLine) + ")");
    if (line.starts_with(kEndMark)) {
      const std::string_view count = line.substr(kEndMark.size());
      // The count must be digits, nine at most: "#FIM|1234" declares 1234 code lines.
      if (!allDigits(count) || count.size() > 9)
        return fail("a linha final deve ser \"#FIM|\" seguido do número de códigos, encontrado " + quoted(line));
      endLine = lineNo;
      declared = toNumber(count);
      continue;
    }
    // Other lines starting with # are comments, skipped before and after the header.
    if (line.front() == '#') continue;

    if (!headerSeen) {
      if (line != form.header) {
        return fail(std::string("esperado o cabeçalho de colunas \"") + form.header + "\", encontrado " + quoted(line));
      }
      headerSeen = true;
      continue;
    }

    std::size_t found = 0;
    const auto fields = split(line, form.fields, found);
    if (!fields) {
      return fail("esperados " + std::to_string(form.fields) + " campos separados por \"|\", encontrados " +
                  std::to_string(found));
    }
    const std::array<std::string_view, kMaxFields>& f = *fields;
    const std::string_view code = f[0];
    if (code.size() != form.codeDigits || !allDigits(code)) {
      return fail("o código " + quoted(code) + " não tem " + std::to_string(form.codeDigits) + " algarismos");
    }
    if (kind == TableKind::Cfop && std::string_view("123567").find(code[0]) == std::string_view::npos) {
      return fail("o CFOP " + quoted(code) + " não começa por 1, 2, 3, 5, 6 ou 7");
    }
    // Without dates an entry spans kNoStart to kOpenEnd and is usable.
    CodeTable::Entry entry{toNumber(code), kNoStart, kOpenEnd, true};
    if (!f[1].empty()) {
      const auto from = parseDate(f[1]);
      if (!from) return fail("data de início " + quoted(f[1]) + " inválida (use ddmmaaaa)");
      entry.from = *from;
    }
    if (!f[2].empty()) {
      const auto to = parseDate(f[2]);
      if (!to) return fail("data de fim " + quoted(f[2]) + " inválida (use ddmmaaaa)");
      entry.to = *to;
    }
    if (entry.from > entry.to) return fail("a data de início é posterior à data de fim");
    if (kind == TableKind::Cfop) {
      if (f[3] != "S" && f[3] != "N") return fail("a coluna TITULO deve ser S ou N, encontrado " + quoted(f[3]));
      // A row marked S stays listed, but contains never accepts it.
      entry.usable = f[3] == "N";
    }
    const std::string_view description = f[form.fields - 1];
    if (description.empty()) return fail("descrição vazia");
    if (!printableUtf8(description)) return fail("a descrição não é texto UTF-8 sem caracteres de controle");
    rows.push_back({entry, lineNo});
  }

  if (!headerSeen) {
    lineNo = 0;
    reason = std::string("cabeçalho de colunas \"") + form.header + "\" ausente";
    return false;
  }
  if (rows.empty()) {
    reason = "nenhum código na tabela";
    return false;
  }
  // Our files come sorted; a file in another order is sorted here.
  const auto before = [](const Row& a, const Row& b) {
    return a.entry.code != b.entry.code ? a.entry.code < b.entry.code : a.entry.from < b.entry.from;
  };
  // stable_sort keeps file order among rows with equal code and start, so the overlap check below
  // still names their lines.
  if (!std::is_sorted(rows.begin(), rows.end(), before)) std::stable_sort(rows.begin(), rows.end(), before);
  std::vector<CodeTable::Entry> entries;
  entries.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // After sorting, a code's spans lie next to each other by start, and each must start after the
    // previous one ends, comparing the numbers parseDate gives. Only neighbouring rows are
    // compared.
    if (i > 0 && rows[i].entry.code == rows[i - 1].entry.code && rows[i].entry.from <= rows[i - 1].entry.to) {
      reason = "linha " + std::to_string(std::max(rows[i].line, rows[i - 1].line)) + ": o código repete o da linha " +
               std::to_string(std::min(rows[i].line, rows[i - 1].line)) + " com vigência sobreposta";
      return false;
    }
    entries.push_back(rows[i].entry);
  }
  // The end mark is checked after the rows so the message can say how many were read.
  if (endLine == 0) {
    reason = "falta a linha final \"#FIM|\" com o número de códigos: o arquivo pode ter sido cortado (códigos lidos: " +
             std::to_string(rows.size()) + ")";
    return false;
  }
  if (declared != rows.size()) {
    reason = "linha " + std::to_string(endLine) + ": a linha final declara " + std::to_string(declared) +
             " códigos, mas o arquivo tem " + std::to_string(rows.size()) +
             ": o arquivo está incompleto ou foi alterado";
    return false;
  }
  table = CodeTable(std::move(entries));
  return true;
}

// Reads the four tables in a fixed order into one new object. The first missing, oversized,
// unreadable or malformed file makes it return null with a reason naming that file and folder, so
// nothing partial is returned.
std::shared_ptr<const ReferenceTables> readReferenceTables(const fs::path& folder, std::string& reason) {
  if (folder.empty()) {
    reason = "pasta dos arquivos de referência não informada";
    return nullptr;
  }
  auto tables = std::make_shared<ReferenceTables>();
  const std::pair<TableKind, CodeTable*> parts[] = {{TableKind::Cfop, &tables->cfop},
                                                    {TableKind::Ncm, &tables->ncm},
                                                    {TableKind::Municipio, &tables->municipio},
                                                    {TableKind::Pais, &tables->pais}};
  for (const auto& [kind, table] : parts) {
    const fs::path file = folder / fileName(kind);
    const std::string where = std::string("arquivo de referência ") + fileName(kind);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
      reason = where + " não encontrado em " + displayPath(folder);
      return nullptr;
    }
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec || size > kMaxFileSize) {
      reason = where + (ec ? " ilegível" : " grande demais") + " em " + displayPath(folder);
      return nullptr;
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    std::ifstream in(file, std::ios::binary);
    if (!in || !in.read(text.data(), static_cast<std::streamsize>(text.size()))) {
      reason = where + " ilegível em " + displayPath(folder);
      return nullptr;
    }
    std::string why;
    if (!parseTable(kind, text, *table, why)) {
      reason = where + " malformado em " + displayPath(folder) + ", " + why;
      return nullptr;
    }
  }
  return tables;
}

std::shared_ptr<const ReferenceTables> currentTables() {
  State& s = state();
  auto tables = s.tables.load(std::memory_order_acquire);
  // Fast path without the lock: the tables are loaded, or the search is already done, and then
  // null stays null until installTables.
  if (tables || s.fallbackTried.load(std::memory_order_acquire)) return tables;

  std::lock_guard lock(s.mutex);
  // Another thread may have finished the search while this one waited for the lock.
  if (!s.fallbackTried.load(std::memory_order_relaxed)) {
    // Beside the library, as in the programs' folder, or where an installation puts them.
    std::vector<fs::path> folders;
    if (s.overrideFolder) {
      folders.push_back(s.fallbackFolder);
    } else if (const fs::path module = moduleFolder(); !module.empty()) {
      folders.push_back(module);
#ifdef ESC_DATA_FROM_LIBRARY
      folders.push_back((module / ESC_DATA_FROM_LIBRARY).lexically_normal());
#endif
    }
    std::string ignored;
    for (const fs::path& folder : folders) {
      // Stops at the first folder that loads; the reasons of the folders that failed are dropped.
      if (s.tables.load(std::memory_order_relaxed) || folder.empty()) break;
      if (auto found = readReferenceTables(folder, ignored))
        s.tables.store(std::move(found), std::memory_order_release);
    }
    // Stored with release after the tables, so a reader that sees true also sees them.
    s.fallbackTried.store(true, std::memory_order_release);
  }
  return s.tables.load(std::memory_order_acquire);
}

// Sets the tables, null included, and marks the search done, so currentTables never searches after
// it.
void installTables(std::shared_ptr<const ReferenceTables> tables) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.tables.store(std::move(tables), std::memory_order_release);
  s.fallbackTried.store(true, std::memory_order_release);
}

Period currentPeriod() {
  const std::uint64_t packed = state().period.load(std::memory_order_acquire);
  return {static_cast<std::uint32_t>(packed >> 32), static_cast<std::uint32_t>(packed)};
}

void storePeriod(Period period) {
  state().period.store((std::uint64_t{period.from} << 32) | period.to, std::memory_order_release);
}

// The folder of the binary that holds this function; when that binary is a library, this is the
// library's own folder and not the program's.
fs::path moduleFolder() {
#ifdef _WIN32
  HMODULE module = nullptr;
  // Looks up the module by this function's address without raising its reference count.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&moduleFolder), &module)) {
    return {};
  }
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(module, name.data(), static_cast<DWORD>(name.size()));
    if (n == 0) return {};
    // n equal to the buffer size means the name was cut, so the buffer doubles until it fits, up
    // to 32768 wide characters.
    if (n < name.size()) {
      name.resize(n);
      break;
    }
    if (name.size() >= 32768) return {};
    name.resize(name.size() * 2);
  }
  return fs::path(name).parent_path();
#else
  Dl_info info{};
  std::error_code ec;
  // dladdr names the shared object holding this function. That name may be relative, so it is made
  // absolute.
  if (dladdr(reinterpret_cast<void*>(&moduleFolder), &info) == 0 || info.dli_fname == nullptr) return {};
  const fs::path file = fs::absolute(fs::path(info.dli_fname), ec);
  return ec ? fs::path() : file.parent_path();
#endif
}

// Empties the tables, reopens the one-time search pointed at folder only, and restores the open
// period.
void resetReferenceStateForTesting(const fs::path& folder) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.tables.store(nullptr);
  s.fallbackTried.store(false);
  s.overrideFolder = true;
  s.fallbackFolder = folder;
  s.period.store((std::uint64_t{kNoStart} << 32) | kOpenEnd);
}

}  // namespace escrivania

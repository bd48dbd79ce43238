// The error file and the words of its lines: where a reason points (the record, its line or "not
// written", the field and the value as passed) and the file those lines go to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "layout.h"
#include "os_file.h"
#include "writer.h"

namespace escrivania {

// UTF-8 (our source) to the Windows-1252 of the files we write.
std::string cp(std::string_view utf8);

// n with leading zeros up to two or three digits.
std::string twoDigits(std::size_t n);
std::string threeDigits(std::size_t n);

// A folder named by the caller in Windows-1252, as the file system knows it.
std::filesystem::path pathOf(std::string_view cp1252);
// Whether two folders so named are the same.
bool sameDirectory(const std::string& a, const std::string& b);

// Where an error line of the current call points: the record and its line, or "not written".
struct Where {
  const layout::RecordFunction* function;
  std::uint64_t line;
  bool rejected;
};

// "Registro C170" for RegistroC170 ("Registro C100_ANTES_ABR2012" for a dated form).
std::string label(const layout::RecordFunction& function);
// "Registro C170, linha 8" or "Registro C170 (não gravado, após a linha 6)".
std::string prefix(const Where& where);
// The head of a line about field i (0: the first after REG): "<prefix>, campo 10 CST_ICMS, valor
// "715": ", the value as passed.
std::string fieldHead(const Where& where, std::size_t i, const layout::Field& field, std::string_view raw);

// The error file of one output directory. While a file is written its room is kept from the
// file's start: created under a temporary name with room on the disk set aside, it takes its own
// name at its first entry, so that a reason can still be told when the disk fills up later (and,
// under its temporary name, when the folder was made read-only), and it is removed at the file's
// end when it stayed empty. Outside a file it is opened by path at its first entry.
class ErrorFile {
 public:
  // Enough for some hundred reasons.
  static constexpr std::size_t kReservedBytes = 64 * 1024;

  const std::string& directory() const { return directory_; }
  void bind(const std::string& directory) {
    endFile();
    byPath_.close();
    directory_ = directory;
  }
  // A file starts in the folder: the error file of the one before goes, and the room of this one
  // is kept.
  void startFile(const OutputFolder& folder) {
    endFile();
    byPath_.close();
    folder.remove(kErrorFileName);
    SystemError ignored;
    if (!reserved_.create(folder, kErrorReserveName, ignored, true)) return;  // told by path, if at all
    reserved_.reserve(kReservedBytes);
    folder_ = &folder;
    used_ = false;
  }
  // The file ends: its room goes when nothing was written in it.
  void endFile() {
    flush();
    if (!reserved_.isOpen()) return;
    reserved_.close();
    if (!used_) folder_->remove(kErrorReserveName);
    folder_ = nullptr;
  }
  void add(std::string_view entry) {
    if (directory_.empty()) return;
    pending_ += entry;
    pending_ += "\r\n";
  }
  // Writes the entries added since the last flush.
  void flush() {
    if (pending_.empty()) return;
    SystemError ignored;
    if (reserved_.isOpen()) {
      if (!used_) folder_->rename(kErrorReserveName, kErrorFileName, ignored);  // else kept as it is
      used_ = true;
      if (reserved_.removed()) {
        // Its folder is gone; one made again under the same name hears the reason.
        reserved_.close();
      } else if (reserved_.write(pending_.data(), pending_.size(), ignored)) {
        pending_.clear();
        return;
      }
    }
    if (!byPath_.isOpen()) byPath_.append(pathOf(directory_) / kErrorFileName, ignored);
    if (byPath_.isOpen()) byPath_.write(pending_.data(), pending_.size(), ignored);
    pending_.clear();
  }

 private:
  std::string directory_;
  std::string pending_;
  const OutputFolder* folder_ = nullptr;  // the folder of the file whose room is kept
  OsFile reserved_;
  bool used_ = false;
  OsFile byPath_;
};

}  // namespace escrivania

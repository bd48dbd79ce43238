// The output folder and its files through the system's own calls, so that a finished file can be
// flushed to the disk and named there for good, and a failure keeps the system's reason.
// On Linux the folder is held open while a file is written: its files are created, named and
// removed relative to it. On Windows the folder is its path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#ifdef _WIN32
using OsHandle = void*;
#else
using OsHandle = int;
#endif

namespace escrivania {

// The system's code of a failed operation (errno, or GetLastError on Windows); 0 for none.
using SystemError = int;

// The reason of a system's error in Portuguese (UTF-8), with its code: "disco cheio (ENOSPC, código 28)".
std::string describeSystemError(SystemError error);

// Operations a test can make fail, as a full disk or a folder made read-only would.
enum class FolderOperation { Create, Write, SyncFile, Rename, SyncFolder, Remove };
// Called before each operation with the file's name; a nonzero answer fails the operation with that
// code. Null (no faults) unless a test installs one. Also sees every operation, in order.
using FaultHook = SystemError (*)(FolderOperation operation, std::string_view name);
void setFaultHookForTesting(FaultHook hook);

class OutputFolder {
 public:
  OutputFolder() = default;
  ~OutputFolder() { close(); }
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  bool open(const std::filesystem::path& path, SystemError& error);
  void close();
  bool isOpen() const { return open_; }
  const std::filesystem::path& path() const { return path_; }

  // Gives the file `from` the name `to`, replacing a file of that name, and returns only when the
  // new name is on the disk. `renamed`: whether the name was given, even when not confirmed.
  bool renameDurably(std::string_view from, std::string_view to, SystemError& error, bool& renamed) const;
  bool rename(std::string_view from, std::string_view to, SystemError& error) const;
  bool remove(std::string_view name) const;
  bool exists(std::string_view name) const;

 private:
  friend class OsFile;
  std::filesystem::path path_;
  bool open_ = false;
#ifndef _WIN32
  int fd_ = -1;
#endif
};

// A file of the output folder opened for writing, without a buffer of its own.
class OsFile {
 public:
  OsFile() = default;
  ~OsFile() { close(); }
  OsFile(const OsFile&) = delete;
  OsFile& operator=(const OsFile&) = delete;

  // Creates the file, or empties it. `renamable`: the file may be renamed while it is open, which on
  // Windows also lets it be deleted under an open handle, so only files that need it ask.
  bool create(const OutputFolder& folder, std::string_view name, SystemError& error, bool renamable = false);
  // Opens the file by path for appending, creating it when missing.
  bool append(const std::filesystem::path& path, SystemError& error);
  bool isOpen() const;
  // Writes all n bytes; false with the system's reason when it could not.
  bool write(const char* data, std::size_t n, SystemError& error);
  // Returns when the file's bytes are on the disk.
  bool sync(SystemError& error);
  // Starts writing n bytes from `offset` to the disk without waiting, so that a later sync has less
  // left to wait for (Linux; elsewhere nothing).
  void startWriteBack(std::uint64_t offset, std::size_t n);
  // Keeps `bytes` of room on the disk for later writes, the file's size unchanged (best effort).
  void reserve(std::size_t bytes);
  // Whether the file's name is gone from the disk (it, or its folder, was removed).
  bool removed() const;
  bool close(SystemError& error);
  void close() {
    SystemError ignored;
    close(ignored);
  }

 private:
  bool failsOnPurpose(FolderOperation operation, SystemError& error) const;
#ifdef _WIN32
  OsHandle handle_ = reinterpret_cast<OsHandle>(static_cast<std::intptr_t>(-1));
#else
  OsHandle handle_ = -1;
#endif
  std::string name_;
};

}  // namespace escrivania

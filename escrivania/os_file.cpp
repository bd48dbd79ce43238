/*
 * Wraps the platform's file calls for an output folder and the files written into it, and every
 * failing call returns false with the system's code left in a SystemError. On POSIX,
 * OutputFolder::open holds a directory descriptor, and OsFile::create, rename, remove and exists
 * resolve names relative to it, so the folder must be opened first and stay open while they run;
 * on Windows they join the folder's path with the name. Before the operations of FolderOperation,
 * a hook installed by a test is asked, and a nonzero answer fails the operation with that code
 * before any system call. describeSystemError turns a code into a Portuguese reason.
 */
#include "os_file.h"

#include <atomic>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace escrivania {
namespace {

namespace fs = std::filesystem;

// Atomic, so a hook installed or cleared on one thread is read without a data race by threads
// running operations; the release store in setFaultHookForTesting pairs with the acquire load in
// injected.
std::atomic<FaultHook> faultHook{nullptr};

// The hook's code for this operation and name, or 0 when no hook is installed, which lets the
// operation go ahead.
SystemError injected(FolderOperation operation, std::string_view name) {
  const FaultHook hook = faultHook.load(std::memory_order_acquire);
  return hook ? hook(operation, name) : 0;
}

#ifdef _WIN32
// The same -1 handle value that the header spells as the default of handle_, so a
// default-constructed OsFile and a failed CreateFileW both read as not open.
const OsHandle kNoHandle = INVALID_HANDLE_VALUE;
std::wstring wide(const fs::path& p) { return p.wstring(); }
#else
// What open and openat return on failure, so storing their result straight into handle_ leaves
// isOpen false when they fail.
constexpr OsHandle kNoHandle = -1;
#endif

}  // namespace

void setFaultHookForTesting(FaultHook hook) { faultHook.store(hook, std::memory_order_release); }

// Scans the platform's table for the code; a known code gives its reason plus the number (and, on
// POSIX, its symbolic name), any other gives a generic text with the number.
std::string describeSystemError(SystemError error) {
  struct Known {
    SystemError code;
    const char* name;
    const char* reason;
  };
  // clang-format off
#ifdef _WIN32
  static constexpr Known kKnown[] = {
      {ERROR_DISK_FULL,         nullptr, "disco cheio"},
      {ERROR_HANDLE_DISK_FULL,  nullptr, "disco cheio"},
      {ERROR_PATH_NOT_FOUND,    nullptr, "pasta inexistente"},
      {ERROR_FILE_NOT_FOUND,    nullptr, "arquivo ou pasta inexistente"},
      {ERROR_ACCESS_DENIED,     nullptr, "sem permissão"},
      {ERROR_WRITE_PROTECT,     nullptr, "sem permissão (disco protegido contra gravação)"},
      {ERROR_SHARING_VIOLATION, nullptr, "arquivo em uso por outro programa"},
  };
#else
  static constexpr Known kKnown[] = {
      {ENOSPC,  "ENOSPC",  "disco cheio"},
      {EDQUOT,  "EDQUOT",  "disco cheio (cota esgotada)"},
      {EFBIG,   "EFBIG",   "arquivo grande demais para o disco"},
      {ENOENT,  "ENOENT",  "pasta inexistente"},
      {ENOTDIR, "ENOTDIR", "pasta inexistente"},
      {EACCES,  "EACCES",  "sem permissão"},
      {EPERM,   "EPERM",   "sem permissão"},
      {EROFS,   "EROFS",   "sem permissão (disco somente para leitura)"},
      {EIO,     "EIO",     "erro de leitura ou gravação do disco"},
      {ESTALE,  "ESTALE",  "pasta de rede não mais acessível"},
  };
#endif
  // clang-format on
  const std::string code = std::to_string(error);
  // The first entry whose code matches wins.
  for (const Known& k : kKnown) {
    if (k.code != error) continue;
#ifdef _WIN32
    // The Windows table leaves every name null, so only the reason and the number are used here.
    return std::string(k.reason) + " (código " + code + " do Windows)";
#else
    return std::string(k.reason) + " (" + k.name + ", código " + code + ")";
#endif
  }
#ifdef _WIN32
  return "erro do sistema (código " + code + " do Windows)";
#else
  return "erro do sistema (código " + code + ")";
#endif
}

// ---------------------------------------------------------------------------------------------

bool OutputFolder::open(const fs::path& path, SystemError& error) {
  // Any descriptor of a previous folder is released first; path_ is set even when the open then
  // fails.
  close();
  path_ = path;
#ifdef _WIN32
  // Windows keeps no handle: the folder is only checked to exist and be a directory. A path naming
  // a file reports ERROR_PATH_NOT_FOUND, a missing one whatever GetLastError gives.
  const DWORD attributes = GetFileAttributesW(wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    error = attributes == INVALID_FILE_ATTRIBUTES ? static_cast<SystemError>(GetLastError()) : ERROR_PATH_NOT_FOUND;
    return false;
  }
#else
  // O_DIRECTORY makes a path that is not a directory fail with ENOTDIR; the descriptor is the base
  // of every later *at call.
  fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    error = errno;
    return false;
  }
#endif
  open_ = true;
  return true;
}

void OutputFolder::close() {
#ifndef _WIN32
  // fd_ goes back to -1, so a second close closes nothing.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
#endif
  open_ = false;
}

bool OutputFolder::rename(std::string_view from, std::string_view to, SystemError& error) const {
  // The hook is asked with the target name `to`, not the source.
  if ((error = injected(FolderOperation::Rename, to)) != 0) return false;
#ifdef _WIN32
  if (!MoveFileExW(wide(path_ / from).c_str(), wide(path_ / to).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    error = static_cast<SystemError>(GetLastError());
    return false;
  }
#else
  if (::renameat(fd_, std::string(from).c_str(), fd_, std::string(to).c_str()) != 0) {
    error = errno;
    return false;
  }
#endif
  return true;
}

// On failure `renamed` tells a rename that did not happen from one that happened but whose flush
// failed or was failed by the hook.
bool OutputFolder::renameDurably(std::string_view from, std::string_view to, SystemError& error, bool& renamed) const {
  renamed = false;
#ifdef _WIN32
  // The move returns once the new name is flushed to the disk.
  if ((error = injected(FolderOperation::Rename, to)) != 0) return false;
  if (!MoveFileExW(wide(path_ / from).c_str(), wide(path_ / to).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = static_cast<SystemError>(GetLastError());
    return false;
  }
  renamed = true;
  // The SyncFolder hook is asked after the write-through move only, so tests can fail that step;
  // no separate flush follows.
  return (error = injected(FolderOperation::SyncFolder, to)) == 0;
#else
  // POSIX renames first, then flushes the folder's descriptor, since the new directory entry is
  // only durable once the folder is.
  if (!rename(from, to, error)) return false;
  renamed = true;
  // The new name lives in the folder: it is on the disk once the folder is.
  if ((error = injected(FolderOperation::SyncFolder, to)) != 0) return false;
  if (::fsync(fd_) != 0 && errno != EINVAL) {  // EINVAL: a file system with nothing to flush
    error = errno;
    return false;
  }
  return true;
#endif
}

bool OutputFolder::remove(std::string_view name) const {
  // A nonzero hook answer just returns false; this call reports no code on any failure.
  if (injected(FolderOperation::Remove, name) != 0) return false;
#ifdef _WIN32
  return DeleteFileW(wide(path_ / name).c_str()) != 0;
#else
  return ::unlinkat(fd_, std::string(name).c_str(), 0) == 0;
#endif
}

// No hook is asked. Any failure to stat, a permission error included, reads as the name not
// existing; symbolic links are followed.
bool OutputFolder::exists(std::string_view name) const {
#ifdef _WIN32
  return GetFileAttributesW(wide(path_ / name).c_str()) != INVALID_FILE_ATTRIBUTES;
#else
  struct stat st;
  return ::fstatat(fd_, std::string(name).c_str(), &st, 0) == 0;
#endif
}

// ---------------------------------------------------------------------------------------------

bool OsFile::failsOnPurpose(FolderOperation operation, SystemError& error) const {
  // name_ is the name set by create or append, so the hook sees the file's own name.
  error = injected(operation, name_);
  return error != 0;
}

bool OsFile::isOpen() const { return handle_ != kNoHandle; }

bool OsFile::create(const OutputFolder& folder, std::string_view name, SystemError& error, bool renamable) {
  // Any file held before is closed first; name_ is set before the hook is asked so the hook sees
  // it.
  close();
  name_ = name;
  if (failsOnPurpose(FolderOperation::Create, error)) return false;
#ifdef _WIN32
  // Read and write sharing is always granted; delete sharing, which Windows needs to rename or
  // delete a file under an open handle, only when asked. CREATE_ALWAYS empties an existing file.
  const DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | (renamable ? FILE_SHARE_DELETE : 0);
  handle_ = CreateFileW(wide(folder.path_ / name).c_str(), GENERIC_WRITE, sharing, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle_ == kNoHandle) error = static_cast<SystemError>(GetLastError());
#else
  (void)renamable;
  // Relative to the folder's descriptor, so the folder must be open; O_TRUNC empties an existing
  // file and the mode is reduced by the process umask.
  handle_ = ::openat(folder.fd_, name_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (handle_ < 0) error = errno;
#endif
  return isOpen();
}

bool OsFile::append(const fs::path& path, SystemError& error) {
  close();
  // Only the last path component becomes name_, copied byte for byte from its UTF-8 form.
  const std::u8string u8 = path.filename().u8string();
  name_.assign(u8.begin(), u8.end());
  if (failsOnPurpose(FolderOperation::Create, error)) return false;
#ifdef _WIN32
  // FILE_APPEND_DATA alone makes every write go to the end; OPEN_ALWAYS creates the file when
  // missing.
  handle_ = CreateFileW(wide(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle_ == kNoHandle) error = static_cast<SystemError>(GetLastError());
#else
  handle_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (handle_ < 0) error = errno;
#endif
  return isOpen();
}

bool OsFile::write(const char* data, std::size_t n, SystemError& error) {
  if (failsOnPurpose(FolderOperation::Write, error)) return false;
  // A write may take fewer bytes than asked, so the loop repeats on the rest; n of 0 returns true
  // after the hook without any system call.
  while (n > 0) {
#ifdef _WIN32
    // WriteFile takes a DWORD length, so each call is capped at 1 GiB; a 3 GiB buffer goes out in
    // three calls.
    const DWORD chunk = static_cast<DWORD>(n < (DWORD{1} << 30) ? n : (DWORD{1} << 30));
    DWORD written = 0;
    if (!WriteFile(handle_, data, chunk, &written, nullptr)) {
      error = static_cast<SystemError>(GetLastError());
      return false;
    }
#else
    const ssize_t written = ::write(handle_, data, n);
    if (written < 0) {
      // An interrupted write took nothing and is retried with the same bytes.
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
#endif
    // Zero bytes taken would loop forever, so it is reported as a full disk instead.
    if (written == 0) {  // nothing taken and no reason given
#ifdef _WIN32
      error = ERROR_DISK_FULL;
#else
      error = ENOSPC;
#endif
      return false;
    }
    data += written;
    n -= static_cast<std::size_t>(written);
  }
  return true;
}

bool OsFile::sync(SystemError& error) {
  if (failsOnPurpose(FolderOperation::SyncFile, error)) return false;
#ifdef _WIN32
  if (!FlushFileBuffers(handle_)) {
    error = static_cast<SystemError>(GetLastError());
    return false;
  }
#else
  if (::fsync(handle_) != 0) {
    error = errno;
    return false;
  }
#endif
  return true;
}

// Best effort: the result is ignored and a later sync does the real waiting.
void OsFile::startWriteBack(std::uint64_t offset, std::size_t n) {
#ifdef __linux__
  (void)::sync_file_range(handle_, static_cast<off_t>(offset), static_cast<off_t>(n), SYNC_FILE_RANGE_WRITE);
#else
  (void)offset, (void)n;
#endif
}

// FALLOC_FL_KEEP_SIZE allocates blocks for [0, bytes) without changing the file's size; any
// failure is ignored.
void OsFile::reserve(std::size_t bytes) {
#ifdef __linux__
  (void)::fallocate(handle_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes));
#else
  (void)bytes;
#endif
}

bool OsFile::removed() const {
#ifdef _WIN32
  return false;
#else
  struct stat st;
  // A link count of 0 means every name of the open file is gone; a failed fstat reads as not
  // removed.
  return ::fstat(handle_, &st) == 0 && st.st_nlink == 0;
#endif
}

bool OsFile::close(SystemError& error) {
  // Closing a closed file succeeds and leaves error untouched.
  if (!isOpen()) return true;
  bool ok = true;
#ifdef _WIN32
  if (!CloseHandle(handle_)) {
    error = static_cast<SystemError>(GetLastError());
    ok = false;
  }
#else
  // EINTR from close counts as success: the descriptor is not retried.
  if (::close(handle_) != 0 && errno != EINTR) {
    error = errno;
    ok = false;
  }
#endif
  // The handle is dropped even when closing failed, so a failed close is never repeated.
  handle_ = kNoHandle;
  return ok;
}

}  // namespace escrivania

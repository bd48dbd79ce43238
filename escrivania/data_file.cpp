/*
 * Moves filled buffers to the OS file, either through a background thread that takes one buffer at
 * a time from `pending_`, or on the caller's thread when no thread is running. flush hands the
 * current buffer over and switches to the other one, after waiting until the thread has released
 * it. sync waits until nothing is pending. close syncs, stops the thread, can make the file
 * durable and then closes it. Only the first failure is kept, and writes after it are skipped.
 */
#include "data_file.h"

#include <system_error>

namespace escrivania {

namespace {
#ifdef _WIN32
constexpr bool kWriteInBackground = false;
#else
constexpr bool kWriteInBackground = true;
#endif
}  // namespace

DataFile::DataFile() {
  for (auto& b : buffers_) b = std::make_unique<char[]>(kBufferSize + kSlack);
}

DataFile::~DataFile() {
  try {
    // A destructor may not throw, so any exception from closing is swallowed.
    close();
  } catch (...) {
  }
}

bool DataFile::open(const OutputFolder& folder, std::string_view name, SystemError& error) {
  close();
  failed_ = false;
  error_ = 0;
  used_ = 0;
  written_ = 0;
  if (!file_.create(folder, name, error)) return false;
  if (kWriteInBackground) {
    stopping_ = false;
    try {
      // The thread uses `this`, so close and the destructor join it before the members go.
      thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
      // No thread to be had: the caller writes.
    }
  }
  return true;
}

void DataFile::fail(SystemError error) {
  if (failed()) return;
  error_ = error;
  // error_ is written before the release store, so whoever sees failed() true through the acquire
  // load also sees the error.
  failed_.store(true, std::memory_order_release);
}

void DataFile::writeOut(const char* data, std::size_t n) {
  if (failed()) return;
  SystemError error = 0;
  if (!file_.write(data, n, error)) {
    fail(error);
    return;
  }
  // A finished file is flushed before it takes its name: what is written now is on its way already.
  file_.startWriteBack(written_, n);
  written_ += n;
}

void DataFile::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return pending_ != nullptr || stopping_; });
    if (pending_ == nullptr) return;  // stopping, nothing left
    const char* data = pending_;
    const std::size_t n = pendingSize_;
    // The write runs unlocked, so flush can fill the other buffer in the meantime.
    lock.unlock();
    writeOut(data, n);
    lock.lock();
    pending_ = nullptr;
    changed_.notify_all();
  }
}

void DataFile::flush() {
  if (used_ == 0) return;
  if (!thread_.joinable()) {
    writeOut(buffers_[current_].get(), used_);
    used_ = 0;
    return;
  }
  {
    // The other buffer is free once the thread is done with it.
    std::unique_lock lock(mutex_);
    // The thread may still be writing the other buffer, which becomes current after the switch
    // below. Waiting until pending_ is null keeps that buffer from being refilled while it is
    // written.
    changed_.wait(lock, [this] { return pending_ == nullptr; });
    pending_ = buffers_[current_].get();
    pendingSize_ = used_;
  }
  changed_.notify_all();
  current_ ^= 1;
  used_ = 0;
}

bool DataFile::sync() {
  flush();
  if (thread_.joinable()) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return pending_ == nullptr; });
  }
  return !failed();
}

void DataFile::writeDirectly(const char* data, std::size_t n) {
  sync();
  writeOut(data, n);
}

void DataFile::stopThread() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

bool DataFile::close(bool durable) {
  if (!file_.isOpen()) {
    stopThread();
    return !failed();
  }
  sync();
  stopThread();
  SystemError error = 0;
  if (durable && !failed() && !file_.sync(error)) fail(error);
  if (!file_.close(error)) fail(error);
  used_ = 0;
  return !failed();
}

}  // namespace escrivania

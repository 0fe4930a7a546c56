/*
 * Appends timestamped lines to a log file opened once in append mode; until setup succeeds, every
 * write is dropped. setup and write share one mutex over the file handle, and each line is flushed
 * as soon as it is written.
 */
#include "app/pak_touch_log.h"

#include <string>
#include <system_error>

namespace haulvane::app {

PakTouchLog::~PakTouchLog() {
  if (file_ != nullptr) std::fclose(file_);
}

void PakTouchLog::setup(const std::filesystem::path& file) {
  std::lock_guard lock(mutex_);
  if (set_up_) return;
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return;
  std::FILE* f = std::fopen(file.c_str(), "ab");
  if (f == nullptr) return;
  file_ = f;
  set_up_ = true;
}

bool PakTouchLog::has_sink() const {
  std::lock_guard lock(mutex_);
  return set_up_;
}

void PakTouchLog::write(std::string_view level, std::string_view message) {
  // The line is built before the lock is taken, so the clock call and formatting never hold the
  // mutex.
  std::string line = clock_->now().log_stamp();
  line += ' ';
  line += level;
  line += ' ';
  line += message;
  line += '\n';
  std::lock_guard lock(mutex_);
  if (file_ == nullptr) return;
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fflush(file_);
}

}  // namespace haulvane::app

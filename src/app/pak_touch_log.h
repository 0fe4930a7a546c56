#pragma once
// The diagnostic log of archive reads, channel "haulvane.pak_touch" at INFO.
// Lines are "<YYYY-MM-DD HH:MM:SS,mmm> <LEVEL> <message>", appended as UTF-8 to
// HaulvaneEditorSuiteBETA/pak_vehicle_scan.log under LOCALAPPDATA (else home).
// Without a file sink the messages go nowhere.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>

#include "core/clock.h"

namespace haulvane::app {

class PakTouchLog {
 public:
  explicit PakTouchLog(std::shared_ptr<const Clock> clock) : clock_(std::move(clock)) {}
  ~PakTouchLog();
  PakTouchLog(const PakTouchLog&) = delete;
  PakTouchLog& operator=(const PakTouchLog&) = delete;

  // Attaches the file sink once; later calls do nothing. A folder that cannot be
  // created or a file that cannot be opened is ignored and leaves no sink.
  void setup(const std::filesystem::path& file);
  bool has_sink() const;

  void info(std::string_view message) { write("INFO", message); }
  void warning(std::string_view message) { write("WARNING", message); }

  // The file for a base folder (LOCALAPPDATA, else home).
  static std::filesystem::path file_under(const std::filesystem::path& base) {
    return base / "HaulvaneEditorSuiteBETA" / "pak_vehicle_scan.log";
  }

 private:
  void write(std::string_view level, std::string_view message);

  std::shared_ptr<const Clock> clock_;
  mutable std::mutex mutex_;
  std::FILE* file_ = nullptr;
  bool set_up_ = false;
};

}  // namespace haulvane::app

#pragma once
// Local wall-clock time, injectable so that tests can fix "now".

#include <chrono>
#include <string>

namespace haulvane {

// A broken-down local time without zone, to the microsecond.
struct LocalTime {
  int year = 1970, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  int microsecond = 0;

  std::string date() const;       // YYYY-MM-DD
  std::string stamp() const;      // YYYY-MM-DD_HH-MM-SS (backup names, change logs)
  std::string display() const;    // YYYY-MM-DD HH:MM:SS
  std::string log_stamp() const;  // YYYY-MM-DD HH:MM:SS,mmm
  std::string iso() const;        // YYYY-MM-DDTHH:MM:SS[.ffffff], fraction left out when zero

  // The same wall-clock reading `seconds` later, on the calendar (no zone, so
  // no daylight-saving jumps): 23:59:59 plus one is 00:00:00 of the next day.
  LocalTime plus_seconds(long long seconds) const;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime now() const = 0;
};

// The machine's local time.
class SystemClock final : public Clock {
 public:
  LocalTime now() const override;
  // Converts a point in time to local time (file modification times, for instance).
  static LocalTime to_local(std::chrono::system_clock::time_point t);
};

// Always answers the time it was given.
class FixedClock final : public Clock {
 public:
  explicit FixedClock(LocalTime t) : t_(t) {}
  LocalTime now() const override { return t_; }

 private:
  LocalTime t_;
};

}  // namespace haulvane

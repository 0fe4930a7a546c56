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
  // A point in time (a file's modification time, say) as local time of this clock.
  virtual LocalTime local(std::chrono::system_clock::time_point t) const = 0;
};

// The machine's local time.
class SystemClock final : public Clock {
 public:
  LocalTime now() const override;
  LocalTime local(std::chrono::system_clock::time_point t) const override;
};

// Always answers the time it was given; converts other points in time as a zone
// `utc_offset` ahead of UTC would, so the result never depends on the machine.
class FixedClock final : public Clock {
 public:
  explicit FixedClock(LocalTime t, std::chrono::seconds utc_offset = {})
      : t_(t), utc_offset_(utc_offset) {}
  LocalTime now() const override { return t_; }
  LocalTime local(std::chrono::system_clock::time_point t) const override;

 private:
  LocalTime t_;
  std::chrono::seconds utc_offset_;
};

}  // namespace haulvane

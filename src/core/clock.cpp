/*
 * Formats LocalTime readings as strings, moves them on the calendar by whole seconds, and builds
 * them from system_clock points. SystemClock converts in the machine's zone; FixedClock converts
 * in UTC shifted by a fixed offset. Both conversions share broken_down, which splits a point into
 * whole seconds and microseconds before handing the seconds to the zone-specific splitter.
 */
#include "core/clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace haulvane {

namespace {
// Formats with fewer than seven fields still pass g; snprintf ignores surplus arguments, and 64
// bytes hold every format used here.
std::string format(const char* fmt, int a, int b, int c, int d, int e, int f, int g = 0) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, a, b, c, d, e, f, g);
  return buf;
}

// `t` split into calendar fields by `split` (the machine's zone, or UTC), to the
// microsecond; times before 1970 round their fraction toward the earlier second.
template <class Split>
LocalTime broken_down(std::chrono::system_clock::time_point t, Split split) {
  using namespace std::chrono;
  auto us = duration_cast<microseconds>(t.time_since_epoch()).count();
  std::time_t secs = static_cast<std::time_t>(us / 1000000);
  long frac = static_cast<long>(us % 1000000);
  // Division truncates toward zero: for -1500000 us, secs is -1 and frac is -500000. Moving down
  // one second gives secs -2 and frac 500000, which is 1.5 s before the epoch.
  if (frac < 0) {
    frac += 1000000;
    secs -= 1;
  }
  std::tm tm{};
  split(secs, tm);
  LocalTime lt;
  // std::tm counts years from 1900 and months from 0.
  lt.year = tm.tm_year + 1900;
  lt.month = tm.tm_mon + 1;
  lt.day = tm.tm_mday;
  lt.hour = tm.tm_hour;
  lt.minute = tm.tm_min;
  lt.second = tm.tm_sec;
  lt.microsecond = static_cast<int>(frac);
  return lt;
}

}  // namespace

std::string LocalTime::date() const {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
  return buf;
}

std::string LocalTime::stamp() const {
  return format("%04d-%02d-%02d_%02d-%02d-%02d", year, month, day, hour, minute, second);
}

std::string LocalTime::display() const {
  return format("%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
}

std::string LocalTime::log_stamp() const {
  return format("%04d-%02d-%02d %02d:%02d:%02d,%03d", year, month, day, hour, minute, second,
                microsecond / 1000);
}

std::string LocalTime::iso() const {
  std::string s = format("%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute, second);
  if (microsecond != 0) {
    char buf[16];
    std::snprintf(buf, sizeof buf, ".%06d", microsecond);
    s += buf;
  }
  return s;
}

LocalTime LocalTime::plus_seconds(long long seconds) const {
  using namespace std::chrono;
  sys_days days{year_month_day{std::chrono::year{year},
                               std::chrono::month{static_cast<unsigned>(month)},
                               std::chrono::day{static_cast<unsigned>(day)}}};
  long long total = (days.time_since_epoch().count() * 86400LL) + hour * 3600LL + minute * 60LL +
                    second + seconds;
  // Floor division for negative totals: a total of -1 gives day_count -1 and rest 86399, which is
  // 23:59:59 of the previous day. Plain division would give day 0 and a negative rest.
  long long day_count = total >= 0 ? total / 86400 : -((-total + 86399) / 86400);
  long long rest = total - day_count * 86400;
  year_month_day ymd{sys_days{std::chrono::days{day_count}}};
  // Copying *this carries the microsecond over unchanged.
  LocalTime out = *this;
  out.year = static_cast<int>(ymd.year());
  out.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  out.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  out.hour = static_cast<int>(rest / 3600);
  out.minute = static_cast<int>(rest % 3600 / 60);
  out.second = static_cast<int>(rest % 60);
  return out;
}

LocalTime SystemClock::now() const {
  return local(std::chrono::system_clock::now());
}

LocalTime SystemClock::local(std::chrono::system_clock::time_point t) const {
  return broken_down(t, [](std::time_t secs, std::tm& tm) { localtime_r(&secs, &tm); });
}

LocalTime FixedClock::local(std::chrono::system_clock::time_point t) const {
  return broken_down(t + utc_offset_, [](std::time_t secs, std::tm& tm) { gmtime_r(&secs, &tm); });
}

}  // namespace haulvane

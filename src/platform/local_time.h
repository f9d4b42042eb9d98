// The local wall-clock time, broken into its calendar fields, and its text in
// a strftime pattern ("%Y-%m-%d %H:%M:%S"). Used to stamp backups and exports.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

class LocalTime {
 public:
  // The current local time.
  static LocalTime now();
  // The local time of `seconds` since 1970-01-01 UTC.
  static LocalTime fromSeconds(std::int64_t seconds);

  int year() const { return fields_.tm_year + 1900; }
  int month() const { return fields_.tm_mon + 1; }  // 1 to 12
  int day() const { return fields_.tm_mday; }       // 1 to 31
  int hour() const { return fields_.tm_hour; }      // 0 to 23
  int minute() const { return fields_.tm_min; }
  int second() const { return fields_.tm_sec; }     // 0 to 60 (leap second)
  int dayOfWeek() const { return fields_.tm_wday; }  // 0 is Sunday

  // The time in the strftime pattern `pattern`; empty when the text would
  // exceed 255 bytes.
  std::string format(const char* pattern) const;

 private:
  std::tm fields_{};
};

#include "platform/local_time.h"

LocalTime LocalTime::now() { return fromSeconds(static_cast<std::int64_t>(std::time(nullptr))); }

LocalTime LocalTime::fromSeconds(std::int64_t seconds) {
  LocalTime result;
  auto t = static_cast<std::time_t>(seconds);
  // The reentrant form: the static buffer of localtime() is shared by threads.
  localtime_r(&t, &result.fields_);
  return result;
}

std::string LocalTime::format(const char* pattern) const {
  char text[256];
  std::size_t length = std::strftime(text, sizeof text, pattern, &fields_);
  return std::string(text, length);
}

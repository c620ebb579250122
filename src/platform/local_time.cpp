/*
 * Splits the moment into local date fields, then counts those as UTC.
 */
#include "platform/local_time.h"

namespace tolvex::platform {

int64_t LocalWallClockAsUtcSeconds(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  return static_cast<int64_t>(timegm(&local));
}

}  // namespace tolvex::platform

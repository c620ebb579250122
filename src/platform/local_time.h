// The local wall-clock time counted as if it were UTC: the form the report server and
// the limit file keep dates and times in (no time-zone conversion either way).
#pragma once

#include <cstdint>
#include <ctime>

namespace tolvex::platform {

// Seconds since 1970-01-01 00:00 of the local date and time at `moment`, read as UTC.
int64_t LocalWallClockAsUtcSeconds(std::time_t moment);

}  // namespace tolvex::platform

#pragma once
// Wall-clock time as the launcher's log lines and files carry it.
#include <cstdint>
#include <string>

namespace util {

// Milliseconds since 1970-01-01 UTC from the system's precise clock; 0 before 1970.
std::uint64_t now_ms();

// YYYY-MM-DDTHH:MM:SS.mmmZ in UTC.
std::string format_timestamp(std::uint64_t ms_since_1970);
std::string timestamp();

}  // namespace util

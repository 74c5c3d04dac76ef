/*
 * Reads the wall clock as milliseconds since 1970 and formats such a count as UTC text; timestamp
 * joins the two.
 */
#include "launcher/app/clock.h"

#include <chrono>
#include <cstdio>

namespace util {

std::uint64_t now_ms() {
    auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
    // A negative count would turn into a huge number in the unsigned type.
    return ms < 0 ? 0 : std::uint64_t(ms);
}

std::string format_timestamp(std::uint64_t ms_since_1970) {
    using namespace std::chrono;
    sys_time<milliseconds> time{milliseconds(ms_since_1970)};
    // Splits off whole days: 951782400123 is 11016 days and 123 ms, so the date is 2000-02-29 and
    // the time 00:00:00.123.
    sys_days day = floor<days>(time);
    year_month_day date{day};
    hh_mm_ss clock{time - day};
    char text[40];
    // The casts match each argument to its format letter, since the chrono counts may be wider
    // than int.
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), int(clock.hours().count()),
                  int(clock.minutes().count()), int(clock.seconds().count()),
                  int(clock.subseconds().count()));
    return text;
}

std::string timestamp() { return format_timestamp(now_ms()); }

}  // namespace util

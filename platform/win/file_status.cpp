/*
 * Turns what lstat and stat say of a host entry into the times and attribute bits of the Windows
 * file calls. StatusOf reads the entry without following it, then its target when it is a link,
 * and AttributesOf makes the bits from that pair. The two time functions convert in opposite
 * directions and share one epoch offset.
 */
#include "platform/win/file_status.h"

namespace Win {
namespace {

// 100-ns intervals between 1601-01-01 and 1970-01-01.
constexpr uint64_t kEpochDifference = 116444736000000000ull;

}  // namespace

FILETIME ToFileTime(const timespec& time) {
    uint64_t ticks = kEpochDifference + static_cast<uint64_t>(time.tv_sec) * 10000000ull +
                     static_cast<uint64_t>(time.tv_nsec) / 100;
    return {static_cast<uint32_t>(ticks), static_cast<uint32_t>(ticks >> 32)};
}

timespec ToTimespec(const FILETIME* time) {
    if (time == nullptr) return {0, UTIME_OMIT};
    uint64_t ticks = (uint64_t{time->dwHighDateTime} << 32) | time->dwLowDateTime;
    uint64_t since1970 = ticks > kEpochDifference ? ticks - kEpochDifference : 0;
    // 15000000 ticks after 1970 give 1 second and 500000000 nanoseconds.
    return {static_cast<time_t>(since1970 / 10000000ull), static_cast<long>(since1970 % 10000000ull) * 100};
}

bool IsReadOnlyStatus(const struct stat& info) { return S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0; }

std::optional<EntryStatus> StatusOf(const std::filesystem::path& host) {
    EntryStatus status;
    if (lstat(host.c_str(), &status.link) != 0) return std::nullopt;
    status.target = status.link;
    status.targetKnown = !S_ISLNK(status.link.st_mode) || stat(host.c_str(), &status.target) == 0;
    return status;
}

uint32_t AttributesOf(const EntryStatus& status) {
    bool link = S_ISLNK(status.link.st_mode);
    bool directory = status.targetKnown ? S_ISDIR(status.target.st_mode) : S_ISDIR(status.link.st_mode);
    uint32_t attributes = directory ? FILE_ATTRIBUTE_DIRECTORY : 0;
    if (link) attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    if (!link && IsReadOnlyStatus(status.link)) attributes |= FILE_ATTRIBUTE_READONLY;
    // FILE_ATTRIBUTE_NORMAL stands alone, so it is given only when no other bit was set.
    return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

}  // namespace Win

#pragma once
// What the file calls report of a host entry: its Windows attributes and times. Internal to the
// Windows layer.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/win/files.h"

namespace Win {

// A host time as a FILETIME (100-ns units since 1601-01-01 UTC).
FILETIME ToFileTime(const timespec& time);
// The other way, for setting times: a time before 1970 is clamped to 1970, which this machine's
// files cannot go below; no time (null) leaves the host's time alone.
timespec ToTimespec(const FILETIME* time);

// A regular file whose owner may not write it: FILE_ATTRIBUTE_READONLY.
bool IsReadOnlyStatus(const struct stat& info);

// An entry's own status and, for a link, its target's; a link whose target is gone keeps its own.
struct EntryStatus {
    struct stat link;
    struct stat target;
    bool targetKnown;
};

// None when the entry itself cannot be read, with errno telling why.
std::optional<EntryStatus> StatusOf(const std::filesystem::path& host);

uint32_t AttributesOf(const EntryStatus& status);

}  // namespace Win

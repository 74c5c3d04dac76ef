#pragma once
// Folder names made from a time stamp, e.g. 2026-12-13T20-47-27-123Z: util::timestamp with ":"
// and "." turned into "-", which file names can carry.
#include <algorithm>
#include <string>
#include <string_view>

namespace projection {

inline std::string folder_stamp(std::string_view timestamp) {
    std::string stamp(timestamp);
    std::replace(stamp.begin(), stamp.end(), ':', '-');
    std::replace(stamp.begin(), stamp.end(), '.', '-');
    return stamp;
}

}  // namespace projection

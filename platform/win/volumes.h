#pragma once
// Volumes: how much space is left on the one that holds a folder. Each drive of this machine is
// a folder on the host (paths.h), so the answer is the host file system's.
#include <cstdint>
#include <string_view>

namespace Win {

// GetDiskFreeSpaceEx for an existing folder: the bytes free to the caller, the volume's size and
// the bytes free in all. Any pointer may be null. False with the error when the folder does not
// exist or the system cannot tell.
bool GetDiskFreeSpaceEx(std::string_view folder, uint64_t* freeBytesAvailableToCaller, uint64_t* totalBytes,
                        uint64_t* totalFreeBytes);

}  // namespace Win

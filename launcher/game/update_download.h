#pragma once
// The new setup program's download. It goes to its file as it arrives and is hashed on the way,
// so that the launcher's memory stays small whatever a release server sends, and it is bounded in
// size and in time, so that a server that sends too much or too slowly ends the update instead of
// holding it "downloading" for ever.
#include <cstdint>
#include <string>

#include "launcher/app/http.h"
#include "launcher/app/json.h"
#include "launcher/app/open_file.h"

namespace update {

inline constexpr std::uint64_t kSetupSizeLimit = std::uint64_t(512) << 20;
inline constexpr int kSetupStallMs = 30000;
inline constexpr int kSetupDeadlineMs = 600000;

struct SetupDownloadLimits {
    std::uint64_t max_bytes = kSetupSizeLimit;
    int stall_ms = kSetupStallMs;
    int deadline_ms = kSetupDeadlineMs;
};

// The size the release announces (its "size", a whole number of bytes above 0), never over
// 512 MiB; 30 s without a byte (in test mode VANTOREL_UPDATE_STALL_MS replaces it); 10 minutes
// in all.
SetupDownloadLimits setup_download_limits(const util::Json& manifest);

struct SetupDownload {
    // Empty on success; "download" when the transfer failed, "write" when the file did.
    std::string failure;
    std::string error;
    // The SHA-256 of the bytes written, lower-case hexadecimal, on success.
    std::string sha256;
};

// Downloads `url` into `file` within the limits, reporting progress as net::request does.
SetupDownload download_setup(const std::string& url, const util::OpenFile& file, const SetupDownloadLimits& limits,
                             const net::ProgressCallback& on_progress);

}  // namespace update

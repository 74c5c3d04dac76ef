/*
 * Bounds and runs the download of a setup program. setup_download_limits turns a manifest into
 * limits, and download_setup hands them to net::request, whose body callback writes and hashes
 * piece by piece. The caller gets a failure kind with its text, or a digest to compare.
 */
#include "launcher/game/update_download.h"

#include <algorithm>
#include <cstdint>

#include "launcher/app/folders.h"
#include "launcher/app/json_values.h"
#include "launcher/app/system_error.h"
#include "launcher/game/content.h"

namespace update {

SetupDownloadLimits setup_download_limits(const util::Json& manifest) {
    SetupDownloadLimits limits;
    const util::Json* size = util::json_find(manifest, "size");
    // A negative, fractional or text size is not an unsigned number, so it leaves the default
    // limit in place, as 0 does.
    if (size != nullptr && size->is_number_unsigned() && size->get<std::uint64_t>() > 0) {
        limits.max_bytes = std::min(size->get<std::uint64_t>(), kSetupSizeLimit);
    }
    std::uint32_t stall = util::test_mode_ms("VANTOREL_UPDATE_STALL_MS").value_or(kSetupStallMs);
    // Capped while still unsigned, since a value above INT32_MAX does not fit the int.
    limits.stall_ms = int(std::min<std::uint32_t>(stall, INT32_MAX));
    return limits;
}

SetupDownload download_setup(const std::string& url, const util::OpenFile& file, const SetupDownloadLimits& limits,
                             const net::ProgressCallback& on_progress) {
    projection::Sha256Stream digest;
    std::optional<std::string> write_error;
    net::RequestOptions options;
    options.timeout_ms = limits.stall_ms;
    options.deadline_ms = limits.deadline_ms;
    options.max_body_bytes = limits.max_bytes;
    options.on_progress = on_progress;
    options.on_body = [&](std::string_view piece) {
        if (!file.write_all(piece)) {
            write_error = util::last_system_error().text;
            return false;
        }
        // Hashed after the write succeeded, so the digest covers what went into the file.
        digest.add(piece);
        return true;
    };
    util::Result<net::Bytes> done = net::request(url, options);
    // Tested before `done`, so that a file failure is reported as "write" whatever the request
    // returned.
    if (write_error) return {"write", *write_error, ""};
    if (!done) return {"download", done.error(), ""};
    return {"", "", digest.hex()};
}

}  // namespace update

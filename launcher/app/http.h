#pragma once
// The launcher's only way to the service's web endpoints: one GET per call, each on its own
// connection, safe to call from several threads at once. Only http and https are spoken, also
// after a redirect; only a final status of 200 is a success, any other gives "HTTP <status>".
// Every request carries the launcher's user agent and accepts a gzip body, which is decoded.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "launcher/app/json.h"
#include "launcher/app/result.h"

namespace net {

using Bytes = std::string;

// Called with the fraction of the announced body received so far (0 to 1).
using ProgressCallback = std::function<void(double fraction)>;

// Takes the body piece by piece as it arrives; false stops the exchange.
using BodySink = std::function<bool(std::string_view piece)>;

inline constexpr std::size_t kMaxBodyBytes = 64 * 1024 * 1024;
inline constexpr int kDownloadTimeoutMs = 60000;

// The waits count on the machine's steady clock (platform/win/clock.h), so that a test can drive
// them; the connection's own wait counts in real time.
struct RequestOptions {
    // Bounds the connection and every wait for more data.
    int timeout_ms = 0;
    // Bounds the whole exchange when set.
    std::optional<int> deadline_ms;
    // A longer body is an error, never a silent cut.
    std::optional<std::uint64_t> max_body_bytes;
    // Throttled progress; called only when the answer announces its length.
    ProgressCallback on_progress;
    // When set, the body goes here as it arrives and the result is empty: a large body never
    // stays in memory.
    BodySink on_body;
};

util::Result<Bytes> request(const std::string& url, const RequestOptions& options);

// The whole body within `timeout_ms` overall, at most kMaxBodyBytes.
util::Result<Bytes> get_bytes(const std::string& url, int timeout_ms);

// get_bytes, then the body parsed as JSON; a body that is no JSON gives the reader's error.
util::Result<util::Json> get_text(const std::string& url, int timeout_ms);

// Large files (the browser runtime, the setup program): 60 s for the connection and each read,
// no limit on the total time or size. A body that ends short of its announced length gives
// "aborted".
util::Result<Bytes> download(const std::string& url, const ProgressCallback& on_progress);

// The value of a "Content-Length" header: taken only as ASCII digits with an optional leading
// "+", blanks before and blanks or the line's end after; anything else leaves the length open.
// Every number below 10^19 is read; a larger one may leave it open too.
std::optional<std::uint64_t> parse_content_length(std::string_view value);

// Call first in main, before any thread starts. OpenSSL's own clean-up at exit frees its shared
// state while a request or a digest may still run on another thread, and loses the per-thread
// state of a thread that ends after it (an idle thread of the blocking pool); without it, the
// operating system takes back the whole state at the end.
void skip_crypto_cleanup_at_exit();

}  // namespace net

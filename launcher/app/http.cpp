/*
 * Runs one HTTP GET per call through libcurl and turns its outcome into either the body or an
 * error text. request() sets up a fresh handle and an Exchange, whose static callbacks libcurl
 * calls during curl_easy_perform with headers, body pieces and regular time checks. The callbacks
 * stop a transfer by their return value and leave a flag that says why; finish() then reads those
 * flags to choose the result. The other fetching functions only fill in RequestOptions and call
 * request().
 */
#include "launcher/app/http.h"

#include <curl/curl.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <mutex>
#include <string_view>

#include "launcher/app/ascii.h"
#include "launcher/app/product.h"
#include "platform/win/clock.h"

namespace net {
namespace {

constexpr long kMaxRedirects = 5;
constexpr std::size_t kReadChunkBytes = 64 * 1024;
constexpr auto kProgressInterval = std::chrono::milliseconds(250);
constexpr std::int64_t kNsPerMs = 1'000'000;

void init_curl_once() {
    // Global set-up must be complete before the first handle is made; call_once makes threads that
    // arrive meanwhile wait for it.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

std::optional<std::uint64_t> parse_content_length(std::string_view value) {
    auto first = value.find_first_not_of(" \t");
    auto last = value.find_last_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    // For " 42 \r\n" first is 1 and last is 2, so "42" is what gets parsed.
    return util::ascii_unsigned(value.substr(first, last - first + 1));
}

namespace {

// The prefix must be given in lower case, since only the text is folded. The cast to unsigned char
// is needed because tolower is undefined for negative values.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char lower, char c) {
        return std::tolower(static_cast<unsigned char>(c)) == lower;
    });
}

// The state of one transfer. It keeps a reference to the options, so they must outlive it, and it
// serves a single request: flags and counters are never reset.
class Exchange {
public:
    Exchange(CURL* curl, const RequestOptions& options)
        : curl_(curl), options_(options), started_ns_(Win::SteadyClockNs()), last_activity_ns_(started_ns_) {}

    static size_t on_header(char* data, size_t size, size_t count, void* self) {
        static_cast<Exchange*>(self)->header_line(std::string_view(data, size * count));
        return size * count;
    }

    // Called by the client about once a second while idle: ends a wait that has lasted longer
    // than the per-read time-out, and an exchange past its deadline.
    static int on_transfer_info(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<Exchange*>(self)->out_of_time() ? 1 : 0;
    }

    static size_t on_body(char* data, size_t size, size_t count, void* self) {
        bool keep_going = static_cast<Exchange*>(self)->body_chunk(std::string_view(data, size * count));
        // Any count other than the one offered makes libcurl end the transfer with a write error.
        return keep_going ? size * count : 0;
    }

    util::Result<Bytes> finish(CURLcode code, const char* error_buffer) {
        // The flags come before the code, because after a stop by a callback libcurl reports only
        // a write error or an abort, not the reason.
        if (too_large_) {
            return util::Failure{"the answer's body is larger than " +
                                 std::to_string(*options_.max_body_bytes) + " bytes"};
        }
        if (sink_refused_) {
            return util::Failure{"the body could not be kept"};
        }
        // A stop for a bad status arrives here as a write error, yet its status line is known and
        // gives the better message.
        if (code == CURLE_OK || stopped_for_status_) {
            long status = 0;
            curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
            if (status != 200) {
                return util::Failure{"HTTP " + std::to_string(status)};
            }
            return std::move(body_);
        }
        // Checked before the stall: when both limits have passed, as with get_bytes() where they
        // are equal, the overall time is reported.
        if (past_deadline_) {
            return util::Failure{"Operation timed out after " + std::to_string(*options_.deadline_ms) + " ms"};
        }
        if (stalled_) {
            return util::Failure{"Operation timed out: no data for " +
                                 std::to_string(options_.timeout_ms) + " ms"};
        }
        // The connection closed before the announced number of bytes had come.
        if (code == CURLE_PARTIAL_FILE && announced_length_) {
            return util::Failure{"aborted"};
        }
        return util::Failure{error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(code)};
    }

private:
    bool out_of_time() {
        std::int64_t now = Win::SteadyClockNs();
        // Both comparisons are strict, so a wait of exactly the limit still goes on: with 30000
        // ms, 30000 passes and 30001 ends it.
        past_deadline_ = options_.deadline_ms && now - started_ns_ > std::int64_t(*options_.deadline_ms) * kNsPerMs;
        stalled_ = now - last_activity_ns_ > std::int64_t(options_.timeout_ms) * kNsPerMs;
        return past_deadline_ || stalled_;
    }

    void header_line(std::string_view line) {
        last_activity_ns_ = Win::SteadyClockNs();
        // A new status line starts the headers of the next answer (after a redirect).
        if (line.starts_with("HTTP/")) {
            // Otherwise the length of a redirect's body would be taken for that of the final
            // answer when that one announces none.
            announced_length_.reset();
            return;
        }
        constexpr std::string_view kName = "content-length:";
        if (starts_with_ignoring_case(line, kName)) {
            // "Content-Length: 5\r\n" leaves " 5\r\n" after the name, and the parser trims the
            // rest.
            announced_length_ = parse_content_length(line.substr(kName.size()));
        }
    }

    bool body_chunk(std::string_view chunk) {
        last_activity_ns_ = Win::SteadyClockNs();
        long status = 0;
        curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
        if (status != 200) {
            stopped_for_status_ = true;  // the answer is an error whatever its body says
            return false;
        }
        // Checked before the first piece is stored, so an oversized announced body is refused
        // without keeping any of it.
        if (received_ == 0 && !accept_announced_length()) {
            return false;
        }
        // Counts decoded bytes before the piece is handed on, so neither the sink nor body_ gets
        // more than the limit. A body of exactly the limit passes.
        if (options_.max_body_bytes && received_ + chunk.size() > *options_.max_body_bytes) {
            too_large_ = true;
            return false;
        }
        if (options_.on_body) {
            sink_refused_ = !options_.on_body(chunk);
            if (sink_refused_) {
                return false;
            }
        } else {
            body_.append(chunk);
        }
        received_ += chunk.size();
        report_progress();
        return true;
    }

    // False when the announced length alone is over the limit.
    bool accept_announced_length() {
        if (!announced_length_) {
            return true;
        }
        if (options_.max_body_bytes && *announced_length_ > *options_.max_body_bytes) {
            too_large_ = true;
            return false;
        }
        // An announced length is a promise from outside: reserve no more than a sane amount.
        if (!options_.on_body) {
            // This caps only the reservation, not the body: without max_body_bytes a longer one
            // still grows through append.
            body_.reserve(std::min<std::uint64_t>(*announced_length_, kMaxBodyBytes));
        }
        return true;
    }

    void report_progress() {
        if (!options_.on_progress || !announced_length_ || *announced_length_ == 0) {
            return;
        }
        auto now = std::chrono::steady_clock::now();
        // The first piece reports at once, later ones only after more than 250 ms. The last piece
        // may fall inside the interval, so callers cannot count on seeing 1.0.
        if (reported_once_ && now - last_report_ <= kProgressInterval) {
            return;
        }
        reported_once_ = true;
        last_report_ = now;
        double fraction = double(received_) / double(*announced_length_);
        // For a gzip body the announced length counts compressed bytes while received_ counts
        // decoded ones: 4000 decoded of 1000 announced would be 4.0 without the cap.
        options_.on_progress(std::min(fraction, 1.0));
    }

    CURL* curl_;
    const RequestOptions& options_;
    Bytes body_;
    std::uint64_t received_ = 0;
    std::optional<std::uint64_t> announced_length_;
    bool too_large_ = false;
    bool sink_refused_ = false;
    bool stopped_for_status_ = false;
    bool stalled_ = false;
    bool past_deadline_ = false;
    const std::int64_t started_ns_;
    std::int64_t last_activity_ns_;
    bool reported_once_ = false;
    std::chrono::steady_clock::time_point last_report_;
};

void set_transfer_options(CURL* curl, const std::string& url, const RequestOptions& options) {
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for its time-outs, which would not work with requests on
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    // libcurl copies string options, so this local text may end with the function.
    std::string user_agent(app::kUserAgent);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, user_agent.c_str());
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip");
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, long(kReadChunkBytes));

    // At least 1, because 0 would select libcurl's own default of 300 s.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(std::max(options.timeout_ms, 1)));
}

}  // namespace

util::Result<Bytes> request(const std::string& url, const RequestOptions& options) {
    init_curl_once();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        return util::Failure{"the HTTP client could not be started"};
    }
    set_transfer_options(curl.get(), url, options);
    Exchange exchange(curl.get(), options);
    char error_buffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, &Exchange::on_header);
    curl_easy_setopt(curl.get(), CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &Exchange::on_body);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &exchange);
    // libcurl calls the transfer-info function only while progress is switched on; without this
    // line neither the stall nor the deadline would be noticed.
    curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, &Exchange::on_transfer_info);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &exchange);
    CURLcode code = curl_easy_perform(curl.get());
    return exchange.finish(code, error_buffer);
}

util::Result<Bytes> get_bytes(const std::string& url, int timeout_ms) {
    RequestOptions options;
    options.timeout_ms = timeout_ms;
    // The same figure bounds each wait and the whole exchange, so a server that keeps sending
    // slowly cannot stretch the call.
    options.deadline_ms = timeout_ms;
    options.max_body_bytes = kMaxBodyBytes;
    return request(url, options);
}

util::Result<util::Json> get_text(const std::string& url, int timeout_ms) {
    auto body = get_bytes(url, timeout_ms);
    if (!body) {
        return util::Failure{body.error()};
    }
    return util::parse_json(body.value());
}

util::Result<Bytes> download(const std::string& url, const ProgressCallback& on_progress) {
    RequestOptions options;
    options.timeout_ms = kDownloadTimeoutMs;
    options.on_progress = on_progress;
    return request(url, options);
}

// The option must come before any other use of OpenSSL, since its first initialisation registers
// the exit handler.
void skip_crypto_cleanup_at_exit() { OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr); }

}  // namespace net

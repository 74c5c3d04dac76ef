/*
 * Asks the system's ping program for one reply and reads the round-trip time from its text.
 * ping_host lets a host through is_host_text before it goes on the command line, then hands the
 * captured output to ping_output_ms. Every failure on the way ends in the same empty result, so a
 * caller cannot tell a refused name from a silent host.
 */
#include "launcher/game/host_ping.h"

#include <charconv>
#include <chrono>

#include "launcher/app/folders.h"
#include "launcher/app/processes.h"
#include "platform/win/ascii.h"

namespace status {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Plain comparisons stay defined for the negative char values of non-ASCII output, where
// std::isspace would not.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Checks the characters only, not the grouping. Dots are allowed for an IPv4 tail.
bool is_ipv6_literal(std::string_view host) {
    if (host.find(':') == std::string_view::npos) return false;
    return host.find_first_not_of("0123456789abcdefABCDEF:.") == std::string_view::npos;
}

bool is_label(std::string_view label) {
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (char c : label) {
        bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (!allowed) return false;
    }
    return true;
}

}  // namespace

// The first match of [=<](\d+)[^\d\s]{1,6}\s+TTL (TTL in any case): the time, its unit glued to it,
// white space, then the reply's TTL.
std::optional<std::uint64_t> ping_output_ms(std::string_view output) {
    for (std::size_t at = 0; at < output.size(); ++at) {
        if (output[at] != '=' && output[at] != '<') continue;
        std::size_t digits_end = at + 1;
        while (digits_end < output.size() && is_digit(output[digits_end])) ++digits_end;
        // The unit is counted in bytes, not letters: "мс" takes four in UTF-8.
        std::size_t unit_end = digits_end;
        while (unit_end < output.size() && !is_digit(output[unit_end]) && !is_space(output[unit_end])) ++unit_end;
        std::size_t space_end = unit_end;
        while (space_end < output.size() && is_space(output[space_end])) ++space_end;
        // In "bytes=32 time<1ms TTL=128" the "=32" fails for want of a unit, and the scan goes on
        // to "<1ms".
        bool matches = digits_end > at + 1 && unit_end - digits_end >= 1 && unit_end - digits_end <= 6 &&
                       space_end > unit_end && Win::EqualIgnoringAsciiCase(output.substr(space_end, 3), "ttl");
        if (!matches) continue;
        std::uint64_t ms = 0;
        auto [end, error] = std::from_chars(output.data() + at + 1, output.data() + digits_end, ms);
        // A number beyond 64 bits ends the search with no result.
        if (error != std::errc() || end != output.data() + digits_end) return std::nullopt;
        return ms;
    }
    return std::nullopt;
}

bool is_host_text(std::string_view host) {
    if (host.empty() || host.size() > 253 || host.front() == '-') return false;
    if (is_ipv6_literal(host)) return true;
    // Takes one label per round. "a..b" and "host." leave an empty label, which is_label refuses;
    // a dotted IPv4 address passes as four labels.
    for (;;) {
        std::size_t dot = host.find('.');
        if (!is_label(host.substr(0, dot))) return false;
        if (dot == std::string_view::npos) return true;
        host.remove_prefix(dot + 1);
    }
}

std::optional<std::uint64_t> ping_host(const std::string& host) {
    if (!is_host_text(host)) return std::nullopt;
    // Ping waits 1500 ms for the reply; the longer limit on the process leaves time for looking up
    // the name.
    auto run = util::run_with_timeout(util::system_program("System32\\PING.EXE"), {"-n", "1", "-w", "1500", host},
                                      std::chrono::milliseconds(kPingTimeoutMs));
    if (!run) return std::nullopt;
    return ping_output_ms(run->output);
}

}  // namespace status

#include "platform/win/shell_open.h"

#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>

#include "platform/win/ascii.h"
#include "platform/win/environment.h"
#include "platform/win/paths.h"

namespace Win {
namespace {

constexpr std::string_view kHandledSchemes[] = {"http", "https", "steam"};

struct ShellState {
    std::mutex mutex;
    std::vector<std::string> opened;
    std::vector<std::string> refused;
};

ShellState& State() {
    static ShellState state;
    return state;
}

std::vector<std::string> SplitSchemes(std::string_view list) {
    std::vector<std::string> schemes;
    while (!list.empty()) {
        size_t comma = list.find(',');
        std::string_view scheme = list.substr(0, comma);
        if (!scheme.empty()) schemes.emplace_back(scheme);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return schemes;
}

// The scheme of an address: letters, digits, "+", "-" and "." before the first colon, starting
// with a letter. None for a path or a bare word.
std::optional<std::string_view> SchemeOf(std::string_view address) {
    size_t colon = address.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    std::string_view scheme = address.substr(0, colon);
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!letter(scheme[0])) return std::nullopt;
    for (char c : scheme) {
        bool allowed = letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!allowed) return std::nullopt;
    }
    return scheme;
}

bool Listed(std::string_view scheme, const std::vector<std::string>& list) {
    for (const std::string& entry : list) {
        if (EqualIgnoringAsciiCase(entry, scheme)) return true;
    }
    return false;
}

bool Refused(std::string_view scheme, const ShellState& state) {
    std::string inherited = GetEnvironmentVariable("VANTOREL_SHELL_REFUSE").value_or("");
    return Listed(scheme, state.refused) || Listed(scheme, SplitSchemes(inherited));
}

bool HasHandler(std::string_view scheme, const ShellState& state) {
    for (std::string_view handled : kHandledSchemes) {
        if (EqualIgnoringAsciiCase(handled, scheme)) return !Refused(scheme, state);
    }
    return false;
}

// The record is one line per address; no handler takes a control character anyway.
bool HasControlCharacter(std::string_view address) {
    for (char c : address) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
    }
    return false;
}

void Record(std::string_view address, ShellState& state) {
    state.opened.emplace_back(address);
    std::ofstream(MachineRoot() / "shell-open.log", std::ios::app) << address << '\n';
    std::printf("[shell open] %.*s\n", static_cast<int>(address.size()), address.data());
    std::fflush(stdout);
}

}  // namespace

intptr_t ShellExecute(const void*, std::string_view operation, std::string_view file, std::string_view,
                      std::string_view, int) {
    if (!operation.empty() && !EqualIgnoringAsciiCase(operation, "open")) return SE_ERR_NOASSOC;
    std::optional<std::string_view> scheme = SchemeOf(file);
    ShellState& state = State();
    std::lock_guard lock(state.mutex);
    if (!scheme || HasControlCharacter(file) || !HasHandler(*scheme, state)) return SE_ERR_NOASSOC;
    Record(file, state);
    return kShellOpened;
}

std::vector<std::string> RecordedShellOpens() {
    ShellState& state = State();
    std::lock_guard lock(state.mutex);
    return state.opened;
}

void RefuseShellSchemes(std::vector<std::string> schemes) {
    ShellState& state = State();
    std::lock_guard lock(state.mutex);
    state.refused = std::move(schemes);
}

}  // namespace Win

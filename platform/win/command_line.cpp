/*
 * Holds the process's command line as one text and joins separate arguments into such a text.
 * GetCommandLineA builds it from the host's arguments on the first read, unless SetCommandLine
 * came earlier, and then keeps it.
 */
#include "platform/win/command_line.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/win/modules.h"

namespace Win {
namespace {

struct CommandLineState {
    std::mutex mutex;
    std::optional<std::string> text;
};

CommandLineState& State() {
    static CommandLineState state;
    return state;
}

std::string QuoteArgument(const std::string& argument) {
    // An empty argument is quoted too, or it would vanish between the blanks.
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
    std::string quoted = "\"";
    // Backslashes are held back until the next character tells how many to write. One before a
    // quote becomes 1 * 2 + 1 = 3; one before a letter stays one.
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count literally unless a quote follows them.
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    // These stand before the closing quote, so undoubled they would turn it into a literal one.
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

// The host's own arguments, with the program as its Windows path.
std::string CommandLineFromHost() {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments{GetModuleFileName(nullptr)};
    // Skips the program as the host names it; the module's path already stands in its place.
    size_t start = raw.find('\0');
    // A zero at the very end stops the loop. After the program, `a`, zero, zero gives `a` and an
    // empty argument. An empty or unreadable file leaves the program alone.
    while (start != std::string::npos && start + 1 < raw.size()) {
        size_t end = raw.find('\0', start + 1);
        arguments.push_back(raw.substr(start + 1, end - start - 1));
        start = end;
    }
    return BuildCommandLine(arguments);
}

}  // namespace

const char* GetCommandLineA() {
    CommandLineState& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.text) state.text = CommandLineFromHost();
    return state.text->c_str();
}

void SetCommandLine(std::string commandLine) {
    CommandLineState& state = State();
    std::lock_guard lock(state.mutex);
    state.text = std::move(commandLine);
}

std::string BuildCommandLine(std::span<const std::string> arguments) {
    std::string line;
    for (const std::string& argument : arguments) {
        // The line is empty only before the first argument, since even an empty argument adds two
        // quotes.
        if (!line.empty()) line += ' ';
        line += QuoteArgument(argument);
    }
    return line;
}

}  // namespace Win

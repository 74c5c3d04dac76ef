/*
 * Splits a command line into arguments by the Windows quoting rules. The program name is read
 * first under simpler rules; then blanks are skipped and NextArgument is called until the text
 * ends, with one position shared by all steps.
 */
#include "platform/win/argv.h"

namespace Win {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string ProgramArgument(std::string_view line, size_t& pos) {
    std::string program;
    if (pos < line.size() && line[pos] == '"') {
        // Backslashes escape nothing in the program name, so the next quote ends it; without one,
        // the rest of the line is taken.
        size_t close = line.find('"', pos + 1);
        size_t end = close == std::string_view::npos ? line.size() : close;
        program = line.substr(pos + 1, end - pos - 1);
        pos = close == std::string_view::npos ? end : close + 1;
        return program;
    }
    while (pos < line.size() && !IsBlank(line[pos])) {
        program += line[pos++];
    }
    return program;
}

std::string NextArgument(std::string_view line, size_t& pos) {
    std::string argument;
    bool quoted = false;
    while (pos < line.size() && (quoted || !IsBlank(line[pos]))) {
        size_t backslashes = 0;
        while (pos < line.size() && line[pos] == '\\') {
            ++backslashes;
            ++pos;
        }
        if (pos < line.size() && line[pos] == '"') {
            // Before a quote, each pair of backslashes gives one, and an odd one left over makes
            // the quote literal: three and a quote give \".
            argument.append(backslashes / 2, '\\');
            if (backslashes % 2 == 1) {
                argument += '"';
            } else if (quoted && pos + 1 < line.size() && line[pos + 1] == '"') {
                // Inside quotes a doubled quote gives one and quoting goes on, so "a""b" becomes
                // a"b.
                argument += '"';
                ++pos;
            } else {
                quoted = !quoted;
            }
            ++pos;
            continue;
        }
        // Not followed by a quote, backslashes are literal, as in C:\dir.
        argument.append(backslashes, '\\');
        if (pos < line.size() && (quoted || !IsBlank(line[pos]))) {
            argument += line[pos++];
        }
    }
    return argument;
}

}  // namespace

std::vector<std::string> CommandLineToArgv(std::string_view commandLine) {
    std::vector<std::string> arguments;
    size_t pos = 0;
    // Added even when empty, so an empty line yields one empty argument.
    arguments.push_back(ProgramArgument(commandLine, pos));
    for (;;) {
        while (pos < commandLine.size() && IsBlank(commandLine[pos])) {
            ++pos;
        }
        if (pos >= commandLine.size()) {
            return arguments;
        }
        arguments.push_back(NextArgument(commandLine, pos));
    }
}

}  // namespace Win

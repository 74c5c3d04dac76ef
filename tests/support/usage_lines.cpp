/*
 * Runs a program for its help text and picks the option names out of it with a regular expression.
 */
#include "tests/support/usage_lines.h"

#include <regex>

namespace TestSupport {

ChildResult HelpOf(const std::string& program) {
    // The path reaches the shell as $0, so blanks or quotes in it need no escaping.
    return RunProgram("/bin/sh", {"-c", "exec \"$0\" --help 2>/dev/null", program});
}

std::vector<std::string> UsageOptions(const std::string& usage) {
    static const std::regex optionLine("(^|\n)  (--[a-z0-9-]+)");
    std::vector<std::string> options;
    for (std::sregex_iterator line(usage.begin(), usage.end(), optionLine), end; line != end; ++line) {
        options.push_back((*line)[2]);
    }
    return options;
}

}  // namespace TestSupport

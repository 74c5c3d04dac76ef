#pragma once
// Splitting a command line into arguments by the rules a Windows program's startup code follows
// (the inverse of BuildCommandLine in command_line.h).
#include <string>
#include <string_view>
#include <vector>

namespace Win {

// The first argument is the program: up to the next blank, or up to the closing quote when it
// begins with one; backslashes are plain characters in it. In the other arguments, blanks and
// tabs outside quotes separate; 2n backslashes before a quote give n backslashes and the quote
// opens or closes quoting; 2n+1 give n and a literal quote; "" inside quotes is a literal quote;
// other backslashes are plain characters.
std::vector<std::string> CommandLineToArgv(std::string_view commandLine);

}  // namespace Win

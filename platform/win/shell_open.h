#pragma once
// The shell's open verb (ShellExecute) for addresses: the one way the launcher hands a web page
// or a store address to the system's handler. This machine has no browser and no Steam client,
// so an opening is recorded instead: kept for this process, appended as a line to
// "shell-open.log" in the machine root (so that another process of the machine can see it) and
// printed to standard output as "[shell open] <address>".
//
// Only http, https and steam addresses have a handler here (the schemes compared without regard
// to ASCII case); anything else, a file path or an address with a control character included,
// has none. Tests make a scheme refuse to
// see how a caller falls back: through RefuseShellSchemes in this process, or for a child
// process through the environment variable VANTOREL_SHELL_REFUSE (schemes separated by ",").
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Win {

inline constexpr int SW_SHOWNORMAL = 1;

// ShellExecute's results: above 32 for success; otherwise an error code.
inline constexpr intptr_t SE_ERR_NOASSOC = 31;  // no handler for the address
inline constexpr intptr_t kShellOpened = 42;

// `operation` is "open" or empty (the default verb, which is "open" here); any other verb has no
// handler. `parameters` and `directory` are ignored for addresses, as Windows ignores them.
intptr_t ShellExecute(const void* owner, std::string_view operation, std::string_view file,
                      std::string_view parameters, std::string_view directory, int showCommand);

// The addresses opened in this process so far, oldest first.
std::vector<std::string> RecordedShellOpens();

// From now on these schemes (without the colon) refuse as if they had no handler, besides those
// that VANTOREL_SHELL_REFUSE names; an empty list takes this process's refusals back.
void RefuseShellSchemes(std::vector<std::string> schemes);

}  // namespace Win

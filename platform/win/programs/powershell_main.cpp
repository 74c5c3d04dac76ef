// Stand-in for powershell.exe: "-NoProfile", optionally "-NonInteractive", then "-Command" and
// one command text of a known form (powershell_forms.h). Anything else is refused. On a machine
// whose PowerShell hangs (VANTOREL_MACHINE_POWERSHELL=hang, as one stuck scanning its modules
// does) it answers nothing and never ends.
#include <cstddef>
#include <span>

#include "platform/win/clock.h"
#include "platform/win/environment.h"
#include "platform/win/processes.h"
#include "platform/win/programs/powershell_forms.h"
#include "platform/win/stand_in_program.h"

namespace {

using Form = std::optional<Win::DWORD> (*)(std::string_view script);

constexpr Form kForms[] = {
    Win::RunRunningCopiesCommand,
    Win::RunElevatedStartCommand,
    Win::RunProductVersionCommand,
};

// The command text, when the options before it are the ones the product passes.
std::optional<std::string> CommandText(const std::vector<std::string>& args) {
    std::span<const std::string> rest(args);
    if (rest.empty() || rest[0] != "-NoProfile") return std::nullopt;
    rest = rest.subspan(1);
    if (!rest.empty() && rest[0] == "-NonInteractive") rest = rest.subspan(1);
    if (rest.size() != 2 || rest[0] != "-Command") return std::nullopt;
    return rest[1];
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args = Win::StandInArguments(argc, argv);
    if (Win::GetEnvironmentVariable("VANTOREL_MACHINE_POWERSHELL") == "hang") {
        for (;;) Win::Sleep(Win::INFINITE);
    }
    if (std::optional<std::string> script = CommandText(args)) {
        for (Form form : kForms) {
            if (std::optional<Win::DWORD> code = form(*script)) Win::ExitProcess(*code);
        }
    }
    Win::RefuseCommandForm("powershell", args);
}

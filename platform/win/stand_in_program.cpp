#include "platform/win/stand_in_program.h"

#include <cstdio>
#include <fstream>

#include "platform/win/command_line.h"
#include "platform/win/paths.h"
#include "platform/win/processes.h"

namespace Win {

std::vector<std::string> StandInArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void RefuseCommandForm(std::string_view program, std::span<const std::string> arguments) {
    std::string line = std::string(program) + ": unsupported command form: " +
                       BuildCommandLine(arguments);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::ofstream(MachineRoot() / "stand-in-programs.log", std::ios::app) << line << '\n';
    ExitProcess(kRefusedCommandFormExitCode);
}

}  // namespace Win

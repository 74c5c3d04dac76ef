// Stand-in for net.exe: only "net session", the administrator test. It lists the sessions (none
// here) and exits 0 in an elevated process; any other is denied and exits 2, as Windows does.
#include <cstdio>

#include "platform/win/elevation.h"
#include "platform/win/processes.h"
#include "platform/win/stand_in_program.h"

int main(int argc, char** argv) {
    std::vector<std::string> args = Win::StandInArguments(argc, argv);
    if (args.size() != 1 || args[0] != "session") Win::RefuseCommandForm("net", args);
    if (Win::IsProcessElevated()) {
        std::printf("There are no entries in the list.\r\n");
        std::fflush(stdout);
        Win::ExitProcess(0);
    }
    std::fprintf(stderr, "System error 5 has occurred.\r\n\r\nAccess is denied.\r\n");
    Win::ExitProcess(2);
}

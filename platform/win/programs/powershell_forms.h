#pragma once
// The command forms of the PowerShell stand-in, one function each: given the text after
// "-Command", it returns none when the text is not its form (having done nothing), or runs the
// command and returns PowerShell's exit code. A form is added by writing its function and
// listing it in powershell_main.cpp.
#include <optional>
#include <string_view>

#include "platform/win/errors.h"

namespace Win {

// "Get-Process | Where-Object { $_.Path -eq '<program>' -and $_.Id -ne <id> }" followed by
// " | Stop-Process -Force" (ends every such process) or " | ForEach-Object { $_.Id }" (prints
// their ids, one a line). Processes match by their program's full path, without regard to ASCII
// case; the process with the given id is left out.
std::optional<DWORD> RunRunningCopiesCommand(std::string_view script);

// "try { $p = Start-Process -FilePath '<program>' -ArgumentList '<a>','<b>',... -Verb RunAs
// -Wait -PassThru; exit $p.ExitCode } catch { exit 1223 }". The elevation prompt is answered by
// VANTOREL_MACHINE_ELEVATION: "accept" starts the program elevated (elevation.h) with the
// arguments joined by single spaces into its command line, as Start-Process does, waits for it
// and exits with its code; "refuse" (the default) exits with 1223, as does a program that
// cannot be started.
std::optional<DWORD> RunElevatedStartCommand(std::string_view script);

// "(Get-Item -LiteralPath '<file>').VersionInfo.ProductVersion": prints the ProductVersion text
// of the file's version block (version_resource.h) and a line end, nothing when the file carries
// none; a file that cannot be read is an error (exit code 1).
std::optional<DWORD> RunProductVersionCommand(std::string_view script);

}  // namespace Win

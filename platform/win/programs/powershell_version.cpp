/*
 * Looks up the product version of the file named in the command text. The path is taken only when
 * the whole text fits the form; the file is then loaded into memory and searched there. An
 * unreadable file and a file without a version are kept apart: only the first is an error.
 */
#include <cstdio>
#include <string>

#include "platform/win/files.h"
#include "platform/win/programs/powershell_forms.h"
#include "platform/win/programs/powershell_script.h"
#include "platform/win/version_resource.h"

namespace Win {
namespace {

std::optional<std::string> ReadProgramPath(std::string_view script) {
    ScriptReader reader(script);
    if (!reader.Expect("(Get-Item -LiteralPath ")) return std::nullopt;
    std::optional<std::string> path = reader.Literal();
    if (!path || !reader.Expect(").VersionInfo.ProductVersion") || !reader.AtEnd()) return std::nullopt;
    return path;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    HANDLE file = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes;
    char block[64 * 1024];
    uint32_t got = 0;
    // A successful read of zero bytes marks the end of the file, a false result an error. Both end
    // the loop, so the last result is kept to tell them apart.
    bool read = true;
    while ((read = ReadFile(file, block, sizeof block, &got)) && got > 0) bytes.append(block, got);
    CloseHandle(file);
    // Tested after CloseHandle, so the handle is closed on both paths; the bytes of a partly read
    // file are dropped.
    if (!read) return std::nullopt;
    return bytes;
}

}  // namespace

std::optional<DWORD> RunProductVersionCommand(std::string_view script) {
    std::optional<std::string> path = ReadProgramPath(script);
    if (!path) return std::nullopt;
    std::optional<std::string> bytes = ReadWholeFile(*path);
    if (!bytes) {
        std::fprintf(stderr, "Get-Item : Cannot find path '%s' because it does not exist.\r\n", path->c_str());
        return 1;
    }
    // A file without a version block has no ProductVersion: PowerShell prints nothing for it.
    if (std::optional<std::string> version = QueryVersionString(*bytes, "ProductVersion")) {
        std::printf("%s\r\n", version->c_str());
    }
    std::fflush(stdout);
    return ERROR_SUCCESS;
}

}  // namespace Win

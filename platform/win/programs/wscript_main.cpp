// Stand-in for the Windows Script Host: "wscript.exe //B //Nologo <script>", where the script is
// the launcher's self-delete script (self_delete_script.h) and nothing else. It does what the
// script does: once a second, at most 180 times, it deletes the install folder, which Windows
// refuses while a running program lies in it; then the data folder (when the script has that
// line) and the script itself.
#include <cstdint>
#include <string>

#include "platform/win/ascii.h"
#include "platform/win/clock.h"
#include "platform/win/files.h"
#include "platform/win/known_folders.h"
#include "platform/win/processes.h"
#include "platform/win/programs/self_delete_script.h"
#include "platform/win/stand_in_program.h"

namespace {

std::optional<std::string> ReadWholeFile(const std::string& path) {
    Win::HANDLE file = Win::CreateFile(path, Win::GENERIC_READ, Win::FILE_SHARE_READ, Win::OPEN_EXISTING);
    if (file == Win::INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes;
    char block[8192];
    uint32_t got = 0;
    while (Win::ReadFile(file, block, sizeof block, &got) && got > 0) bytes.append(block, got);
    Win::CloseHandle(file);
    return bytes;
}

bool FolderExists(const std::string& folder) {
    Win::WIN32_FILE_ATTRIBUTE_DATA data;
    return Win::GetFileAttributesEx(folder, &data) && (data.dwFileAttributes & Win::FILE_ATTRIBUTE_DIRECTORY);
}

// A file cannot be deleted while a process runs from it.
bool HoldsARunningProgram(const std::string& folder) {
    std::string prefix = folder;
    while (!prefix.empty() && prefix.back() == '\\') prefix.pop_back();
    prefix += '\\';
    for (const Win::ProcessEntry& process : Win::ListProcesses()) {
        if (process.exePath.size() > prefix.size() &&
            Win::EqualIgnoringAsciiCase(process.exePath.substr(0, prefix.size()), prefix)) {
            return true;
        }
    }
    return false;
}

// DeleteFolder with force: read-only files too; a link is removed, never followed.
void DeleteFolder(const std::string& folder) {
    Win::WIN32_FIND_DATA entry;
    Win::HANDLE find = Win::FindFirstFile(folder + "\\*", &entry);
    if (find != Win::INVALID_HANDLE_VALUE) {
        do {
            if (entry.cFileName == "." || entry.cFileName == "..") continue;
            std::string path = folder + "\\" + entry.cFileName;
            bool link = entry.dwFileAttributes & Win::FILE_ATTRIBUTE_REPARSE_POINT;
            bool directory = entry.dwFileAttributes & Win::FILE_ATTRIBUTE_DIRECTORY;
            if (directory && !link) {
                DeleteFolder(path);
            } else if (directory) {
                Win::RemoveDirectory(path);
            } else {
                Win::SetFileAttributes(path, Win::FILE_ATTRIBUTE_NORMAL);
                Win::DeleteFile(path);
            }
        } while (Win::FindNextFile(find, &entry));
        Win::FindClose(find);
    }
    Win::RemoveDirectory(folder);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args = Win::StandInArguments(argc, argv);
    if (args.size() != 3 || args[0] != "//B" || args[1] != "//Nologo") Win::RefuseCommandForm("wscript", args);
    std::string scriptPath = Win::GetFullPathName(args[2]).value_or(args[2]);
    std::optional<std::string> bytes = ReadWholeFile(scriptPath);
    std::optional<Win::SelfDeleteScript> script = bytes ? Win::ReadSelfDeleteScript(*bytes) : std::nullopt;
    if (!script) Win::RefuseCommandForm("wscript", args);

    for (int attempt = 1; attempt <= 180; ++attempt) {
        Win::Sleep(1000);
        if (FolderExists(script->installFolder) && !HoldsARunningProgram(script->installFolder)) {
            DeleteFolder(script->installFolder);
        }
        if (!FolderExists(script->installFolder)) break;
    }
    if (script->deletesDataFolder && FolderExists(script->dataFolder)) DeleteFolder(script->dataFolder);
    Win::SetFileAttributes(scriptPath, Win::FILE_ATTRIBUTE_NORMAL);
    Win::DeleteFile(scriptPath);
    Win::ExitProcess(0);
}

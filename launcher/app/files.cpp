#include "launcher/app/files.h"

#include <algorithm>

#include "launcher/app/path_text.h"
#include "launcher/app/system_error.h"
#include "platform/win/files.h"

namespace util {
namespace {

constexpr std::uint32_t kShareAll = Win::FILE_SHARE_READ | Win::FILE_SHARE_WRITE | Win::FILE_SHARE_DELETE;

// Closes the handle on every way out.
class OpenFile {
public:
    explicit OpenFile(Win::HANDLE handle) : handle_(handle) {}
    ~OpenFile() {
        if (valid()) {
            Win::CloseHandle(handle_);
        }
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    bool valid() const { return handle_ != Win::INVALID_HANDLE_VALUE; }
    Win::HANDLE get() const { return handle_; }

private:
    Win::HANDLE handle_;
};

bool write_all(Win::HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        auto chunk = std::uint32_t(std::min<std::size_t>(bytes.size(), 1u << 30));
        std::uint32_t written = 0;
        if (!Win::WriteFile(file, bytes.data(), chunk, &written) || written == 0) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

Failure last_system_error() { return Failure{system_error_text(Win::GetLastError())}; }

}  // namespace

std::vector<FolderEntry> list_dir(std::string_view folder) {
    std::vector<FolderEntry> entries;
    Win::WIN32_FIND_DATA found;
    Win::HANDLE find = Win::FindFirstFile(std::string(folder) + "\\*", &found);
    if (find == Win::INVALID_HANDLE_VALUE) {
        return entries;
    }
    do {
        if (found.cFileName == "." || found.cFileName == "..") {
            continue;
        }
        bool link = found.dwFileAttributes & Win::FILE_ATTRIBUTE_REPARSE_POINT;
        bool folder_entry = found.dwFileAttributes & Win::FILE_ATTRIBUTE_DIRECTORY;
        entries.push_back({path_to_string(found.cFileName), !link && folder_entry, !link && !folder_entry});
    } while (Win::FindNextFile(find, &found));
    Win::FindClose(find);
    return entries;
}

Result<std::string> read_file(std::string_view path) {
    OpenFile file(Win::CreateFile(path, Win::GENERIC_READ, kShareAll, Win::OPEN_EXISTING));
    if (!file.valid()) {
        return last_system_error();
    }
    std::string bytes;
    char buffer[64 * 1024];
    std::uint32_t got = 0;
    while (Win::ReadFile(file.get(), buffer, sizeof buffer, &got)) {
        if (got == 0) {
            return bytes;
        }
        bytes.append(buffer, got);
    }
    return last_system_error();
}

bool path_exists(std::string_view path) {
    Win::WIN32_FILE_ATTRIBUTE_DATA attributes;
    return Win::GetFileAttributesEx(path, &attributes);
}

Status create_folder_tree(std::string_view path) {
    Win::DWORD error = Win::SHCreateDirectoryEx(path);
    if (error == Win::ERROR_SUCCESS || error == Win::ERROR_ALREADY_EXISTS) {
        return {};
    }
    return Failure{system_error_text(error)};
}

Status write_file_atomic(std::string_view path, std::string_view bytes) {
    std::string temporary = std::string(path) + ".tmp";
    {
        OpenFile file(Win::CreateFile(temporary, Win::GENERIC_WRITE, 0, Win::CREATE_ALWAYS));
        if (!file.valid() || !write_all(file.get(), bytes) || !Win::FlushFileBuffers(file.get())) {
            return last_system_error();
        }
    }
    if (!Win::MoveFileEx(temporary, path, Win::MOVEFILE_REPLACE_EXISTING)) {
        return last_system_error();
    }
    return {};
}

Win::DWORD append_to_file(std::string_view path, std::string_view bytes) {
    OpenFile file(Win::CreateFile(path, Win::FILE_APPEND_DATA, kShareAll, Win::OPEN_ALWAYS));
    if (!file.valid() || !write_all(file.get(), bytes)) {
        return Win::GetLastError();
    }
    return Win::ERROR_SUCCESS;
}

}  // namespace util

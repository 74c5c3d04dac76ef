#pragma once
// A file handle of the launcher's own file calls, closed on every way out.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win/file_information.h"
#include "platform/win/files.h"

namespace util {

inline constexpr std::uint32_t kShareAll = Win::FILE_SHARE_READ | Win::FILE_SHARE_WRITE | Win::FILE_SHARE_DELETE;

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

    // Writes every byte; false (the error left for GetLastError) when a write fails.
    bool write_all(std::string_view bytes) const {
        while (!bytes.empty()) {
            auto chunk = std::uint32_t(std::min<std::size_t>(bytes.size(), 1u << 30));
            std::uint32_t written = 0;
            if (!Win::WriteFile(handle_, bytes.data(), chunk, &written) || written == 0) {
                return false;
            }
            bytes.remove_prefix(written);
        }
        return true;
    }

    // A buffer for reading the file through: `most` bytes, or one more than the file holds, so
    // that a small file, the usual one, neither costs nor clears a large block.
    std::string read_buffer(std::size_t most) const {
        Win::BY_HANDLE_FILE_INFORMATION information;
        if (Win::GetFileInformationByHandle(handle_, &information)) {
            std::uint64_t size = (std::uint64_t(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
            most = std::size_t(std::min<std::uint64_t>(most, size + 1));
        }
        return std::string(most, '\0');
    }

private:
    Win::HANDLE handle_;
};

}  // namespace util

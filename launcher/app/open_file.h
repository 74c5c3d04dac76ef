#pragma once
// A file handle of the launcher's own file calls, closed on every way out.
#include <algorithm>
#include <cstdint>
#include <string_view>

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

private:
    Win::HANDLE handle_;
};

}  // namespace util

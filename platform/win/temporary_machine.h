#pragma once
// For tests: a fresh machine root in a temporary folder, named for this process and removed
// afterwards. Child processes started through CreateProcess see the same machine.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/win/paths.h"

namespace Win {

class TemporaryMachine {
public:
    TemporaryMachine() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantorel-machine-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("no temporary folder for the machine");
        }
        folder_ = pattern;
        std::filesystem::create_directories(folder_ / "machine" / "drive_c");
        SetMachineRoot(folder_ / "machine");
    }
    ~TemporaryMachine() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    TemporaryMachine(const TemporaryMachine&) = delete;
    TemporaryMachine& operator=(const TemporaryMachine&) = delete;

    std::filesystem::path Root() const { return folder_ / "machine"; }
    // A scratch folder outside the machine's drives (reached through Z:).
    std::filesystem::path Scratch() const { return folder_; }
    // The Windows text of a host path.
    std::string Windows(const std::filesystem::path& host) const { return ToWindowsPath(host); }

private:
    std::filesystem::path folder_;
};

}  // namespace Win

#pragma once
// For tests: the launcher in test mode on a fresh machine. VANTOREL_TEST_ROOT names a folder
// of the temporary machine, so that the well-known folders, the settings, the log and the test
// registry all live there; the variable is restored afterwards.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/win/temporary_machine.h"

namespace testing_support {

class Sandbox {
public:
    Sandbox() {
        const char* previous = std::getenv("VANTOREL_TEST_ROOT");
        if (previous != nullptr) {
            previous_ = previous;
        }
        std::filesystem::create_directories(root());
        setenv("VANTOREL_TEST_ROOT", machine_.Windows(root()).c_str(), 1);
    }
    ~Sandbox() {
        if (previous_) {
            setenv("VANTOREL_TEST_ROOT", previous_->c_str(), 1);
        } else {
            unsetenv("VANTOREL_TEST_ROOT");
        }
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    // The test root on the host, and its Windows text.
    std::filesystem::path root() const { return machine_.Scratch() / "root"; }
    std::string root_text() const { return machine_.Windows(root()); }
    const Win::TemporaryMachine& machine() const { return machine_; }

    // A host path under the test root.
    std::filesystem::path at(const std::string& relative) const { return root() / relative; }

    // In one block: the install tests compare programs of tens of megabytes, and test code is
    // built unoptimised, where a character-wise read costs seconds a file.
    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary | std::ios::ate);
        if (!in) return {};
        std::string bytes(static_cast<size_t>(in.tellg()), '\0');
        in.seekg(0);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        bytes.resize(static_cast<size_t>(in.gcount()));
        return bytes;
    }
    static void write(const std::filesystem::path& file, const std::string& bytes) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }

private:
    Win::TemporaryMachine machine_;
    std::optional<std::string> previous_;
};

}  // namespace testing_support

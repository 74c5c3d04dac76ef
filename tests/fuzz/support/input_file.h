#pragma once
// For fuzz targets whose reader reads files: a temporary machine for the whole run, whose
// scratch folder holds the files each input is written to before the reader is called. The
// machine goes at exit.
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/win/temporary_machine.h"

namespace FuzzInput {

class InputFiles {
public:
    // The Windows path of the file at `relative` ("/" between folders) in the scratch folder.
    std::string WindowsPath(const std::string& relative) const { return machine_.Windows(HostPath(relative)); }
    std::string WindowsFolder(const std::string& relative) const {
        return machine_.Windows(HostPath(relative).parent_path());
    }

    // Replaces the file's bytes, creating its folders; the file's Windows path.
    std::string Write(const std::string& relative, std::string_view bytes) const {
        std::filesystem::path path = HostPath(relative);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
        return machine_.Windows(path);
    }

private:
    std::filesystem::path HostPath(const std::string& relative) const { return machine_.Scratch() / relative; }

    Win::TemporaryMachine machine_;
};

}  // namespace FuzzInput

#pragma once
// Runs the stand-in game on a fresh game folder and reads what it left behind.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace TestSupport {

class GameFolder {
public:
    GameFolder();
    ~GameFolder();

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path PluginFolder() const { return path_ / "red4ext" / "plugins" / "VantorelMP"; }

    // gamehost --game-dir <folder> --fps 0 <hostArguments> -- <gameArguments>
    ChildResult Run(const std::vector<std::string>& hostArguments,
                                 const std::vector<std::string>& gameArguments,
                                 const std::vector<std::string>& environment = {}) const;
    // The same, left running for the test to watch and signal.
    std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& hostArguments,
                                        const std::vector<std::string>& gameArguments,
                                        const std::vector<std::string>& environment = {}) const;

    // The boot log's texts without their time stamps; empty when there is no boot log.
    std::vector<std::string> BootLog() const;

private:
    std::vector<std::string> HostCommand(const std::vector<std::string>& hostArguments,
                                         const std::vector<std::string>& gameArguments) const;
    std::vector<std::string> Environment(const std::vector<std::string>& environment) const;

    std::filesystem::path path_;
};

std::string GameHostProgram();

// Where `lines` stand in `output` in this order; "" when they do, else what is missing.
std::string MissingInOrder(const std::string& output, const std::vector<std::string>& lines);

}  // namespace TestSupport

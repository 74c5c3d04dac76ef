#pragma once
// Process-wide state that the commands and the shell share, each piece behind its own lock, held
// only to read or swap one value.
#include <mutex>
#include <optional>
#include <string>

namespace app {

// The start mode, recorded once by app::run before the event loop starts; none before.
void set_start_mode(std::string mode);
std::optional<std::string> start_mode();

struct InstalledLauncher {
    std::string exe;
    std::string dir;
};

// The launcher installed by the last successful inst_install or inst_install_admin of this
// process, which inst_launch starts.
class LastInstall {
public:
    static LastInstall& instance();
    void store(InstalledLauncher installed);
    std::optional<InstalledLauncher> get() const;

private:
    mutable std::mutex mutex_;
    std::optional<InstalledLauncher> installed_;
};

// The self-removal script of the last successful inst_uninstall, started when the setup ends.
class PendingUninstallCommand {
public:
    static PendingUninstallCommand& instance();
    void store(std::string script);
    std::optional<std::string> take();

private:
    std::mutex mutex_;
    std::optional<std::string> script_;
};

}  // namespace app

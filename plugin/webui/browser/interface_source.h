#pragma once
// Where the in-game pages come from: the built-in folder P\ui or a verified server package "ui".
// UiSource reads single files of a source with their checks; the process-wide UiSourceSwitch
// (WebUI::Source) moves the served source to the wanted one only at moments that do not disturb
// the player, and drops a server package for good once one of its files fails its check;
// WebUI::PackageTick drives it from the package service on the game thread.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "plugin/packages/bytes.h"
#include "plugin/packages/manifest.h"
#include "plugin/packages/package_event.h"
#include "plugin/packages/package_info.h"

namespace WebUI {

using Vantorel::Packages::PackageSource;

enum UiSourceResult : uint8_t { kUiFound = 0, kUiNotFound = 1, kUiMismatch = 2 };

inline constexpr uint64_t kMaxUiFileBytes = 33554432;

struct UiSource {
    PackageSource kind = PackageSource::None;
    uint32_t version = 0;
    std::filesystem::path folder;
    std::shared_ptr<const Vantorel::Packages::Manifest> manifest;

    static UiSource BuiltIn(const std::filesystem::path& folder);
    // The server package when it is an acceptable "ui" package, else the built-in folder with
    // the refusal in `error` (emptied first).
    static UiSource FromPackage(const Vantorel::Packages::PackageInfo& info, const std::filesystem::path& builtInFolder,
                                std::string* error);
    // Reads one package-relative file: found, not found (path refused, no manifest line, no
    // regular file in the built-in folder) or mismatch (a server file missing, too large or not
    // as its manifest line says). `bytes` holds the content only when found.
    static UiSourceResult ReadFile(const UiSource& source, std::string_view path, Vantorel::Packages::Bytes& bytes);
    static bool Equals(const UiSource& a, const UiSource& b);
    // "built-in" or "server package version N".
    static std::string VersionText(const UiSource& source);
};

class UiSourceSwitch {
public:
    explicit UiSourceSwitch(UiSource builtIn);

    void SetWanted(const UiSource& source, double now);
    // True once for each server package version found not to match; the built-in source is
    // then wanted.
    bool MarkFailed(const UiSource& source, double now);
    bool ShouldSwitch(bool ready, bool focused, double now);
    UiSource Commit(double now);
    UiSource Active();
    UiSource Wanted();

private:
    std::mutex mutex_;
    const UiSource builtIn_;
    UiSource active_;
    UiSource wanted_;
    std::optional<UiSource> failed_;
    double wantedSince_ = 0;
    std::optional<double> lastCommit_;
};

// The process-wide switch, made on first use with P\ui as its built-in source.
UiSourceSwitch& Source();
std::filesystem::path BuiltInFolder();

// Seconds of the steady clock, the one clock of the switch and the reload watchdog.
double SteadySeconds();

// Game thread, every tick; works at most four times a second.
void PackageTick();
// Logs the package service's news about the "ui" package.
void OnPackageEvent(const Vantorel::Packages::PackageEvent& event);

// Tests: forgets the tick's time, subscription and last refusal, and rebuilds the switch.
void ResetInterfaceSourceForTesting();

}  // namespace WebUI

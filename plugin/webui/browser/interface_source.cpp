/*
 * Decides which interface files the player gets and reads each one with its checks. PackageTick,
 * run on the game thread, asks the package service for the "ui" package, turns it into a UiSource
 * and hands it to the process-wide UiSourceSwitch as the wanted source. When ShouldSwitch agrees,
 * CommitSource makes that source active and reloads a ready page. Reads go through
 * UiSource::ReadFile, which compares server files with their manifest and serves built-in ones
 * unverified. The switch guards its sources and times with its own mutex, while the tick state
 * belongs to PackageTick and its helpers.
 */
#include "plugin/webui/browser/interface_source.h"

#include <atomic>
#include <vector>

#include "platform/win/clock.h"
#include "platform/win/paths.h"
#include "plugin/packages/cache_path.h"
#include "plugin/packages/digest.h"
#include "plugin/packages/file_read.h"
#include "plugin/packages/package_path.h"
#include "plugin/packages/package_service.h"
#include "plugin/webui/browser/bridge.h"
#include "plugin/webui/browser/client.h"
#include "plugin/webui/browser/host_state.h"
#include "plugin/webui/shared/boot_log.h"

namespace WebUI {
namespace Packages = Vantorel::Packages;

namespace {

constexpr double kTickSeconds = 0.25;
// A ready page is switched only after the wanted source has stayed the same this long, so a short
// flicker between sources causes no reload.
constexpr double kSettleSeconds = 0.5;
constexpr double kCommitSpacingSeconds = 3.0;

bool IsServer(const UiSource& source) { return source.kind == PackageSource::Server; }

// A link anywhere below the source's folder could lead a read out of it: for a server package the
// file is then not on disk as verified, and the built-in folder has no such file.
bool ReadBelow(const UiSource& source, const std::filesystem::path& file, Packages::Bytes& bytes) {
    // The link check runs first, so a file reached through a link is not even opened. A file of
    // exactly kMaxUiFileBytes still passes.
    return !Packages::HasLinkBelow(source.folder, file) && Packages::ReadFileLimited(file, kMaxUiFileBytes, bytes);
}

UiSourceResult ReadServerFile(const UiSource& source, const std::filesystem::path& file, std::string_view path,
                              Packages::Bytes& bytes) {
    // Without a manifest nothing can be compared, so the answer is a mismatch and not a missing
    // file.
    if (!source.manifest) return kUiMismatch;
    const Packages::ManifestFile* line = source.manifest->FindFile(path);
    if (!line) return kUiNotFound;
    std::optional<Packages::Sha256Digest> digest;
    // The digest stays empty when the read fails or the size differs, so only content of the
    // listed length is hashed. A listed file that is missing on disk therefore ends as a mismatch
    // too.
    if (ReadBelow(source, file, bytes) && bytes.size() == line->size) {
        digest = Packages::Sha256(bytes);
    }
    if (digest && *digest == line->sha256) return kUiFound;
    bytes.clear();
    return kUiMismatch;
}

// The built-in folder has no manifest: its regular files are served as they are.
UiSourceResult ReadBuiltInFile(const UiSource& source, const std::filesystem::path& file, Packages::Bytes& bytes) {
    if (ReadBelow(source, file, bytes)) return kUiFound;
    bytes.clear();
    return kUiNotFound;
}

struct PackageTickState {
    double lastTick = 0;
    bool ticked = false;
    std::atomic<bool> subscribed{false};
    std::string lastPackageError;
};

// The state is created on first use and never destroyed, so a late call during process exit still
// finds it.
PackageTickState& TickState() {
    static auto* state = new PackageTickState();
    return *state;
}

std::atomic<UiSourceSwitch*> sourceSwitch{nullptr};
std::mutex sourceCreation;

void WantFromPackages(UiSourceSwitch& source, double now) {
    Packages::PackageService& service = Packages::PackageService::Instance();
    // While the service is inactive or not ready, the wanted source is left as it is and does not
    // fall back to the built-in one.
    if (!service.IsActive() || !service.IsReady()) return;
    std::filesystem::path builtIn = BuiltInFolder();
    std::string error;
    source.SetWanted(UiSource::FromPackage(service.Find("ui"), builtIn, &error), now);
    PackageTickState& state = TickState();
    // The same refusal comes back on each tick and is logged once. An accepted package empties the
    // remembered text, so a later refusal is logged again even with the same words.
    if (error == state.lastPackageError) return;
    state.lastPackageError = error;
    if (!error.empty()) Log("interface package is not used: " + error + ", the built-in interface stays");
}

void CommitSource(UiSourceSwitch& source, double now) {
    // The commit comes before the reload, so that the switch already holds the new source when the
    // page loads again. Before the host is ready, the commit is all that happens.
    UiSource active = source.Commit(now);
    Log("interface source is now the " + UiSource::VersionText(active));
    if (!IsReady()) return;
    SetVisible(false);
    MarkReloadPending(now);
    Cef::Reload();
}

}  // namespace

UiSource UiSource::BuiltIn(const std::filesystem::path& folder) {
    UiSource source;
    source.kind = PackageSource::BuiltIn;
    source.folder = folder;
    return source;
}

UiSource UiSource::FromPackage(const Packages::PackageInfo& info, const std::filesystem::path& builtInFolder,
                               std::string* error) {
    if (error) error->clear();
    // A package that is not from the server is no refusal: the error stays empty and the caller's
    // built-in folder is used, not the one in info.
    if (info.source != PackageSource::Server) return BuiltIn(builtInFolder);
    auto refuse = [&](const char* reason) {
        if (error) *error = reason;
        return BuiltIn(builtInFolder);
    };
    // This check must stay first, because the ones after it dereference the manifest.
    if (!info.manifest || info.folder.empty()) return refuse("the package has no manifest");
    if (info.name != "ui" || info.manifest->name != "ui") return refuse("the package name is not ui");
    if (info.manifest->type != Packages::PackageType::Ui) return refuse("the package type is not ui");
    if (info.manifest->api > 1) return refuse("the package needs a newer client");
    if (!info.manifest->FindFile("index.html")) return refuse("the package has no index.html");
    UiSource source;
    source.kind = PackageSource::Server;
    source.version = info.manifest->version;
    source.folder = info.folder;
    source.manifest = info.manifest;
    return source;
}

UiSourceResult UiSource::ReadFile(const UiSource& source, std::string_view path, Packages::Bytes& bytes) {
    bytes.clear();
    if (source.folder.empty()) return kUiNotFound;
    // The path is checked before it is joined to the folder, so a refused path such as
    // "../ui/index.html" never reaches the disk.
    if (Packages::CheckFilePath(path, Packages::PackageType::Ui)) return kUiNotFound;
    std::filesystem::path file = Packages::JoinPath(source.folder, path);
    if (IsServer(source)) return ReadServerFile(source, file, path, bytes);
    return ReadBuiltInFile(source, file, bytes);
}

// The manifest is left out: a fresh manifest object for the same kind, version and folder does not
// count as a new source.
bool UiSource::Equals(const UiSource& a, const UiSource& b) {
    return a.kind == b.kind && a.version == b.version && a.folder == b.folder;
}

std::string UiSource::VersionText(const UiSource& source) {
    if (IsServer(source)) return "server package version " + std::to_string(source.version);
    return "built-in";
}

UiSourceSwitch::UiSourceSwitch(UiSource builtIn) : builtIn_(builtIn), active_(builtIn), wanted_(builtIn) {}

void UiSourceSwitch::SetWanted(const UiSource& source, double now) {
    std::lock_guard lock(mutex_);
    // The tick offers a failed package again each time, so it is replaced here by the built-in
    // source. An unchanged wish returns early and keeps wantedSince_, otherwise repeated ticks
    // would restart the settling time forever.
    const UiSource& wanted = IsServer(source) && failed_ && UiSource::Equals(source, *failed_) ? builtIn_ : source;
    if (UiSource::Equals(wanted, wanted_)) return;
    wanted_ = wanted;
    wantedSince_ = now;
}

bool UiSourceSwitch::MarkFailed(const UiSource& source, double now) {
    if (!IsServer(source)) return false;
    std::lock_guard lock(mutex_);
    if (failed_ && UiSource::Equals(*failed_, source)) return false;
    failed_ = source;
    // If another source is wanted by now, that wish stands. The active source changes only with
    // the next Commit.
    if (UiSource::Equals(wanted_, source)) {
        wanted_ = builtIn_;
        wantedSince_ = now;
    }
    return true;
}

// A host that is not ready takes a change at once, whatever the focus or the times. Otherwise both
// waits must be over: wanted since 10.0 with the last commit at 8.0, the switch may happen from
// 11.0, as settling ends at 10.5 and spacing at 11.0.
bool UiSourceSwitch::ShouldSwitch(bool ready, bool focused, double now) {
    std::lock_guard lock(mutex_);
    if (UiSource::Equals(wanted_, active_)) return false;
    if (!ready) return true;
    if (focused) return false;
    if (now - wantedSince_ < kSettleSeconds) return false;
    if (!lastCommit_) return true;
    return now - *lastCommit_ >= kCommitSpacingSeconds;
}

UiSource UiSourceSwitch::Commit(double now) {
    std::lock_guard lock(mutex_);
    // Commit checks no times itself; callers ask ShouldSwitch first. A commit that changes nothing
    // leaves lastCommit_ alone, so it does not delay the next real one.
    if (!UiSource::Equals(wanted_, active_)) {
        active_ = wanted_;
        lastCommit_ = now;
    }
    return active_;
}

UiSource UiSourceSwitch::Active() {
    std::lock_guard lock(mutex_);
    return active_;
}

UiSource UiSourceSwitch::Wanted() {
    std::lock_guard lock(mutex_);
    return wanted_;
}

std::filesystem::path BuiltInFolder() {
    // If the path cannot be mapped, the folder is empty and ReadFile answers kUiNotFound for each
    // path.
    return Win::ToHostPath(PluginFolder() + "\\ui").value_or(std::filesystem::path());
}

UiSourceSwitch& Source() {
    if (UiSourceSwitch* source = sourceSwitch.load()) return *source;
    std::lock_guard lock(sourceCreation);
    // The second check under the lock keeps two first callers from each making a switch.
    if (!sourceSwitch.load()) sourceSwitch.store(new UiSourceSwitch(UiSource::BuiltIn(BuiltInFolder())));
    return *sourceSwitch.load();
}

double SteadySeconds() { return static_cast<double>(Win::SteadyClockNs()) / 1e9; }

void PackageTick() {
    double now = SteadySeconds();
    PackageTickState& state = TickState();
    // The ticked flag lets the first call through whatever the clock shows.
    if (state.ticked && now - state.lastTick < kTickSeconds) return;
    state.ticked = true;
    state.lastTick = now;
    if (ReloadOverdue(now)) {
        Log("the interface did not report a finished reload in time");
        FlushPendingEmits();
    }
    UiSourceSwitch& source = Source();
    if (!state.subscribed.exchange(true)) {
        Packages::PackageService::Instance().Subscribe([](const Packages::PackageEvent& event) { OnPackageEvent(event); });
    }
    WantFromPackages(source, now);
    if (source.ShouldSwitch(IsReady(), IsFocused(), now)) CommitSource(source, now);
}

// This only logs. The source itself changes through the tick, which asks the service for the
// package again.
void OnPackageEvent(const Packages::PackageEvent& event) {
    if (event.name != "ui") return;
    switch (event.kind) {
    case Packages::PackageEventKind::Ready:
        Log("interface package version " + std::to_string(event.version) + " is ready");
        break;
    case Packages::PackageEventKind::Rejected:
        Log("interface package is rejected: " + event.message);
        break;
    case Packages::PackageEventKind::NoLongerServed:
        Log("the server no longer gives the interface package");
        break;
    case Packages::PackageEventKind::ListFailure:
        break;
    }
}

void ResetInterfaceSourceForTesting() {
    PackageTickState& state = TickState();
    state.ticked = false;
    state.lastTick = 0;
    state.lastPackageError.clear();
    std::lock_guard lock(sourceCreation);
    // The old switch may still be read by a request in flight, so it is kept.
    static std::vector<std::unique_ptr<UiSourceSwitch>> retired;
    if (UiSourceSwitch* old = sourceSwitch.load()) retired.emplace_back(old);
    // The built-in folder is worked out anew here, so a test sets its plug-in folder before this
    // call.
    sourceSwitch.store(new UiSourceSwitch(UiSource::BuiltIn(BuiltInFolder())));
}

}  // namespace WebUI

/*
 * Keeps a table of the packages a server lists and moves each one from queued to ready or
 * rejected. A list message updates the table and fills the queue, which is then drained in order:
 * each package is tried from the local cache first and otherwise takes the single download slot.
 * FirstRequest, OnMessage and Tick store the given time before anything else, because new
 * deadlines are computed from it. Outcomes are collected as events until the owner takes them.
 */
#include "plugin/packages/package_client.h"

#include <algorithm>
#include <utility>

#include "plugin/packages/ascii.h"
#include "plugin/packages/cache_path.h"

namespace Vantorel::Packages {

namespace fs = std::filesystem;

namespace {

// The size limits are inclusive. A manifest size of 0 fails, while a total size of 0 passes, since
// a package may hold nothing but empty files.
bool IsWithinListLimits(const PackageListEntry& entry) {
  return IsPackageType(entry.type) && entry.manifestSize >= 1 &&
         entry.manifestSize <= kMaxManifestBytes && entry.totalSize <= kMaxPackageBytes;
}

}  // namespace

PackageClient::PackageClient(ClientConfig config, SendFunction send, LogFunction log,
                             std::stop_token cancel)
    : config_(std::move(config)),
      cache_(CacheRootPath(config_.cacheDir)),
      send_(std::move(send)),
      log_(std::move(log)),
      cancel_(std::move(cancel)) {}

PackageClient::~PackageClient() = default;

std::string PackageClient::ShortHash(const Sha256Digest& manifestHash) {
  return ToHex(ByteView(manifestHash.data(), 8));
}

void PackageClient::FirstRequest(double now) {
  now_ = now;
  listRetries_ = 0;
  RequestList();
}

void PackageClient::OnMessage(ByteView message, double now) {
  now_ = now;
  // An empty message has no type byte, so message[0] below would read out of range.
  if (message.empty() || Cancelled()) return;
  const ByteView payload = message.subspan(1);
  // A type byte without a matching case does nothing here and is thereby ignored.
  switch (static_cast<ServerMessageType>(message[0])) {
    case ServerMessageType::List:
      OnList(payload);
      break;
    case ServerMessageType::Chunk:
      OnChunk(payload);
      break;
    case ServerMessageType::Refusal:
      OnRefusal(payload);
      break;
    case ServerMessageType::Changed:
      if (!payload.empty()) break;
      Log(LogLevel::Info, "the server changed its packages, asking for the list again");
      listRetries_ = 0;
      RequestList();
      break;
  }
  // The message may have filled the queue or freed the download slot, so the next package starts
  // in the same call.
  StartNextDownload();
}

void PackageClient::Tick(double now) {
  now_ = now;
  if (Cancelled()) return;
  if (listPending_ && now > listDeadline_) {
    // The first request is not counted. With retries at 3 the list is requested four times, and
    // the fourth time-out gives up.
    if (++listRetries_ > config_.retries) {
      // Without this the same time-out would fire again on the next Tick, and IsBusy would stay
      // true.
      listPending_ = false;
      Log(LogLevel::Warning, "the server did not send its package list, built-in content stays");
      events_.push_back({PackageEventKind::ListFailure, "", 0, "no answer"});
    } else {
      RequestList();
    }
  }
  if (download_ && now > download_->deadline) {
    // The pointer is used unchecked: Withdraw closes a running download before it erases the table
    // entry.
    PackageState* state = CurrentPackage();
    if (++download_->timeouts > config_.retries) {
      // A time-out says nothing against the data received so far, so the partial folder is not
      // removed.
      Reject(*state, "the download timed out", Partial::Keep);
    } else {
      Log(LogLevel::Warning, "package " + state->name + ": no data from the server, asking again");
      RequestRange();
    }
  }
  StartNextDownload();
}

std::vector<PackageEvent> PackageClient::TakeEvents() { return std::exchange(events_, {}); }

bool PackageClient::IsBusy() const { return listPending_ || download_ || !queue_.empty(); }

void PackageClient::RequestList() {
  // A call while a request is still open moves the deadline and sends another one. The first list
  // to arrive then settles both.
  listPending_ = true;
  listDeadline_ = now_ + config_.listTimeout;
  send_(WriteListRequest());
}

void PackageClient::OnList(ByteView payload) {
  const std::optional<std::vector<PackageListEntry>> list = ParsePackageList(payload);
  // Cleared before the result is examined, so a malformed answer also ends the wait and is not
  // followed by time-out retries.
  listPending_ = false;
  if (!list) {
    Log(LogLevel::Warning, "the package list from the server is malformed, built-in content stays");
    events_.push_back({PackageEventKind::ListFailure, "", 0, "malformed list"});
    return;
  }
  for (auto it = packages_.begin(); it != packages_.end();) {
    const bool listed = std::any_of(list->begin(), list->end(), [&](const PackageListEntry& e) {
      return e.name == it->first;
    });
    if (listed) {
      ++it;
      continue;
    }
    // Withdraw erases the entry, so its successor is taken first. Erasing from a std::map leaves
    // the other iterators valid.
    auto next = std::next(it);
    Withdraw(it);
    it = next;
  }
  for (const PackageListEntry& entry : *list) Enlist(entry);
}

void PackageClient::Withdraw(const PackageTable::iterator& it) {
  const PackageState& state = it->second;
  if (download_ && download_->name == state.name) CloseDownload();
  Log(LogLevel::Info, "package " + state.name + " is no longer served, built-in content is used");
  // The version is 0 if no version of this package ever became ready.
  events_.push_back({PackageEventKind::NoLongerServed, state.name, state.readyVersion, ""});
  std::erase(queue_, state.name);
  // `state` refers into this entry, so the erase comes last.
  packages_.erase(it);
}

void PackageClient::Enlist(const PackageListEntry& entry) {
  auto known = packages_.find(entry.name);
  // The manifest hash decides whether anything changed. A package queued, downloading or ready
  // under the same hash is left alone, while a rejected one gets another attempt with each new
  // list.
  if (known != packages_.end() && known->second.manifestHash == entry.manifestHash &&
      known->second.status != PackageStatus::Rejected) {
    return;
  }
  if (download_ && download_->name == entry.name) CloseDownload();
  std::erase(queue_, entry.name);
  // The ready fields of an existing entry are not touched, so an older verified version stays in
  // use while the new one waits.
  PackageState& state = packages_[entry.name];
  state.name = entry.name;
  state.version = entry.version;
  state.manifestHash = entry.manifestHash;
  state.manifestSize = static_cast<std::uint32_t>(entry.manifestSize);
  state.totalSize = entry.totalSize;
  state.status = PackageStatus::Queued;
  state.bytesDone = 0;
  state.reason.clear();
  // The check reads the entry and not the narrowed copy in `state`, so a manifest size too large
  // for 32 bits is still rejected.
  if (!IsWithinListLimits(entry)) {
    Reject(state, "the list entry is over the limits", Partial::Keep);
    return;
  }
  // The cast waits until the limits check has accepted the number as a package type.
  state.type = static_cast<PackageType>(entry.type);
  queue_.push_back(entry.name);
}

void PackageClient::StartNextDownload() {
  // A package settled from the cache leaves the slot free, so one call can work through several
  // until a download occupies it.
  while (!download_ && !queue_.empty() && !Cancelled()) {
    const std::string name = std::move(queue_.front());
    queue_.pop_front();
    auto it = packages_.find(name);
    if (it == packages_.end() || it->second.status != PackageStatus::Queued) continue;
    if (!UseCachedPackage(it->second)) BeginDownload(it->second);
  }
}

// True means that no download should follow. That covers a ready package, but also a version rule
// rejection and a cancelled check.
bool PackageClient::UseCachedPackage(PackageState& state) {
  const std::string hash16 = ShortHash(state.manifestHash);
  const fs::path folder = cache_.StoreFolder(state.name, hash16);
  std::error_code error;
  // symlink_status does not follow links, so a link in place of the folder is not taken for a
  // directory. A missing folder or an error also ends in a download.
  const fs::file_status status = fs::symlink_status(folder, error);
  if (!fs::is_directory(status) || HasLinkBelow(cache_.Root(), folder)) return false;
  Manifest manifest;
  std::string reason;
  if (!PackageCache::VerifyCached(folder, config_.trustedKeys, state.manifestHash, manifest, reason,
                                  cancel_)) {
    // A cut-short check says nothing about the copy, so it stays.
    if (Cancelled()) return true;
    Log(LogLevel::Warning, "cached package " + state.name + " failed the check (" + reason +
                               "), downloading it again");
    RemoveTree(folder);
    return false;
  }
  // The copy itself passed the check, so it stays on disk. Downloading the same manifest again
  // would meet the same rules.
  if (auto broken = CheckVersionRules(manifest, state)) {
    Reject(state, *broken, Partial::Keep);
    return true;
  }
  MakeReady(state, folder, std::make_shared<const Manifest>(std::move(manifest)), "cache");
  return true;
}

std::optional<std::string> PackageClient::CheckVersionRules(const Manifest& manifest,
                                                            const PackageState& state) const {
  // The hash ties the manifest to the list entry, but the entry's other fields are separate claims
  // and must agree with it.
  if (manifest.name != state.name || manifest.version != state.version ||
      manifest.type != state.type || manifest.totalSize != state.totalSize) {
    return "the manifest differs from the server list";
  }
  if (manifest.api >= 2) {
    return "the package needs a newer client (api " + std::to_string(manifest.api) + ")";
  }
  // Once a version was ready from this server, the server cannot make the client go back.
  const std::uint32_t floor = cache_.ReadFloor(config_.serverId, state.name);
  // With a floor of 5, version 4 is refused and version 5 passes, so the current version can be
  // used again.
  if (manifest.version < floor) {
    return "version " + std::to_string(manifest.version) + " is older than " +
           std::to_string(floor) + " already seen on this server";
  }
  return std::nullopt;
}

void PackageClient::MakeReady(PackageState& state, const fs::path& folder,
                              std::shared_ptr<const Manifest> manifest, std::string_view source) {
  state.status = PackageStatus::Ready;
  state.bytesDone = state.totalSize;
  state.reason.clear();
  state.hasReady = true;
  state.readyVersion = state.version;
  state.readyHash = state.manifestHash;
  state.readyFolder = folder;
  state.readyManifest = std::move(manifest);
  const std::string hash16 = ShortHash(state.manifestHash);
  cache_.Touch(state.name, hash16);
  // A failed write does not undo the readiness. It only means that the floor may stay lower for
  // later connections.
  if (!cache_.WriteFloor(config_.serverId, state.name, state.version)) {
    Log(LogLevel::Warning, "cannot record version " + std::to_string(state.version) +
                               " of package " + state.name + " as seen on this server");
  }
  cache_.Prune(state.name, hash16, config_.keptVersions);
  Log(LogLevel::Info, "package " + state.name + " version " + std::to_string(state.version) +
                          " is ready (" + std::string(source) + ", manifest " +
                          ToHex(state.manifestHash) + ")");
  events_.push_back({PackageEventKind::Ready, state.name, state.version, std::string(source)});
}

void PackageClient::Reject(PackageState& state, const std::string& reason, Partial partial) {
  if (download_ && download_->name == state.name) {
    // Copied because the path belongs to the download that CloseDownload ends.
    const fs::path partialFolder = download_->partialFolder;
    CloseDownload();
    if (partial == Partial::Remove) RemoveTree(partialFolder);
  }
  state.status = PackageStatus::Rejected;
  state.reason = reason;
  // An older version in use is dropped as well. readyVersion and readyHash keep their old values,
  // so they count only while hasReady is true.
  state.hasReady = false;
  state.readyFolder.clear();
  state.readyManifest.reset();
  Log(LogLevel::Warning, "package " + state.name + " version " + std::to_string(state.version) +
                             " is rejected: " + reason + ", built-in content is used");
  events_.push_back({PackageEventKind::Rejected, state.name, state.version, reason});
}

void PackageClient::Log(LogLevel level, const std::string& text) const {
  // The log function may be empty, and calling an empty std::function would throw.
  if (log_) log_(level, text);
}

}  // namespace Vantorel::Packages

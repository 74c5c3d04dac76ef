#pragma once
// The client half of the package protocol for one connection to a game server. It asks for the
// server's package list, uses verified copies from the cache or downloads packages one at a
// time (manifest, signature, then each file in ranges of at most 64 KiB), verifies everything,
// installs the result and keeps the version of each package that is ready for use.
//
// A state machine without threads or clock: the owner feeds it messages and the time, and takes
// its events. A stop requested through `cancel` ends any work in progress at the next file or
// hash block; after that the client does nothing more and is only to be destroyed.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <vector>

#include "plugin/packages/bytes.h"
#include "plugin/packages/client_config.h"
#include "plugin/packages/durable_write.h"
#include "plugin/packages/log_level.h"
#include "plugin/packages/manifest.h"
#include "plugin/packages/package_cache.h"
#include "plugin/packages/package_event.h"
#include "plugin/packages/package_wire.h"

namespace Vantorel::Packages {

enum class PackageStatus : std::uint8_t { Queued = 0, Downloading = 1, Ready = 2, Rejected = 3 };

// What the client knows of one listed package.
struct PackageState {
  std::string name;
  PackageStatus status = PackageStatus::Queued;
  // As the latest list gave them.
  std::uint32_t version = 0;
  PackageType type = PackageType::Data;
  Sha256Digest manifestHash{};
  std::uint32_t manifestSize = 0;
  std::uint64_t totalSize = 0;
  std::uint64_t bytesDone = 0;  // bytes of the package already present
  std::string reason;           // the last rejection reason
  // The verified version in use; kept while a newer one downloads, cleared by a rejection.
  bool hasReady = false;
  std::uint32_t readyVersion = 0;
  Sha256Digest readyHash{};
  std::filesystem::path readyFolder;
  std::shared_ptr<const Manifest> readyManifest;
};

enum class DownloadStage : std::uint8_t { Manifest = 0, Signature = 1, Files = 2 };

// The one download in progress.
struct DownloadState {
  std::string name;
  std::string hash16;
  std::filesystem::path partialFolder;
  DownloadStage stage = DownloadStage::Manifest;
  Bytes manifestBytes;
  Bytes signatureBytes;
  std::shared_ptr<const Manifest> manifest;
  // File digest in hex -> an identical file of an older cached version.
  std::unordered_map<std::string, std::filesystem::path> reuse;
  std::size_t fileNumber = 0;
  bool retrying = false;
  OutputFile partStream;
  std::filesystem::path partPath;
  std::filesystem::path finalPath;
  std::uint16_t partNumber = kManifestPart;
  std::uint64_t partSize = 0;
  std::uint64_t offset = 0;
  std::uint64_t rangeEnd = 0;
  std::uint32_t requestId = 0;
  double deadline = 0;
  std::uint64_t timeouts = 0;
};

class PackageClient {
 public:
  using SendFunction = std::function<void(Bytes message)>;
  using PackageTable = std::map<std::string, PackageState, std::less<>>;

  PackageClient(ClientConfig config, SendFunction send, LogFunction log,
                std::stop_token cancel = {});
  ~PackageClient();
  PackageClient(const PackageClient&) = delete;
  PackageClient& operator=(const PackageClient&) = delete;

  // Asks for the package list; called once, right after construction. `now` is seconds of a
  // monotonic clock, for this and every other call.
  void FirstRequest(double now);
  // One package message from the server.
  void OnMessage(ByteView message, double now);
  // Time-outs and queue progress; called after each batch of messages and at least every 200 ms.
  void Tick(double now);
  // The events since the last call, oldest first.
  std::vector<PackageEvent> TakeEvents();

  const PackageTable& Packages() const { return packages_; }
  // A list request is unanswered, a download runs or a package waits for one.
  bool IsBusy() const;

  // The first 16 hex digits of a manifest hash: the package's folder name in the cache.
  static std::string ShortHash(const Sha256Digest& manifestHash);

 private:
  enum class Partial { Keep, Remove };

  // List and table (package_client.cpp).
  void RequestList();
  void OnList(ByteView payload);
  void Withdraw(const PackageTable::iterator& it);
  void Enlist(const PackageListEntry& entry);
  void StartNextDownload();
  bool UseCachedPackage(PackageState& state);
  std::optional<std::string> CheckVersionRules(const Manifest& manifest,
                                               const PackageState& state) const;
  void MakeReady(PackageState& state, const std::filesystem::path& folder,
                 std::shared_ptr<const Manifest> manifest, std::string_view source);
  void Reject(PackageState& state, const std::string& reason, Partial partial);
  void Log(LogLevel level, const std::string& text) const;
  bool Cancelled() const { return cancel_.stop_requested(); }

  // One download (package_download.cpp).
  void BeginDownload(PackageState& state);
  void RequestRange();
  void OnChunk(ByteView payload);
  void OnRefusal(ByteView payload);
  void OnPartComplete(PackageState& state);
  void OnManifestComplete(PackageState& state);
  void OnSignatureComplete(PackageState& state);
  void OnFileComplete(PackageState& state);
  void FillReuseMap();
  void ContinueFiles(PackageState& state);
  bool PrepareFile(PackageState& state, const ManifestFile& file);
  bool PrepareEmptyFile(PackageState& state, const ManifestFile& file);
  std::uint64_t ResumePoint(const ManifestFile& file);
  void FetchFile(PackageState& state, const ManifestFile& file, std::uint64_t resumeAt);
  bool PublishPart(PackageState& state);
  void FinishDownload(PackageState& state);
  void CloseDownload();
  PackageState* CurrentPackage();

  ClientConfig config_;
  PackageCache cache_;
  SendFunction send_;
  LogFunction log_;
  std::stop_token cancel_;
  PackageTable packages_;
  std::deque<std::string> queue_;
  std::optional<DownloadState> download_;
  std::vector<PackageEvent> events_;
  bool listPending_ = false;
  double listDeadline_ = 0;
  std::uint32_t listRetries_ = 0;
  std::uint32_t requestCounter_ = 0;
  double now_ = 0;  // the time of the call being handled
};

}  // namespace Vantorel::Packages

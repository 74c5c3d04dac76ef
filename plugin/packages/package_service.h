#pragma once
// The package service: the process-wide front of the package side. The plug-in core configures
// it before each connection attempt, starts it when the login is accepted, stops it when the
// connection ends, hands it every package message from the server and pumps it once a frame.
// A worker thread runs the protocol client of the current connection; messages and events cross
// between it and the game thread in batches at Pump, so the game thread never waits for the disk
// or the network. Every call is safe from any thread, except that Start and Stop must not run on
// the worker (they join it). Start throws std::system_error when the thread cannot be made.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "plugin/packages/bytes.h"
#include "plugin/packages/client_config.h"
#include "plugin/packages/log_level.h"
#include "plugin/packages/package_event.h"
#include "plugin/packages/package_info.h"

namespace Vantorel::Packages {

// The most bytes that may wait for the worker.
inline constexpr std::uint64_t kInboxLimit = 8u << 20;

class PackageService {
 public:
  using Subscriber = std::function<void(const PackageEvent&)>;

  // The one service of the process, made on first use and never destroyed.
  static PackageService& Instance();

  // Tests make services of their own; one is stopped when destroyed.
  PackageService() = default;
  ~PackageService();
  PackageService(const PackageService&) = delete;
  PackageService& operator=(const PackageService&) = delete;

  // Keeps the cache folder, the log function and the trusted keys for the next start.
  void Configure(std::filesystem::path cacheDir, LogFunction log, std::vector<PublicKey> trustedKeys);
  // Makes built-in content available under the name (ignored for a name that is not a package
  // name).
  void RegisterBuiltIn(std::string name, std::filesystem::path folder, std::uint32_t version);
  // A fresh client for a new connection; the server id is the address, a colon and the decimal
  // port. Without a configured cache folder nothing starts.
  void Start(const std::string& serverId);
  // Ends the client and forgets the server's packages; never waits for a check in progress.
  void Stop();
  // One package message's payload from the server; dropped while no client runs or when the
  // waiting messages would pass kInboxLimit.
  void Receive(ByteView payload);
  // Hands every queued outgoing package message to `send`, then delivers the queued events to
  // the subscribers. Neither runs under the service's lock.
  void Pump(const std::function<void(Bytes)>& send);

  // A ready server package shadows built-in content of the same name.
  PackageInfo Find(const std::string& name) const;
  // No list request is unanswered, no download runs and none waits (true while no client runs).
  bool IsReady() const;
  // A client was started and not stopped. Takes no lock.
  bool IsActive() const { return active_.load(); }
  // Subscribers live as long as the service; the first gets id 1.
  std::uint64_t Subscribe(Subscriber subscriber);

#ifndef VANTOREL_RELEASE
  // Test seam: runs where the worker thread is made; an exception from it stands for a failed
  // thread creation.
  void SetThreadStartHook(std::function<void()> hook) { threadStartHook_ = std::move(hook); }
#endif

 private:
  struct BuiltIn {
    std::filesystem::path folder;
    std::uint32_t version = 0;
  };

  void Run(ClientConfig config, LogFunction log, std::stop_token cancel);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::thread worker_;
  // The client's cancellation, so that a stop ends a check or a download in progress at once.
  std::stop_source cancel_;
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> active_{false};
  std::filesystem::path cacheDir_;
  LogFunction log_;
  std::vector<PublicKey> trustedKeys_;
  std::map<std::string, BuiltIn, std::less<>> builtIn_;
  std::map<std::string, PackageInfo, std::less<>> server_;
  std::vector<Bytes> inbox_;
  std::uint64_t inboxBytes_ = 0;
  std::vector<Bytes> outbox_;
  std::vector<PackageEvent> events_;
  std::map<std::uint64_t, Subscriber> subscribers_;
  std::uint64_t nextId_ = 0;
  bool ready_ = true;
#ifndef VANTOREL_RELEASE
  std::function<void()> threadStartHook_;
#endif
};

}  // namespace Vantorel::Packages

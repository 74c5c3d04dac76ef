/*
 * Joins the worker and its callers through queues and a table guarded by one mutex. Receive fills
 * inbox_ and wakes the worker; Run feeds the messages to its PackageClient, whose requests go to
 * outbox_ and whose events go to events_, and Pump empties both on the caller's thread. After each
 * batch the worker rebuilds server_, which Find searches before builtIn_. Start ends the previous
 * worker before it makes a new one, and Stop joins the worker before it clears the shared state.
 */
#include "plugin/packages/package_service.h"

#include <chrono>
#include <utility>

#include "plugin/packages/package_client.h"
#include "plugin/packages/package_path.h"

namespace Vantorel::Packages {
namespace {

// Bounds the wait in Run, so that the client's Tick runs even when no message arrives.
constexpr auto kWorkerWake = std::chrono::milliseconds(200);

double NowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

PackageService& PackageService::Instance() {
  // Never destroyed: the plug-in stops it at unload, and nothing may run its destructor while a
  // late caller still uses it.
  static PackageService* const service = new PackageService();
  return *service;
}

PackageService::~PackageService() { Stop(); }

void PackageService::Configure(std::filesystem::path cacheDir, LogFunction log,
                               std::vector<PublicKey> trustedKeys) {
  std::lock_guard lock(mutex_);
  cacheDir_ = std::move(cacheDir);
  log_ = std::move(log);
  trustedKeys_ = std::move(trustedKeys);
}

void PackageService::RegisterBuiltIn(std::string name, std::filesystem::path folder,
                                     std::uint32_t version) {
  if (!IsPackageName(name)) return;
  std::lock_guard lock(mutex_);
  builtIn_[std::move(name)] = {std::move(folder), version};
}

void PackageService::Start(const std::string& serverId) {
  // Assigning to a thread that is still joinable would end the process, so the old worker is
  // joined first.
  Stop();
  ClientConfig config;
  LogFunction log;
  {
    std::lock_guard lock(mutex_);
    if (cacheDir_.empty()) return;
    config.cacheDir = cacheDir_;
    config.trustedKeys = trustedKeys_;
    config.serverId = serverId;
    log = log_;
    ready_ = false;
  }
  stopRequested_ = false;
  // A stop source cannot be reset after a request, so a new client needs a new one.
  cancel_ = std::stop_source();
  active_ = true;
  try {
#ifndef VANTOREL_RELEASE
    if (threadStartHook_) threadStartHook_();
#endif
    worker_ = std::thread(&PackageService::Run, this, std::move(config), std::move(log), cancel_.get_token());
  } catch (...) {
    active_ = false;
    std::lock_guard lock(mutex_);
    ready_ = true;
    throw;
  }
}

// The cancellation goes first, so that whoever sees the service inactive also sees the client
// told to stop.
void PackageService::Stop() {
  cancel_.request_stop();
  active_ = false;
  if (worker_.joinable()) {
    {
      // Set under the lock, so that the worker cannot miss the wake-up between testing the
      // condition and going to sleep.
      std::lock_guard lock(mutex_);
      stopRequested_ = true;
    }
    wake_.notify_all();
    worker_.join();
  }
  // Cleared after the join, since the worker's last pass may still fill them. events_ is left
  // alone: the next Pump delivers what happened before the stop.
  std::lock_guard lock(mutex_);
  server_.clear();
  inbox_.clear();
  inboxBytes_ = 0;
  outbox_.clear();
  ready_ = true;
}

// Whether a client runs is read from the atomic flag: the thread object is the game thread's.
void PackageService::Receive(ByteView payload) {
  {
    std::lock_guard lock(mutex_);
    // active_ is tested under the lock, so a message that slips in just before a stop is cleared
    // by that stop.
    if (!active_ || inboxBytes_ + payload.size() > kInboxLimit) return;
    inbox_.emplace_back(payload.begin(), payload.end());
    inboxBytes_ += payload.size();
  }
  wake_.notify_all();
}

void PackageService::Pump(const std::function<void(Bytes)>& send) {
  std::vector<Bytes> outgoing;
  std::vector<PackageEvent> events;
  std::vector<Subscriber> subscribers;
  {
    std::lock_guard lock(mutex_);
    outgoing.swap(outbox_);
    events.swap(events_);
    if (!events.empty()) {
      // Copied, so that a subscriber may call Find or Subscribe from its callback; one added there
      // gets the next batch.
      for (const auto& [id, subscriber] : subscribers_) subscribers.push_back(subscriber);
    }
  }
  for (Bytes& message : outgoing) send(std::move(message));
  for (const PackageEvent& event : events) {
    for (const Subscriber& subscriber : subscribers) subscriber(event);
  }
}

PackageInfo PackageService::Find(const std::string& name) const {
  std::lock_guard lock(mutex_);
  if (auto server = server_.find(name); server != server_.end()) return server->second;
  if (auto builtIn = builtIn_.find(name); builtIn != builtIn_.end()) {
    return {PackageSource::BuiltIn, name, builtIn->second.version, builtIn->second.folder, nullptr};
  }
  return {};
}

bool PackageService::IsReady() const {
  std::lock_guard lock(mutex_);
  return ready_;
}

std::uint64_t PackageService::Subscribe(Subscriber subscriber) {
  std::lock_guard lock(mutex_);
  subscribers_[++nextId_] = std::move(subscriber);
  return nextId_;
}

void PackageService::Run(ClientConfig config, LogFunction log, std::stop_token cancel) {
  auto send = [this](Bytes message) {
    std::lock_guard lock(mutex_);
    outbox_.push_back(std::move(message));
  };
  PackageClient client(std::move(config), send, std::move(log), std::move(cancel));
  client.FirstRequest(NowSeconds());
  std::vector<Bytes> batch;
  while (true) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait_until(lock, std::chrono::steady_clock::now() + kWorkerWake,
                       [this] { return stopRequested_.load() || !inbox_.empty(); });
      if (stopRequested_) return;
      // From here on the limit counts new arrivals, not the batch in work.
      batch.swap(inbox_);
      inboxBytes_ = 0;
    }
    // Runs without the lock, because `send` takes it and the mutex must not be locked twice by one
    // thread.
    for (const Bytes& message : batch) client.OnMessage(message, NowSeconds());
    batch.clear();
    client.Tick(NowSeconds());
    std::vector<PackageEvent> events = client.TakeEvents();
    // Table, ready flag and events change under one lock, so whoever sees the service ready finds
    // its events already queued.
    std::lock_guard lock(mutex_);
    server_.clear();
    for (const auto& [name, state] : client.Packages()) {
      if (!state.hasReady) continue;
      server_[name] = {PackageSource::Server, name, state.readyVersion, state.readyFolder, state.readyManifest};
    }
    ready_ = !client.IsBusy();
    events_.insert(events_.end(), std::make_move_iterator(events.begin()), std::make_move_iterator(events.end()));
  }
}

}  // namespace Vantorel::Packages

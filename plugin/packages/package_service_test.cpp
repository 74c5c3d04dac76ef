/*
 * Runs the service with its real worker thread against a fake server in the same process. The test
 * thread plays the game thread: it pumps, hands the outgoing messages to the fake server and gives
 * the answers back through Receive, while the fixture's subscriber records the events in events_.
 * Because the worker runs at its own pace, the tests wait for an event or for the ready flag, with
 * a limit of 30 seconds, and then compare the result. Messages passed to Receive before the first
 * pump reach the client ahead of the fake server's answers.
 */
#include "plugin/packages/package_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <system_error>
#include <thread>

#include "plugin/packages/package_cache.h"
#include "plugin/packages/package_client.h"
#include "tests/packages/file_hook_fixture.h"
#include "tests/packages/test_package.h"
#include "tests/support/watchdog.h"

namespace Vantorel::Packages {
namespace {

using namespace Testing;
using ::testing::ElementsAre;
namespace fs = std::filesystem;

// Has the name of the built-in content that SetUp registers, so that the tests can see one shadow
// the other.
const PackageContent kUi{"ui", 3, PackageType::Ui, 0, {{"index.html", "<p>served</p>"}}};
// A list message that no client accepts: it answers the list request with "malformed list".
const Bytes kBrokenList = {static_cast<std::uint8_t>(ServerMessageType::List), 0xFF};

PackageEvent ListFailure() { return {PackageEventKind::ListFailure, "", 0, "malformed list"}; }

class PackageServiceTest : public FileHookFixture {
 protected:
  // The subscriber added here takes id 1 in every test of this fixture.
  void SetUp() override {
    service_.Configure(cache_.Path(), {}, {TestKey().Public()});
    service_.RegisterBuiltIn("ui", builtIn_.Path(), 0);
    service_.Subscribe([this](const PackageEvent& event) { events_.push_back(event); });
  }

  // Returns the package, so that a test can work out its store folder from the listing.
  ServedPackage Serve(const PackageContent& content) {
    ServedPackage package = BuildPackage(content, TestKey());
    server_.Serve(package);
    return package;
  }

  // Carries messages between the service and the server, frame by frame, until `done` holds.
  void ExchangeUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      // The callback may call Receive because Pump runs it without the service's lock. The answers
      // go into the inbox and are handled by the worker, so their events show up at a later pump.
      service_.Pump([this](Bytes message) {
        for (const Bytes& answer : server_.Handle(message)) service_.Receive(answer);
      });
      // A failed assertion leaves this function alone; the calling test goes on with its own
      // checks.
      ASSERT_LT(std::chrono::steady_clock::now(), limit) << "the exchange did not come to an end";
      std::this_thread::yield();
    }
  }

  void ExchangeUntilEvents(std::size_t count) {
    // Counts all events recorded since events_ was last cleared, not just new ones.
    ExchangeUntil([&] { return events_.size() >= count; });
  }

  // Works the folder out from the cache root, the name and the manifest hash, so a test can
  // compare it with the folder that Find gives or fill it beforehand.
  fs::path StoreFolder(const ServedPackage& package) const {
    return PackageCache(cache_.Path())
        .StoreFolder(package.listing.name, PackageClient::ShortHash(package.listing.manifestHash));
  }

  FakePackageServer server_;
  TempFolder cache_{TempFolder::Kind::InMemory};
  TempFolder builtIn_;
  std::vector<PackageEvent> events_;
  // Declared last and so destroyed first: its destructor joins the worker while the folders and
  // the recorded events still exist.
  PackageService service_;
};

TEST_F(PackageServiceTest, FindsBuiltInContentUntilAServerPackageIsReadyAndAgainAfterTheStop) {
  const ServedPackage ui = Serve(kUi);
  const PackageInfo before = service_.Find("ui");
  EXPECT_EQ(before.source, PackageSource::BuiltIn);
  EXPECT_EQ(before.name, "ui");
  EXPECT_EQ(before.version, 0u);
  EXPECT_EQ(before.folder, builtIn_.Path());
  EXPECT_EQ(before.manifest, nullptr);
  EXPECT_TRUE(service_.IsReady());
  EXPECT_FALSE(service_.IsActive());

  service_.Start("127.0.0.1:7777");
  EXPECT_TRUE(service_.IsActive());
  // Nothing has been pumped yet, so the list request is still unanswered.
  EXPECT_FALSE(service_.IsReady());
  ExchangeUntilEvents(1);
  EXPECT_THAT(events_, ElementsAre(PackageEvent{PackageEventKind::Ready, "ui", 3, "download"}));
  EXPECT_TRUE(service_.IsReady());
  const PackageInfo served = service_.Find("ui");
  EXPECT_EQ(served.source, PackageSource::Server);
  EXPECT_EQ(served.version, 3u);
  EXPECT_EQ(served.folder, StoreFolder(ui));
  ASSERT_NE(served.manifest, nullptr);
  EXPECT_EQ(served.manifest->files.size(), 1u);

  service_.Stop();
  EXPECT_FALSE(service_.IsActive());
  EXPECT_TRUE(service_.IsReady());
  EXPECT_EQ(service_.Find("ui").source, PackageSource::BuiltIn);
  // The record handed out earlier stays whole.
  EXPECT_EQ(served.manifest->name, "ui");
}

// The table is rebuilt from what the client holds ready at every turn of the worker: a package the
// server takes back, or whose new version the client refuses, is no longer found, and the built-in
// content is found again.
TEST_F(PackageServiceTest, AWithdrawnOrRefusedPackageIsNoLongerFound) {
  PackageContent next = kUi;
  next.version = 4;
  ServedPackage lying = BuildPackage(next, TestKey());
  lying.listing.totalSize = 999;  // the list lies, the signed manifest does not
  struct Case {
    const char* what;
    std::function<void()> change;
    PackageEventKind kind;
  };
  const Case cases[] = {
      {"withdrawn", [this] { server_.Withdraw("ui"); }, PackageEventKind::NoLongerServed},
      {"refused", [&] { server_.Serve(lying); }, PackageEventKind::Rejected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts the good package back after the case before it withdrew or replaced it; clearing the
    // events lets the counts below start at zero again.
    Serve(kUi);
    events_.clear();
    service_.Start("127.0.0.1:7777");
    ExchangeUntilEvents(1);
    ASSERT_EQ(service_.Find("ui").source, PackageSource::Server);
    c.change();
    service_.Receive(EncodeChanged());
    ExchangeUntilEvents(2);
    EXPECT_EQ(events_.back().kind, c.kind);
    // The event may come while the client is still busy, so the lookup waits until it has
    // finished.
    ExchangeUntil([&] { return service_.IsReady(); });
    const PackageInfo found = service_.Find("ui");
    EXPECT_EQ(found.source, PackageSource::BuiltIn);
    EXPECT_EQ(found.folder, builtIn_.Path());
    service_.Stop();
  }
}

TEST_F(PackageServiceTest, KnowsNothingUnderAnUnregisteredOrInvalidName) {
  // Ignored, since the name has capitals and a space. Find does not test names itself: such a name
  // is simply in neither table.
  service_.RegisterBuiltIn("Bad Name", builtIn_.Path(), 1);
  for (const std::string name : {"chat", "Bad Name", ""}) {
    const PackageInfo info = service_.Find(name);
    EXPECT_EQ(info.source, PackageSource::None) << name;
    EXPECT_EQ(info.name, "") << name;
    EXPECT_EQ(info.folder, fs::path()) << name;
  }
}

TEST_F(PackageServiceTest, IsReadyAgainOnceTheListFailed) {
  service_.Start("127.0.0.1:7777");
  EXPECT_FALSE(service_.IsReady());
  service_.Receive(kBrokenList);
  ExchangeUntilEvents(1);
  EXPECT_TRUE(service_.IsReady());
  EXPECT_EQ(service_.Find("ui").source, PackageSource::BuiltIn);
}

// A list message of the given size that the client refuses as malformed.
Bytes LargeBrokenList(std::size_t bytes) {
  // The first byte gives the message type, so the size must be at least 1.
  Bytes message(bytes, 0xEE);
  message[0] = static_cast<std::uint8_t>(ServerMessageType::List);
  return message;
}

// 8388608 is 8 * 1024 * 1024, exactly kInboxLimit. With an empty inbox the sum equals the limit
// and does not pass it, so the message is taken.
TEST_F(PackageServiceTest, TakesAMessageOfEightMebibytes) {
  service_.Start("127.0.0.1:7777");
  service_.Receive(LargeBrokenList(8388608));
  ExchangeUntilEvents(1);
  EXPECT_THAT(events_, ElementsAre(ListFailure()));
}

// Had it been taken, the client would have refused it before the server's own list.
TEST_F(PackageServiceTest, DropsAMessageOfOneByteMore) {
  Serve(kUi);
  service_.Start("127.0.0.1:7777");
  // One byte over the limit, so the whole message is dropped without an event, and the first event
  // comes from the package that the server lists.
  service_.Receive(LargeBrokenList(8388609));
  ExchangeUntilEvents(1);
  EXPECT_THAT(events_, ElementsAre(PackageEvent{PackageEventKind::Ready, "ui", 3, "download"}));
}

// The same broken list arrives before the first start, after a stop and while a client runs. Just
// the last one may lead to an event.
TEST_F(PackageServiceTest, DropsWhatArrivesWhileNoClientRuns) {
  service_.Receive(kBrokenList);
  service_.Start("127.0.0.1:7777");
  service_.Stop();
  service_.Receive(kBrokenList);
  service_.Start("127.0.0.1:7777");
  service_.Receive(kBrokenList);
  ExchangeUntilEvents(1);
  service_.Stop();
  // Stop emptied the outbox. This pump would also deliver a second failure if one were still
  // queued.
  service_.Pump([](Bytes) { ADD_FAILURE() << "a stopped service sends nothing"; });
  EXPECT_THAT(events_, ElementsAre(ListFailure()));
}

// The fixture's subscriber has id 1, so these get 2 and 3. Waiting for events_ is enough: the pump
// that fills it calls the other two before it returns.
TEST_F(PackageServiceTest, SubscribersGetIdsInOrderAndEveryEventInThatOrder) {
  std::vector<std::string> calls;
  EXPECT_EQ(service_.Subscribe([&](const PackageEvent& e) { calls.push_back("2:" + e.message); }), 2u);
  EXPECT_EQ(service_.Subscribe([&](const PackageEvent& e) { calls.push_back("3:" + e.message); }), 3u);
  service_.Start("127.0.0.1:7777");
  service_.Receive(kBrokenList);
  ExchangeUntilEvents(1);
  EXPECT_THAT(calls, ElementsAre("2:malformed list", "3:malformed list"));
}

// Uses a bare service, because the fixture has already taken the first id. Subscribing needs
// neither a configuration nor a client.
TEST(PackageServiceIds, TheFirstTwoSubscribersGetOneAndTwo) {
  PackageService service;
  EXPECT_EQ(service.Subscribe([](const PackageEvent&) {}), 1u);
  EXPECT_EQ(service.Subscribe([](const PackageEvent&) {}), 2u);
}

TEST_F(PackageServiceTest, AnEventMadeBeforeTheStopIsDeliveredByTheNextPump) {
  service_.Start("127.0.0.1:7777");
  service_.Receive(kBrokenList);
  // The worker marks itself ready in the same step in which it queues the event.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Waits without pumping, so that the event stays in the service's queue until after the stop.
  while (!service_.IsReady()) {
    ASSERT_LT(std::chrono::steady_clock::now(), limit);
    std::this_thread::yield();
  }
  service_.Stop();
  EXPECT_TRUE(events_.empty());
  service_.Pump([](Bytes) {});
  EXPECT_THAT(events_, ElementsAre(ListFailure()));
}

// The first client's list request is still in the outbox when the second start discards it, so the
// server sees one request. The version floor is kept per server id: 3 for the new server, 0 for
// the one that was never reached.
TEST_F(PackageServiceTest, StartingAgainLeavesOneClientForTheNewServer) {
  const ServedPackage ui = Serve(kUi);
  service_.Start("10.0.0.1:1");
  service_.Start("10.0.0.2:2");
  ExchangeUntilEvents(1);
  EXPECT_EQ(server_.ListRequests(), 1);
  const PackageCache cache(cache_.Path());
  EXPECT_EQ(cache.ReadFloor("10.0.0.2:2", "ui"), 3u);
  EXPECT_EQ(cache.ReadFloor("10.0.0.1:1", "ui"), 0u);
}

// Start returns before it touches the ready or active flag, so the service looks as it did before
// the call.
TEST_F(PackageServiceTest, StartsNothingWithoutACacheFolder) {
  PackageService unconfigured;
  unconfigured.Start("127.0.0.1:7777");
  EXPECT_FALSE(unconfigured.IsActive());
  EXPECT_TRUE(unconfigured.IsReady());
  unconfigured.Receive(kBrokenList);
  unconfigured.Pump([](Bytes) { ADD_FAILURE() << "no client, no list request"; });
}

// The hook throws in place of the thread creation. Start must undo both flags before it passes the
// exception on, and the same service must be able to start later.
TEST_F(PackageServiceTest, AThreadThatCannotStartLeavesTheServiceInactive) {
  service_.SetThreadStartHook([] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); });
  EXPECT_THROW(service_.Start("127.0.0.1:7777"), std::system_error);
  EXPECT_FALSE(service_.IsActive());
  EXPECT_TRUE(service_.IsReady());
  service_.SetThreadStartHook({});
  service_.Start("127.0.0.1:7777");
  EXPECT_TRUE(service_.IsActive());
}

// A stop while cached copies are being checked: the client is told at once, so it checks no
// further package before the worker ends.
TEST_F(PackageServiceTest, StopEndsTheCheckOfCachedPackagesAtOnce) {
  const ServedPackage a = Serve({"a", 1, PackageType::Data, 0, {{"a.txt", "a"}}});
  const ServedPackage b = Serve({"b", 1, PackageType::Data, 0, {{"b.txt", "b"}}});
  // With the copies already in their store folders, the client has something to check instead of a
  // download.
  WritePackageFolder(a, StoreFolder(a));
  WritePackageFolder(b, StoreFolder(b));
  // Atomic, because the hook counts on the worker while the test thread reads.
  std::atomic<int> madeReady{0};
  // The first SetTime raises the count to 1 and holds the worker; a second one would raise it to 2
  // and return at once, which the check below would notice. Waiting for IsActive works because
  // Stop requests the cancellation before it clears that flag: once the worker goes on, its client
  // has already been told.
  SetFileOperationHook([&](FileOperation operation, const fs::path&) {
    if (operation != FileOperation::SetTime || ++madeReady > 1) return true;
    // a was checked and is being made ready: hold the worker here until the stop begins.
    while (service_.IsActive()) std::this_thread::yield();
    return true;
  });
  service_.Start("127.0.0.1:7777");
  ExchangeUntil([&] { return madeReady > 0; });
  {
    TestSupport::Watchdog watchdog("PackageService::Stop");
    service_.Stop();
  }
  // The hook refers to a local variable of this test, so it is removed before the test ends.
  SetFileOperationHook({});
  EXPECT_EQ(madeReady, 1) << "b was checked after the stop";
  // A check that was cut short must leave the cached copy in place.
  EXPECT_TRUE(fs::exists(StoreFolder(b) / "b.txt"));
}

}  // namespace
}  // namespace Vantorel::Packages

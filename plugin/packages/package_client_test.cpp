/*
 * Runs the client against a fake server with a cache folder on disk and compares the resulting
 * events, package states, logs and files. The usual path is to serve packages, connect and check
 * the events. A further Connect in the same test starts a new client over the same cache, which is
 * how cache hits, damaged copies and version floors are reached. Push hands the client one message
 * directly, and Advance moves the loop's time forward to bring on time-outs.
 */
#include "plugin/packages/package_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/packages/package_client_fixture.h"

namespace Vantorel::Packages {
namespace {

using namespace Testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

const PackageContent kUi{"ui", 2, PackageType::Ui, 1, {{"index.html", "<p>hi</p>"}, {"app.js", "x()"}}};
const PackageContent kScript{"chat", 5, PackageType::Script, 0, {{"main.lua", "print(1)"}}};

// Tests take this count before and after a step, and an unchanged count shows that nothing was
// fetched.
std::size_t RangeRequestsOf(const FakePackageServer& server) { return server.RangeRequests().size(); }

TEST_F(PackageClientTest, AsksForTheListAndMakesEveryListedPackageReady) {
  const ServedPackage ui = Serve(kUi);
  Serve(kScript);
  ClientServerLoop& loop = Connect();
  EXPECT_EQ(server_.ListRequests(), 1);
  // The order is that of the client's queue, which follows the parsed list and not the order of
  // the Serve calls.
  EXPECT_THAT(loop.Events(), ElementsAre(Ready("chat", 5, "download"), Ready("ui", 2, "download")));
  const PackageState& state = State("ui");
  EXPECT_EQ(state.status, PackageStatus::Ready);
  EXPECT_TRUE(state.hasReady);
  EXPECT_EQ(state.readyVersion, 2u);
  EXPECT_EQ(state.readyFolder, StoreFolder(ui));
  ASSERT_TRUE(state.readyManifest);
  EXPECT_EQ(state.readyManifest->files.size(), 2u);
  EXPECT_EQ(state.bytesDone, state.totalSize);
  EXPECT_FALSE(loop.Client().IsBusy());
  EXPECT_EQ(ReadText(StoreFolder(ui) / "index.html"), "<p>hi</p>");
  // A separate PackageCache on the same folder reads the floor, so it must have been stored on
  // disk and not only held by the client.
  EXPECT_EQ(PackageCache(cache_.Path()).ReadFloor(kServerId, "ui"), 2u);
  EXPECT_THAT(loop.Logs(), ::testing::Contains("info: package ui version 2 is ready (download, manifest " +
                                               ToHex(ui.listing.manifestHash) + ")"));
}

TEST_F(PackageClientTest, UsesTheVerifiedCopyOfTheCacheWithoutDownloading) {
  Serve(kUi);
  Connect();
  const std::size_t downloaded = RangeRequestsOf(server_);
  ClientServerLoop& again = Connect();
  EXPECT_THAT(again.Events(), ElementsAre(Ready("ui", 2, "cache")));
  // Not even the manifest is requested again, because the cached copy is looked up by the hash
  // from the list.
  EXPECT_EQ(RangeRequestsOf(server_), downloaded);
}

TEST_F(PackageClientTest, DownloadsADamagedCachedCopyAgain) {
  const ServedPackage ui = Serve(kUi);
  Connect();
  // The new text has 8 bytes where the manifest has 3 for "x()", so the check ends at the size,
  // which is the reason expected in the log below.
  WriteText(StoreFolder(ui) / "app.js", "tampered");
  ClientServerLoop& again = Connect();
  EXPECT_THAT(again.Events(), ElementsAre(Ready("ui", 2, "download")));
  EXPECT_EQ(ReadText(StoreFolder(ui) / "app.js"), "x()");
  EXPECT_THAT(again.Logs(), ::testing::Contains(
                                "warning: cached package ui failed the check (file 'app.js': size "
                                "differs from the manifest), downloading it again"));
}

TEST_F(PackageClientTest, AMalformedListChangesNothing) {
  Serve(kUi);
  ClientServerLoop& loop = Connect();
  std::vector<PackageListEntry> tooMany;
  // The names p0 to p64 are all different, so it is the count of 65 and not a duplicate that makes
  // this list malformed.
  for (int i = 0; i < 65; ++i) tooMany.push_back({std::string("p").append(std::to_string(i)), 1, 3, {}, 10, 0});
  // A well-formed list with one byte too many, which requires the parser to account for the whole
  // payload.
  Bytes trailing = server_.ListMessage();
  trailing.push_back(0);
  // In order: too many entries, a repeated name, an uppercase letter in a name and a trailing
  // byte.
  const Bytes cases[] = {
      EncodeList(tooMany),
      EncodeList({{"a", 1, 3, {}, 10, 0}, {"a", 1, 3, {}, 10, 0}}),
      EncodeList({{"Upper", 1, 3, {}, 10, 0}}),
      trailing,
  };
  for (const Bytes& list : cases) {
    // The same client goes through all the cases, so each one must add exactly one event and leave
    // ui ready for the next.
    const std::size_t events = loop.Events().size();
    loop.Push(list);
    ASSERT_EQ(loop.Events().size(), events + 1);
    EXPECT_EQ(loop.Events().back(), ListFailure("malformed list"));
    EXPECT_EQ(loop.Client().Packages().size(), 1u);
    EXPECT_TRUE(State("ui").hasReady);
  }
  EXPECT_THAT(loop.Logs(), ::testing::Contains("warning: the package list from the server is "
                                               "malformed, built-in content stays"));
}

TEST_F(PackageClientTest, AnEmptyListWithdrawsEveryPackage) {
  Serve(kUi);
  Serve(kScript);
  ClientServerLoop& loop = Connect();
  // A list without entries is valid, unlike the malformed ones above, and means that the server
  // serves nothing.
  loop.Push(EncodeList({}));
  // The first two events are the Ready ones from connecting. The withdrawals follow in the table's
  // order, which is by name.
  EXPECT_THAT(std::vector(loop.Events().begin() + 2, loop.Events().end()),
              ElementsAre(NoLongerServed("chat", 5), NoLongerServed("ui", 2)));
  EXPECT_THAT(loop.Client().Packages(), IsEmpty());
  EXPECT_THAT(loop.Logs(), ::testing::Contains("info: package ui is no longer served, built-in "
                                               "content is used"));
}

TEST_F(PackageClientTest, TheSameListTwiceStartsNothingNew) {
  Serve(kUi);
  ClientServerLoop& loop = Connect();
  const std::size_t requests = RangeRequestsOf(server_);
  loop.Push(server_.ListMessage());
  // The one event is from the first list. The repeated entry has the same manifest hash and is not
  // rejected, so Enlist returns early.
  EXPECT_EQ(loop.Events().size(), 1u);
  EXPECT_EQ(RangeRequestsOf(server_), requests);
}

TEST_F(PackageClientTest, ANewVersionReplacesTheOldOneOnlyOnceItIsReady) {
  const ServedPackage first = Serve(kUi);
  Serve(kScript);
  ClientServerLoop& loop = Connect();
  PackageContent next = kUi;
  next.version = 3;
  // Only app.js changes, and index.html is the same in both versions.
  next.files["app.js"] = "y()";
  const ServedPackage second = Serve(next);
  server_.SetFault(Fault::Stall, 0);  // the new version's app.js (file 0) does not arrive
  const std::size_t requests = RangeRequestsOf(server_);
  loop.Push(EncodeChanged());
  // Only the changed package is fetched; the old version stays in use meanwhile.
  for (std::size_t i = requests; i < server_.RangeRequests().size(); ++i) {
    EXPECT_EQ(server_.RangeRequests()[i].manifestHash, second.listing.manifestHash);
  }
  // The status describes the new version while the ready fields still describe version 2, so both
  // have to be checked.
  EXPECT_EQ(State("ui").status, PackageStatus::Downloading);
  EXPECT_TRUE(State("ui").hasReady);
  EXPECT_EQ(State("ui").readyVersion, 2u);
  EXPECT_EQ(State("ui").readyFolder, StoreFolder(first));
  server_.SetFault(Fault::None);
  // Time has to pass the download deadline, so that Tick asks for the stalled range again, now
  // with the fault cleared.
  loop.Advance(16);
  EXPECT_EQ(loop.Events().back(), Ready("ui", 3, "download"));
  EXPECT_EQ(State("ui").readyFolder, StoreFolder(second));
  EXPECT_EQ(State("chat").status, PackageStatus::Ready);
}

TEST_F(PackageClientTest, RefusesListEntriesOverTheLimits) {
  struct Case {
    std::uint64_t manifestSize;
    std::uint64_t totalSize;
    std::uint8_t type;
  };
  // Each row breaks one limit: a manifest size of 0, one byte over 1 MiB (1048576), a total one
  // byte over 256 MiB (268435456), and a type above and below the valid range.
  const Case cases[] = {{0, 0, 3}, {1048577, 0, 3}, {10, 268435457, 3}, {10, 0, 4}, {10, 0, 0}};
  for (const Case& c : cases) {
    ServedPackage package = BuildPackage({"big", 1}, TestKey());
    package.listing.manifestSize = c.manifestSize;
    package.listing.totalSize = c.totalSize;
    package.listing.type = c.type;
    server_.Serve(package);
    ClientServerLoop& loop = Connect();
    EXPECT_THAT(loop.Events(), ElementsAre(Rejected("big", 1, "the list entry is over the limits")));
    // Enlist rejects the entry before it enters the queue, so the manifest is not requested
    // either.
    EXPECT_EQ(RangeRequestsOf(server_), 0u);
  }
}

TEST_F(PackageClientTest, ARejectedPackageIsTriedAgainWhenTheListComesAgain) {
  ServedPackage package = Serve(kUi);
  package.listing.totalSize = 999;  // the list lies, the signed manifest does not
  server_.Serve(package);
  ClientServerLoop& loop = Connect();
  EXPECT_EQ(loop.Events().back(), Rejected("ui", 2, "the manifest differs from the server list"));
  // The content is the same and only the list entry is now true. Enlist would skip a known package
  // with an unchanged hash, but not one that was rejected.
  Serve(kUi);
  loop.Push(EncodeChanged());
  EXPECT_EQ(loop.Events().back(), Ready("ui", 2, "download"));
}

TEST_F(PackageClientTest, HoldsEachManifestToItsListEntry) {
  struct Case {
    std::string what;
    void (*lie)(PackageListEntry&);
  };
  // Each lambda changes one field, and none captures anything, so they convert to the plain
  // function pointer. The false type must still be a valid one, or the limits check would reject
  // the entry earlier with another reason.
  const Case cases[] = {
      {"name", [](PackageListEntry& e) { e.name = "other"; }},
      {"version", [](PackageListEntry& e) { e.version = 9; }},
      {"type", [](PackageListEntry& e) { e.type = 1; }},
      {"total", [](PackageListEntry& e) { e.totalSize += 1; }},
  };
  for (const Case& c : cases) {
    // A new server for each case keeps the entry renamed to "other" from being listed beside the
    // next one.
    FakePackageServer server;
    ServedPackage package = BuildPackage(kScript, TestKey());
    c.lie(package.listing);
    server.Serve(package);
    ClientServerLoop loop(server, Config());
    loop.Start();
    // An assertion and not an expectation, because the next line indexes the first event.
    ASSERT_EQ(loop.Events().size(), 1u) << c.what;
    EXPECT_EQ(loop.Events()[0].message, "the manifest differs from the server list") << c.what;
    EXPECT_FALSE(fs::exists(PartialFolder(package))) << c.what;
  }
}

TEST_F(PackageClientTest, AcceptsApiLevelsUpToOne) {
  for (std::uint32_t api : {0u, 1u, 2u, 7u}) {
    PackageContent content = kScript;
    content.api = api;
    // The versions 10, 11, 12 and 17 rise with each pass over the shared cache, so a floor left by
    // an earlier pass cannot be what refuses a later one.
    content.version = 10 + api;
    server_.Serve(BuildPackage(content, TestKey()));
    ClientServerLoop& loop = Connect();
    const PackageEvent expected =
        api <= 1 ? Ready("chat", 10 + api, "download")
                 : Rejected("chat", 10 + api,
                            "the package needs a newer client (api " + std::to_string(api) + ")");
    EXPECT_THAT(loop.Events(), ElementsAre(expected));
  }
}

TEST_F(PackageClientTest, NeverGoesBackBelowAVersionSeenOnTheServer) {
  PackageContent older = kScript;
  older.version = 4;
  const ServedPackage old = Serve(older);
  // This connection sets the floor to 4, and the next one raises it to 5.
  Connect();
  Serve(kScript);  // version 5
  Connect();
  Serve(older);    // the server rolls back: validly signed, still refused
  // Version 4 is still in the cache, so the refusal comes from the rules applied to the verified
  // copy and not from a download.
  ClientServerLoop& loop = Connect();
  EXPECT_THAT(loop.Events(),
              ElementsAre(Rejected("chat", 4, "version 4 is older than 5 already seen on this server")));
  EXPECT_FALSE(State("chat").hasReady);
  // The refused version stays in the cache: another server may still serve it.
  EXPECT_TRUE(fs::exists(StoreFolder(old)));

  ClientConfig otherServer = Config();
  // Floors are kept per server id, so the 5 recorded above does not bind this one. The source
  // "cache" shows that the refused copy is reused.
  otherServer.serverId = "10.0.0.2:7777";
  EXPECT_THAT(Connect(otherServer).Events(), ElementsAre(Ready("chat", 4, "cache")));
  Serve(kScript);
  EXPECT_THAT(Connect().Events(), ElementsAre(Ready("chat", 5, "cache")));  // equal to the floor
}

TEST_F(PackageClientTest, RefusesAVersionBelowTheFloorWhileDownloading) {
  // The floor is written before any package is installed. With no cached copy to find, the client
  // has to apply the rule on the download path.
  PackageCache(cache_.Path()).WriteFloor(kServerId, "chat", 6);
  const ServedPackage package = Serve(kScript);
  ClientServerLoop& loop = Connect();
  EXPECT_THAT(loop.Events(),
              ElementsAre(Rejected("chat", 5, "version 5 is older than 6 already seen on this server")));
  // Unlike the cached copy in the test above, a download refused for its version leaves neither a
  // partial nor an installed folder.
  EXPECT_FALSE(fs::exists(PartialFolder(package)));
  EXPECT_FALSE(fs::exists(StoreFolder(package)));
}

TEST_F(PackageClientTest, AsksForTheListFourTimesThenGivesUp) {
  server_.SetFault(Fault::SilentList);
  ClientServerLoop& loop = Connect();
  const double start = loop.Now();
  // The 0 stands for the request already sent while connecting.
  std::vector<double> asked = {0};
  int seen = server_.ListRequests();
  // The limit of 100 seconds ends the loop if the failure event does not come.
  while (loop.Events().empty() && loop.Now() < start + 100) {
    loop.Advance(0.2);
    if (server_.ListRequests() != seen) {
      seen = server_.ListRequests();
      asked.push_back(loop.Now() - start);
    }
  }
  ASSERT_EQ(asked.size(), 4u);
  // Repeats are due at 10, 20 and 30 seconds. The tolerance covers the steps of 0.2 and the
  // deadline having to be exceeded, not just reached.
  for (std::size_t i = 1; i < asked.size(); ++i) EXPECT_NEAR(asked[i], 10.0 * i, 0.5);
  // The fourth request gets its full wait too, so giving up takes 4 times 10 seconds.
  EXPECT_NEAR(loop.Now() - start, 40, 0.5);
  EXPECT_THAT(loop.Events(), ElementsAre(ListFailure("no answer")));
  EXPECT_FALSE(loop.Client().IsBusy());
  EXPECT_THAT(loop.Logs(), ::testing::Contains("warning: the server did not send its package list, "
                                               "built-in content stays"));
}

TEST_F(PackageClientTest, AsksAgainWhenTheServerChangesItsPackages) {
  ClientServerLoop& loop = Connect();
  // Served after the client has its list, so the client learns of ui only by asking again.
  Serve(kUi);
  Bytes withPayload = EncodeChanged();
  // A change notice with a payload is dropped, so the request count stays at 1 until the proper
  // one arrives.
  withPayload.push_back(0);
  loop.Push(withPayload);
  EXPECT_EQ(server_.ListRequests(), 1);
  loop.Push(EncodeChanged());
  EXPECT_EQ(server_.ListRequests(), 2);
  EXPECT_THAT(loop.Events(), ElementsAre(Ready("ui", 2, "download")));
  EXPECT_THAT(loop.Logs(), ::testing::Contains(
                               "info: the server changed its packages, asking for the list again"));
}

TEST_F(PackageClientTest, IgnoresUnknownAndEmptyMessages) {
  ClientServerLoop& loop = Connect();
  loop.Push(Bytes{});
  // Neither 9 here nor 0 in the next message is a type that OnMessage handles.
  loop.Push(Bytes{9, 1, 2});
  loop.Push(Bytes{0});
  loop.Push(EncodeChunk(77, 0, 0, true, AsBytes("x")));  // no download runs
  loop.Push(EncodeRefusal(77, 1));
  EXPECT_THAT(loop.Events(), IsEmpty());
  EXPECT_EQ(server_.ListRequests(), 1);
}

TEST_F(PackageClientTest, ReportsItselfBusyUntilTheListIsHandled) {
  server_.SetFault(Fault::SilentList);
  ClientServerLoop& loop = Connect();
  EXPECT_TRUE(loop.Client().IsBusy());
  // Pushed by hand because the server stays silent. Nothing is served, so the list is empty, no
  // package is queued and the client is idle at once.
  loop.Push(server_.ListMessage());
  EXPECT_FALSE(loop.Client().IsBusy());
}

TEST(ShortHash, IsTheFirstSixteenHexDigits) {
  Sha256Digest hash{};
  // Consecutive values show which bytes are used and in what order. From index 16 on the cast
  // wraps to 00, which has no effect because only the first eight bytes count.
  for (std::size_t i = 0; i < hash.size(); ++i) hash[i] = static_cast<std::uint8_t>(0xF0 + i);
  EXPECT_EQ(PackageClient::ShortHash(hash), "f0f1f2f3f4f5f6f7");
}

}  // namespace
}  // namespace Vantorel::Packages

// The download of one package against a fake server that misbehaves on purpose.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "plugin/packages/cache_path.h"
#include "plugin/packages/package_client.h"
#include "plugin/packages/signature.h"
#include "tests/packages/crash_points.h"
#include "tests/packages/package_client_fixture.h"

namespace Vantorel::Packages {
namespace {

using namespace Testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

// The term i / 251 breaks the rhythm of 256 bytes that i * 7 alone would have. Bytes 0 and 65536
// would otherwise be equal, as 65536 * 7 is a multiple of 256; here they differ by 261 mod 256 =
// 5, so a range stored at the wrong place shows.
std::string Pattern(std::size_t size, char seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7 + i / 251);
  return bytes;
}

// Files of 0, 1, one chunk, several ranges and several MiB.
const PackageContent kMixed{"pkg",
                            1,
                            PackageType::Data,
                            0,
                            {{"empty.txt", ""},
                             {"one.txt", "1"},
                             {"chunk.bin", Pattern(16384, 'c')},
                             {"dir/ranges.bin", Pattern(200000, 'r')},
                             {"dir/sub/big.dat", Pattern(3 << 20, 'b')}}};

// One file of 200000 bytes: four ranges of which the last is short.
const PackageContent kOneFile{"pkg", 1, PackageType::Data, 0, {{"big.bin", Pattern(200000, 'x')}}};

// Returns copies in the order the server recorded them. A test that goes on with the loop has to
// call it again to see newer requests.
std::vector<RangeRequest> RequestsFor(const FakePackageServer& server, std::uint16_t part) {
  std::vector<RangeRequest> found;
  for (const RangeRequest& request : server.RangeRequests()) {
    if (request.part == part) found.push_back(request);
  }
  return found;
}

// Besides the files, the store folder must hold the manifest and signature exactly as served, and
// the partial folder must be gone once the package is installed.
TEST_F(PackageClientTest, DownloadsEveryFileByteForByte) {
  const ServedPackage package = Serve(kMixed);
  ClientServerLoop& loop = Connect();
  ASSERT_THAT(loop.Events(), ElementsAre(Ready("pkg", 1, "download")));
  for (const auto& [path, content] : kMixed.files) {
    EXPECT_EQ(ReadText(StoreFolder(package) / path), content) << path;
  }
  EXPECT_EQ(ReadText(StoreFolder(package) / "manifest.vpkg"), AsText(package.manifest));
  EXPECT_EQ(ReadText(StoreFolder(package) / "manifest.sig"), AsText(package.signature));
  EXPECT_FALSE(fs::exists(PartialFolder(package)));
  EXPECT_THAT(loop.Logs(), ::testing::Contains("info: downloading package pkg version 1 (" +
                                               std::to_string(package.listing.totalSize) + " bytes)"));
}

TEST_F(PackageClientTest, AsksForConsecutiveRangesOfAtMost64KiB) {
  Serve(kMixed);
  Connect();
  std::vector<std::uint32_t> lengths;
  // Files go in byte order of their paths: chunk.bin, dir/ranges.bin, dir/sub/big.dat,
  // empty.txt, one.txt.
  for (const RangeRequest& request : RequestsFor(server_, 1)) lengths.push_back(request.length);
  EXPECT_THAT(lengths, ElementsAre(65536, 65536, 65536, 3392));
  std::uint32_t lastId = 0;
  for (std::size_t i = 0; i < server_.RangeRequests().size(); ++i) {
    const RangeRequest& request = server_.RangeRequests()[i];
    EXPECT_LE(request.length, 65536u);
    EXPECT_GE(request.length, 1u);
    EXPECT_GT(request.requestId, lastId);
    lastId = request.requestId;
    // The check on offsets applies within one part. The first request of another part starts again
    // at 0, so it has no predecessor to follow.
    if (i > 0 && server_.RangeRequests()[i - 1].part == request.part) {
      const RangeRequest& before = server_.RangeRequests()[i - 1];
      EXPECT_EQ(request.offset, before.offset + before.length);
    }
  }
  EXPECT_TRUE(RequestsFor(server_, 3).empty());  // the empty file is never asked for
}

// One row: the fault, the part it is applied to, the reason expected and whether the partial
// folder outlives the rejection. The last field mirrors the choice between Partial::Keep and
// Partial::Remove in the client.
struct MisbehaviourCase {
  Fault fault;
  std::uint16_t part;
  std::string reason;
  bool partialKept;
};

TEST_F(PackageClientTest, EndsEveryMisbehaviourOfTheServerWithItsReason) {
  // The folder goes when the bytes, their length or the end flag contradict what was announced or
  // signed. It stays after a timeout, a refusal or a chunk out of order, where what is stored so
  // far can still be resumed.
  const MisbehaviourCase cases[] = {
      {Fault::WrongOffset, 0, "a chunk came out of order", true},
      {Fault::OversizedChunk, 0, "a chunk is outside the requested range", false},
      {Fault::MissingEndFlag, 0, "a part is longer than announced", false},
      {Fault::EarlyEndFlag, 0, "a part is shorter than announced", false},
      {Fault::Refuse, 0, "the server refused the request (code 7)", true},
      {Fault::Stall, 0, "the download timed out", true},
      {Fault::Corrupt, 0, "file 'big.bin' does not match its hash", false},
      {Fault::Corrupt, kManifestPart, "the manifest hash differs from the server list", false},
      {Fault::Corrupt, kSignaturePart, "the manifest signature does not match", false},
  };
  for (const MisbehaviourCase& c : cases) {
    FakePackageServer server;
    const ServedPackage package = BuildPackage(kOneFile, TestKey());
    server.Serve(package);
    server.SetFault(c.fault, c.part);
    server.SetChunkSize(4096);
    TempFolder cache;
    ClientConfig config = Config();
    config.cacheDir = cache.Path();
    ClientServerLoop loop(server, config);
    loop.Start();
    // Only the stalled row needs the time: its four requests wait 15 seconds each, so the download
    // gives up after 60.
    loop.Advance(61);
    EXPECT_THAT(loop.Events(), ElementsAre(Rejected("pkg", 1, c.reason))) << c.reason;
    const fs::path partial = PackageCache(cache.Path()).PartialPath("pkg", PackageClient::ShortHash(package.listing.manifestHash));
    EXPECT_EQ(fs::exists(partial), c.partialKept) << c.reason;
    EXPECT_FALSE(loop.Client().Packages().at("pkg").hasReady);
    EXPECT_FALSE(loop.Client().IsBusy());
    EXPECT_THAT(loop.Logs(), ::testing::Contains("warning: package pkg version 1 is rejected: " +
                                                 c.reason + ", built-in content is used"));
  }
}

// The server stays silent so that the test can answer by hand. The file has 3 bytes, so the open
// request covers 0 to 3 and the 4 pushed bytes exceed it, although id, part and offset all fit.
TEST_F(PackageClientTest, RefusesDataBeyondTheRequestedRange) {
  server_.Serve(BuildPackage({"pkg", 1, PackageType::Data, 0, {{"a.txt", "abc"}}}, TestKey()));
  server_.SetFault(Fault::Stall, 0);
  ClientServerLoop& loop = Connect();
  const RangeRequest request = server_.RangeRequests().back();
  loop.Push(EncodeChunk(request.requestId, 0, 0, true, AsBytes("abcd")));
  EXPECT_THAT(loop.Events(), ElementsAre(Rejected("pkg", 1, "a chunk is outside the requested range")));
}

TEST_F(PackageClientTest, IgnoresLateAnswersToEarlierRequests) {
  const ServedPackage package = Serve(kOneFile);
  server_.SetFault(Fault::StallOnce, 0);
  ClientServerLoop& loop = Connect();
  const RangeRequest unanswered = server_.RangeRequests().back();
  // Ids rise by one with each request, so this one belonged to the signature. Both answers are
  // dropped for their id alone; accepting the refusal would end the download, and accepting the
  // chunk would spoil the file.
  loop.Push(EncodeChunk(unanswered.requestId - 1, 0, 0, false, AsBytes("late")));
  loop.Push(EncodeRefusal(unanswered.requestId - 1, 3));
  EXPECT_THAT(loop.Events(), IsEmpty());
  // Just past the timeout of 15 seconds, when the same range is asked for again under a new id.
  // The offset is still 0 because no chunk was accepted.
  loop.Advance(15.4);
  EXPECT_THAT(loop.Events(), ElementsAre(Ready("pkg", 1, "download")));
  EXPECT_THAT(loop.Logs(), ::testing::Contains("warning: package pkg: no data from the server, asking again"));
  EXPECT_EQ(RequestsFor(server_, 0).front().requestId, unanswered.requestId);
  EXPECT_GT(RequestsFor(server_, 0)[1].requestId, unanswered.requestId);
  EXPECT_EQ(RequestsFor(server_, 0)[1].offset, 0u);
}

// The first request and three repeats go out at 0, 15, 30 and 45 seconds, and the rejection
// follows 15 seconds after the last, at 60. Steps of 0.2 seconds keep the measured times within
// the tolerance of 0.5.
TEST_F(PackageClientTest, AsksAgainThreeTimesBeforeTheDownloadTimesOut) {
  Serve(kOneFile);
  server_.SetFault(Fault::Stall, 0);
  ClientServerLoop& loop = Connect();
  const double start = loop.Now();
  std::vector<double> asked;
  std::size_t seen = 0;
  while (loop.Events().empty() && loop.Now() < start + 100) {
    if (RequestsFor(server_, 0).size() != seen) {
      seen = RequestsFor(server_, 0).size();
      asked.push_back(loop.Now() - start);
    }
    loop.Advance(0.2);
  }
  ASSERT_EQ(asked.size(), 4u);
  for (std::size_t i = 0; i < asked.size(); ++i) EXPECT_NEAR(asked[i], 15.0 * i, 0.5);
  EXPECT_NEAR(loop.Now() - start, 60, 0.5);
  EXPECT_THAT(loop.Events(), ElementsAre(Rejected("pkg", 1, "the download timed out")));
}

TEST_F(PackageClientTest, FetchesAFileOnceMoreWhenItsDigestFails) {
  const ServedPackage package = Serve(kOneFile);
  server_.SetFault(Fault::CorruptOnce, 0);
  ClientServerLoop& loop = Connect();
  EXPECT_THAT(loop.Events(), ElementsAre(Ready("pkg", 1, "download")));
  EXPECT_EQ(ReadText(StoreFolder(package) / "big.bin"), kOneFile.files.at("big.bin"));
  EXPECT_THAT(loop.Logs(), ::testing::Contains("warning: file 'big.bin' of package pkg does not "
                                               "match its hash, downloading it again"));
  const auto requests = RequestsFor(server_, 0);
  // Four ranges for the damaged fetch and four for the second. The fifth request starts at 0
  // because a retry discards the part file and does not resume.
  ASSERT_EQ(requests.size(), 8u);
  EXPECT_EQ(requests[4].offset, 0u);
}

TEST_F(PackageClientTest, ResumesAnInterruptedDownloadWhereItStopped) {
  const ServedPackage package = Serve(kOneFile);
  server_.SetFault(Fault::StallAfterFirst, 0);
  Connect();  // the connection ends after the first 64 KiB of big.bin
  ASSERT_EQ(fs::file_size(PartialFolder(package) / "big.bin.part"), 65536u);
  server_.SetFault(Fault::None);
  const std::size_t before = server_.RangeRequests().size();
  ClientServerLoop& loop = Connect();
  EXPECT_THAT(loop.Events(), ElementsAre(Ready("pkg", 1, "download")));
  EXPECT_THAT(loop.Logs(), ::testing::Contains("info: resuming file 'big.bin' of package pkg at byte 65536"));
  std::vector<std::uint64_t> offsets;
  for (std::size_t i = before; i < server_.RangeRequests().size(); ++i) {
    if (server_.RangeRequests()[i].part == 0) offsets.push_back(server_.RangeRequests()[i].offset);
  }
  // The first range is on disk already. The manifest and signature are asked for again when a
  // download resumes, and the test for part 0 above leaves them out.
  EXPECT_THAT(offsets, ElementsAre(65536, 131072, 196608));
  EXPECT_EQ(ReadText(StoreFolder(package) / "big.bin"), kOneFile.files.at("big.bin"));
}

TEST_F(PackageClientTest, KeepsCompletedFilesOfAnInterruptedDownload) {
  const PackageContent content{"pkg", 1, PackageType::Data, 0, {{"a.txt", "first"}, {"b.txt", "second"}}};
  const ServedPackage package = Serve(content);
  // Part 1 is b.txt, so a.txt is complete under its final name when the first connection ends. The
  // second connection checks it against the manifest and goes on to b.txt without a request for
  // it.
  server_.SetFault(Fault::Stall, 1);
  Connect();
  server_.SetFault(Fault::None);
  const std::size_t before = server_.RangeRequests().size();
  ClientServerLoop& loop = Connect();
  EXPECT_THAT(loop.Events(), ElementsAre(Ready("pkg", 1, "download")));
  for (std::size_t i = before; i < server_.RangeRequests().size(); ++i) {
    EXPECT_NE(server_.RangeRequests()[i].part, 0) << "a.txt was complete";
  }
}

TEST_F(PackageClientTest, DiscardsAPartFileLongerThanItsFile) {
  const ServedPackage package = Serve(kOneFile);
  server_.SetFault(Fault::StallAfterFirst, 0);
  Connect();
  // One byte longer than the file, so it cannot be the beginning of it. ResumePoint removes it,
  // and the file is fetched from 0 instead of from 65536.
  WriteText(PartialFolder(package) / "big.bin.part", Pattern(200001, 'x'));
  server_.SetFault(Fault::None);
  const std::size_t before = server_.RangeRequests().size();
  ClientServerLoop& loop = Connect();
  EXPECT_THAT(loop.Events(), ElementsAre(Ready("pkg", 1, "download")));
  EXPECT_EQ(RequestsFor(server_, 0)[RequestsFor(server_, 0).size() - 4].offset, 0u);
  EXPECT_GT(server_.RangeRequests().size(), before);
  for (const std::string& line : loop.Logs()) EXPECT_EQ(line.find("resuming"), std::string::npos);
}

TEST_F(PackageClientTest, CopiesUnchangedFilesFromTheOlderVersion) {
  PackageContent first{"pkg", 1, PackageType::Data, 0,
                       {{"a.txt", "changes"}, {"big.bin", Pattern(300000, 'k')}}};
  Serve(first);
  Connect();
  PackageContent second = first;
  second.version = 2;
  second.files["a.txt"] = "changed";
  const ServedPackage next = Serve(second);
  const std::size_t before = server_.RangeRequests().size();
  ClientServerLoop& loop = Connect();
  EXPECT_THAT(loop.Events(), ElementsAre(Ready("pkg", 2, "download")));
  std::vector<std::uint16_t> parts;
  for (std::size_t i = before; i < server_.RangeRequests().size(); ++i) {
    parts.push_back(server_.RangeRequests()[i].part);
  }
  // big.bin would be part 1. Its digest is in the older manifest, so it is copied from version 1
  // and does not appear here, while a.txt has a new digest at the same length and is fetched.
  EXPECT_THAT(parts, ElementsAre(kManifestPart, kSignaturePart, 0));
  EXPECT_EQ(ReadText(StoreFolder(next) / "big.bin"), second.files.at("big.bin"));
}

TEST_F(PackageClientTest, ACopiedFileIsProvedAgainstTheNewManifest) {
  PackageContent first{"pkg", 1, PackageType::Data, 0, {{"big.bin", Pattern(1000, 'k')}}};
  const ServedPackage old = Serve(first);
  Connect();
  PackageContent second = first;
  second.version = 2;
  second.files["other.txt"] = "new";
  const ServedPackage next = Serve(second);
  // Damaged after the first connection stored it, with its length unchanged. The older manifest
  // still lists the good digest, so the copy can be offered for reuse and fails only when its
  // bytes are checked; the file is then fetched.
  WriteText(StoreFolder(old) / "big.bin", Pattern(1000, 'Z'));  // the old copy went bad
  ClientServerLoop& loop = Connect();
  EXPECT_THAT(loop.Events(), ElementsAre(Ready("pkg", 2, "download")));
  EXPECT_EQ(ReadText(StoreFolder(next) / "big.bin"), first.files.at("big.bin"));
}

// The listing belongs to this very manifest, so the hash check passes and the signature alone
// decides. The partial folder must not exist, as the client writes files there only after that
// check.
TEST_F(PackageClientTest, RefusesAManifestTheTrustedKeyDidNotSign) {
  const Signing::SigningKey stranger = *Signing::SigningKey::Generate();
  const ServedPackage package = BuildPackage(kOneFile, stranger);
  server_.Serve(package);
  ClientServerLoop& loop = Connect();
  EXPECT_THAT(loop.Events(), ElementsAre(Rejected("pkg", 1, "the manifest signature does not match")));
  EXPECT_TRUE(RequestsFor(server_, 0).empty());  // no file byte is fetched for it
  EXPECT_FALSE(fs::exists(PartialFolder(package)));
}

// The text has CR LF line ends. It is signed with the right key and listed with its own hash, so
// it passes both earlier checks and is stopped by the parser.
TEST_F(PackageClientTest, RefusesASignedManifestThatBreaksTheRules) {
  std::string text = "vantorel-package 1\r\nname pkg\r\nversion 1\r\ntype data\r\napi 0\r\n";
  ServedPackage package;
  package.manifest.assign(text.begin(), text.end());
  package.signature = TestKey().Sign(package.manifest);
  package.listing = ListingFor("pkg", 1, PackageType::Data, package.manifest, 0);
  server_.Serve(package);
  ClientServerLoop& loop = Connect();
  EXPECT_THAT(loop.Events(), ElementsAre(Rejected("pkg", 1, "the manifest is invalid: manifest has "
                                                            "a forbidden byte")));
}

TEST_F(PackageClientTest, RefusesAnEmptyFileWhoseDigestIsNotThatOfNothing) {
  Manifest manifest{"pkg", 1, PackageType::Data, 0, {{"empty.txt", {}, 0}}, 0};
  // This is not the digest of zero bytes. The manifest is well formed and signed, so the error
  // shows up in PrepareEmptyFile, after the manifest was written to the partial folder; that
  // folder must then be removed.
  manifest.files[0].sha256.fill(0x42);
  const std::string text = WriteManifest(manifest);
  ServedPackage package;
  package.manifest.assign(text.begin(), text.end());
  package.signature = TestKey().Sign(package.manifest);
  package.files = {Bytes{}};
  package.listing = ListingFor("pkg", 1, PackageType::Data, package.manifest, 0);
  server_.Serve(package);
  ClientServerLoop& loop = Connect();
  EXPECT_THAT(loop.Events(), ElementsAre(Rejected("pkg", 1, "file 'empty.txt' does not match its hash")));
  EXPECT_FALSE(fs::exists(PartialFolder(package)));
}

TEST_F(PackageClientTest, AWithdrawnDownloadIsReportedOnItsOwn) {
  const ServedPackage package = Serve(kOneFile);
  server_.SetFault(Fault::Stall, 0);
  ClientServerLoop& loop = Connect();
  server_.Withdraw("pkg");
  loop.Push(EncodeChanged());
  EXPECT_THAT(loop.Events(), ElementsAre(NoLongerServed("pkg", 0)));
  EXPECT_FALSE(loop.Client().IsBusy());
  EXPECT_TRUE(fs::exists(PartialFolder(package)));  // kept for a later resume
  // Longer than the 60 seconds a stalled download lives, to show that the withdrawn one no longer
  // runs and raises no timeout event of its own.
  loop.Advance(61);
  EXPECT_EQ(loop.Events().size(), 1u);
}

TEST_F(PackageClientTest, RefusesACacheDirectoryBeyondThePathLimit) {
  ClientConfig config = Config();
  // The limit is the length of the partial folder's path plus 125, which is one too small. Adding
  // 1 below must let the download through, which pins the boundary from both sides.
  config.maxCachePathChars = Utf16Length(PackageCache(CacheRootPath(cache_.Path())).PartialPath("pkg", "0123456789abcdef")) + 125;
  Serve(kOneFile);
  ClientServerLoop& loop = Connect(config);
  EXPECT_THAT(loop.Events(), ElementsAre(Rejected("pkg", 1, "the cache directory path is too long")));
  EXPECT_TRUE(server_.RangeRequests().empty());
  config.maxCachePathChars += 1;
  EXPECT_THAT(Connect(config).Events(), ElementsAre(Ready("pkg", 1, "download")));
}

TEST_F(PackageClientTest, ACacheThatCannotBeWrittenRejectsThePackage) {
  const ServedPackage package = Serve(kOneFile);
  // Returning false makes an operation fail. Opening a part file for writing is what FetchFile
  // does first, so the download ends there with the cache as the reason, and the partial folder
  // stays.
  SetFileOperationHook([](FileOperation op, const fs::path& path) {
    return !(op == FileOperation::OpenForWriting && path.extension() == ".part");
  });
  ClientServerLoop& loop = Connect();
  EXPECT_THAT(loop.Events(), ElementsAre(Rejected("pkg", 1, "cannot write to the cache")));
  EXPECT_TRUE(fs::exists(PartialFolder(package)));
}

TEST_F(PackageClientTest, NeverWritesThroughALinkPlantedInTheCache) {
  const ServedPackage package = Serve({"pkg", 1, PackageType::Data, 0, {{"d/a.txt", "inside"}}});
  TempFolder outside;
  fs::create_directories(PartialFolder(package));
  // The link has the name of the folder that d/a.txt needs. Were it followed, the file would land
  // in the other folder; a real folder has to take its place.
  fs::create_directory_symlink(outside.Path(), PartialFolder(package) / "d");
  ClientServerLoop& loop = Connect();
  EXPECT_THAT(loop.Events(), ElementsAre(Ready("pkg", 1, "download")));
  EXPECT_TRUE(fs::is_empty(outside.Path()));
  EXPECT_EQ(ReadText(StoreFolder(package) / "d" / "a.txt"), "inside");
}

TEST_F(PackageClientTest, StopsAtOnceWhenCancelledMidDownload) {
  const ServedPackage package = Serve(kMixed);
  std::stop_source stop;
  SetFileOperationHook([&](FileOperation op, const fs::path& path) {
    // The stop comes from inside the write, and the hook returns true so that the write itself
    // goes on. The client has to notice the stop by its own checks.
    if (op == FileOperation::Write && path.filename() == "ranges.bin.part") stop.request_stop();
    return true;
  });
  ClientServerLoop& loop = Connect(stop.get_token());
  const std::size_t requests = server_.RangeRequests().size();
  // Far beyond all timeouts: a cancelled client must neither ask again nor report the package as
  // timed out.
  loop.Advance(100);
  EXPECT_THAT(loop.Events(), IsEmpty());
  EXPECT_EQ(server_.RangeRequests().size(), requests);
  EXPECT_EQ(server_.ListRequests(), 1);
  EXPECT_FALSE(fs::exists(StoreFolder(package)));
  SetFileOperationHook({});
  // What was fetched stays for the next connection.
  EXPECT_THAT(Connect().Events(), ElementsAre(Ready("pkg", 1, "download")));
}

TEST_F(PackageClientTest, ACancelledClientLeavesTheCachedCopiesAlone) {
  const ServedPackage a = Serve({"a", 1, PackageType::Data, 0, {{"a.txt", "a"}}});
  const ServedPackage b = Serve({"b", 1, PackageType::Data, 0, {{"b.txt", "b"}}});
  Connect();
  std::stop_source stop;
  SetFileOperationHook([&](FileOperation op, const fs::path&) {
    // The stop falls between the two packages: a is already reported, b has not had its turn. b
    // must stay Queued, and its stored copy must not be taken for a damaged one because a check
    // was cut short.
    if (op == FileOperation::SetTime) stop.request_stop();  // a was just made ready
    return true;
  });
  ClientServerLoop& loop = Connect(stop.get_token());
  EXPECT_THAT(loop.Events(), ElementsAre(Ready("a", 1, "cache")));
  EXPECT_EQ(State("b").status, PackageStatus::Queued);
  EXPECT_TRUE(fs::exists(StoreFolder(b) / "b.txt"));
}

// A stop during the check of a large cached copy: whenever it lands, the copy is neither
// removed nor fetched again, and the client returns.
TEST_F(PackageClientTest, AStopDuringTheCheckOfACachedCopyKeepsIt) {
  PackageContent large{"large", 1, PackageType::Data, 0, {}};
  for (int i = 0; i < 2; ++i) large.files["f" + std::to_string(i) + ".bin"] = std::string(16 << 20, static_cast<char>(i));
  const ServedPackage package = Serve(large);
  WritePackageFolder(package, StoreFolder(package));
  const std::size_t requests = server_.RangeRequests().size();
  std::stop_source stop;
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop.request_stop();
  });
  ClientServerLoop loop(server_, Config(), stop.get_token());
  loop.Start();
  // The thread uses stop by reference and has to be joined before either is destroyed; destroying
  // a joinable std::thread ends the program.
  stopper.join();
  EXPECT_TRUE(fs::exists(StoreFolder(package) / "f1.bin"));
  EXPECT_EQ(server_.RangeRequests().size(), requests);
}

// The store and the floor as a crash can leave them: each version complete or absent, and the
// floor never ahead of what is installed.
void ExpectOldOrNew(const fs::path& cacheDir, const ServedPackage& before, const ServedPackage& after,
                    int operation) {
  const PackageCache cache(cacheDir);
  const std::vector<PublicKey> keys = {TestKey().Public()};
  Manifest manifest;
  std::string error;
  const auto store = [&](const ServedPackage& p) {
    return cache.StoreFolder("pkg", PackageClient::ShortHash(p.listing.manifestHash));
  };
  // Version 1 has to verify whatever the crash hit, even once version 2 is installed.
  EXPECT_TRUE(PackageCache::VerifyCached(store(before), keys, before.listing.manifestHash, manifest, error))
      << "operation " << operation << ": " << error;
  const bool afterInstalled = fs::exists(store(after));
  if (afterInstalled) {
    EXPECT_TRUE(PackageCache::VerifyCached(store(after), keys, after.listing.manifestHash, manifest, error))
        << "operation " << operation << ": " << error;
  }
  const std::string floor = ReadText(cache.FloorPath(kServerId, "pkg"));
  // A floor of 1 is accepted at any point, but 2 only once version 2 is in the store. The store
  // therefore has to be written first and the floor after it.
  EXPECT_TRUE(floor == "1" || (floor == "2" && afterInstalled)) << "operation " << operation << ": " << floor;
}

TEST_F(PackageClientTest, ACrashAtAnyFileOperationLeavesTheOldOrTheNewPackage) {
  PackageContent first{"pkg", 1, PackageType::Data, 0, {{"a.txt", "one"}, {"d/b.txt", Pattern(70000, 'b')}}};
  const ServedPackage before = Serve(first);
  // Only the order of the operations matters here, not how long a flush takes.
  TempFolder cacheDir(TempFolder::Kind::InMemory);
  ClientConfig config = Config();
  config.cacheDir = cacheDir.Path();
  ClientServerLoop(server_, config).Start();
  TempFolder snapshot(TempFolder::Kind::InMemory);
  // Taken with version 1 installed, so that each round starts from the same state and an operation
  // number means the same step in each.
  fs::copy(cacheDir.Path(), snapshot.Path(), fs::copy_options::recursive);
  PackageContent second = first;
  second.version = 2;
  second.files["a.txt"] = "two";
  second.files["c.txt"] = "new";
  const ServedPackage after = Serve(second);
  server_.SetChunkSize(30000);

  int operation = 1;
  // Each round lets the child die one operation later than the last. The loop ends with the first
  // child that comes through alive, because then every operation has had its crash.
  for (;; ++operation) {
    fs::remove_all(cacheDir.Path());
    fs::copy(snapshot.Path(), cacheDir.Path(), fs::copy_options::recursive);
    const ChildEnd end = RunKilledAtOperation(operation, [&] {
      ClientServerLoop loop(server_, config);
      loop.Start();
    });
    ASSERT_NE(end, ChildEnd::Failed);
    if (end == ChildEnd::Finished) break;
    ExpectOldOrNew(cacheDir.Path(), before, after, operation);
    // The next run gets to the new version from whatever the crash left.
    ClientServerLoop recovery(server_, config);
    recovery.Start();
    ASSERT_EQ(recovery.Events().size(), 1u) << "operation " << operation;
    // The package may be ready from the cache or by download, depending on whether the crash came
    // after the install, so only kind and version are compared.
    EXPECT_EQ(recovery.Events()[0].kind, PackageEventKind::Ready) << "operation " << operation;
    EXPECT_EQ(recovery.Events()[0].version, 2u);
    ExpectOldOrNew(cacheDir.Path(), before, after, operation);
  }
  // Guards against a loop that ends early, for instance because no operation was counted, and so
  // proves nothing.
  EXPECT_GT(operation, 20);
}

}  // namespace
}  // namespace Vantorel::Packages

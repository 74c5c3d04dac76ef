/*
 * Checks the package wire format in both directions. Requests are compared with bytes written out
 * by hand, while server messages come from the fake server's encoders and are parsed back. Those
 * messages begin with a type byte that the parsers do not take, so AfterType cuts it off first.
 */
#include "plugin/packages/package_wire.h"

#include <gtest/gtest.h>

#include "tests/packages/fake_package_server.h"

namespace Vantorel::Packages {
namespace {

using Testing::EncodeList;

// Gives the numeric fields different values (7, 2, 300, 4000), so a parser that swapped two of
// them would fail the comparison.
PackageListEntry Entry(std::string name) {
  PackageListEntry entry{std::move(name), 7, 2, {}, 300, 4000};
  entry.manifestHash.fill(0xAB);
  return entry;
}

// The result is a view: a temporary message lives only to the end of the full expression, so it
// has to be parsed within that same expression.
ByteView AfterType(const Bytes& message) { return ByteView(message).subspan(1); }

TEST(WireReader, ReadsLittleEndianAndNeverPastTheEnd) {
  const Bytes bytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};
  WireReader reader(bytes);
  std::uint16_t u16 = 0;
  std::uint32_t u32 = 0;
  std::uint64_t u64 = 0;
  ASSERT_TRUE(reader.ReadU16(u16));
  EXPECT_EQ(u16, 0x0201);
  EXPECT_FALSE(reader.ReadU64(u64));  // 7 remain: nothing is consumed
  ASSERT_TRUE(reader.ReadU32(u32));
  EXPECT_EQ(u32, 0x06050403u);
  ByteView rest;
  // Six of nine bytes are used, so four do not fit. That the next read gets all three shows the
  // failed one consumed nothing.
  EXPECT_FALSE(reader.ReadBytes(4, rest));
  ASSERT_TRUE(reader.ReadBytes(3, rest));
  EXPECT_EQ(rest.size(), 3u);
  EXPECT_EQ(reader.Remaining(), 0u);
  std::uint8_t u8 = 0;
  EXPECT_FALSE(reader.ReadU8(u8));
}

TEST(WriteRangeRequest, WritesTheFiftyOneBytes) {
  RangeRequest request{0x04030201, {}, 0xFFFE, 0x0102030405060708, 65536};
  for (std::size_t i = 0; i < 32; ++i) request.manifestHash[i] = static_cast<std::uint8_t>(i);
  const Bytes bytes = WriteRangeRequest(request);
  ASSERT_EQ(bytes.size(), kRangeRequestBytes);
  Bytes expected = {2, 0x01, 0x02, 0x03, 0x04};
  for (std::uint8_t i = 0; i < 32; ++i) expected.push_back(i);
  // Part 0xFFFE as FE FF, the offset from its lowest byte 08 up to 01, then the length 65536 =
  // 0x00010000 as 00 00 01 00.
  for (std::uint8_t b : {0xFE, 0xFF, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x00, 0x00,
                         0x01, 0x00}) {
    expected.push_back(b);
  }
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(WriteListRequest(), Bytes{1});
}

TEST(ParsePackageList, ReadsEveryEntry) {
  const std::vector<PackageListEntry> entries = {Entry("ui"), Entry("my-script_2")};
  const auto parsed = ParsePackageList(AfterType(EncodeList(entries)));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(*parsed, entries);
  // A count of zero is a valid list: the result holds an empty vector and is not nullopt.
  EXPECT_EQ(ParsePackageList(AfterType(EncodeList({})))->size(), 0u);
}

TEST(ParsePackageList, RefusesMalformedLists) {
  std::vector<PackageListEntry> full;
  for (int i = 0; i < 65; ++i) full.push_back(Entry(std::string("p").append(std::to_string(i))));
  // Exactly 64 entries pass, so the full list of 65 below is refused for its count and not for its
  // names.
  std::vector<PackageListEntry> sixtyFour(full.begin(), full.end() - 1);
  EXPECT_TRUE(ParsePackageList(AfterType(EncodeList(sixtyFour))));

  Bytes trailing = EncodeList({Entry("a")});
  trailing.push_back(0);
  Bytes cut = EncodeList({Entry("a")});
  cut.pop_back();
  // The last two cases end inside the count: after the type byte one has no bytes left and the
  // other has one of the two.
  const Bytes cases[] = {
      EncodeList(full),
      EncodeList({Entry("a"), Entry("a")}),
      EncodeList({Entry("Upper")}),
      EncodeList({Entry("")}),
      EncodeList({Entry("-a")}),
      trailing,
      cut,
      Bytes{1},
      Bytes{1, 1},
  };
  for (const Bytes& message : cases) EXPECT_FALSE(ParsePackageList(AfterType(message)));
}

TEST(ParsePackageChunk, ReadsTheHeaderAndViewsTheData) {
  const Bytes message = Testing::EncodeChunk(9, 3, 65536, true, AsBytes("data"));
  const auto chunk = ParsePackageChunk(AfterType(message));
  ASSERT_TRUE(chunk);
  EXPECT_EQ(chunk->requestId, 9u);
  EXPECT_EQ(chunk->part, 3u);
  EXPECT_EQ(chunk->offset, 65536u);
  EXPECT_TRUE(chunk->endsPart);
  EXPECT_EQ(AsText(chunk->data), "data");

  const Bytes empty = Testing::EncodeChunk(1, 0, 0, false, {});
  ASSERT_TRUE(ParsePackageChunk(AfterType(empty)));
  EXPECT_TRUE(ParsePackageChunk(AfterType(empty))->data.empty());
  // An empty chunk still has 15 header bytes after the type. Fourteen leave out the flags, so the
  // parse fails.
  EXPECT_FALSE(ParsePackageChunk(ByteView(empty).subspan(1, 14)));
}

TEST(ParsePackageChunk, ReadsOnlyBitZeroOfTheFlags) {
  Bytes message = Testing::EncodeChunk(1, 0, 0, false, AsBytes("x"));
  // Index 15 is the flags byte: 1 type + 4 id + 2 part + 8 offset come before it. 0xFE sets every
  // bit but bit 0.
  message[15] = 0xFE;
  EXPECT_FALSE(ParsePackageChunk(AfterType(message))->endsPart);
}

TEST(ParsePackageRefusal, TakesExactlyFiveBytes) {
  const Bytes message = Testing::EncodeRefusal(0x01020304, 200);
  const auto refusal = ParsePackageRefusal(AfterType(message));
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->requestId, 0x01020304u);
  EXPECT_EQ(refusal->code, 200);
  Bytes longer = message;
  longer.push_back(0);
  EXPECT_FALSE(ParsePackageRefusal(AfterType(longer)));
  EXPECT_FALSE(ParsePackageRefusal(ByteView(message).subspan(1, 4)));
}

}  // namespace
}  // namespace Vantorel::Packages

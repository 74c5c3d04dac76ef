/*
 * Exercises signature checking with keys and signatures made by libsodium, then with the project's
 * own signer. Keys grow from a fixed seed byte, a different one in each test that makes them, so
 * runs are repeatable. The refusal tests start from a genuine signature and change one thing, so a
 * refusal can be put down to that change.
 */
#include "plugin/packages/signature.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include "tests/packages/test_package.h"

namespace Vantorel::Packages {
namespace {

const std::string kManifest = "vantorel-package 1\nname pkg\nversion 1\ntype data\napi 0\n";

// Keys and signatures from libsodium, an implementation independent of the one verifying.
struct SodiumKey {
  explicit SodiumKey(std::uint8_t seedByte) {
    // sodium_init gives 0 the first time and 1 when already initialised, so building several keys
    // in one process passes; only a negative result is a failure.
    EXPECT_GE(sodium_init(), 0);
    std::uint8_t seed[crypto_sign_SEEDBYTES];
    std::fill(std::begin(seed), std::end(seed), seedByte);
    crypto_sign_seed_keypair(publicKey.data(), secretKey, seed);
  }

  Bytes Sign(ByteView message) const {
    Bytes signature(crypto_sign_BYTES);
    crypto_sign_detached(signature.data(), nullptr, message.data(), message.size(), secretKey);
    return signature;
  }

  // Joins prefix and manifest by hand instead of calling SignedMessage, so a mistake there makes
  // the tests fail rather than cancel out.
  Bytes SignManifest(std::string_view manifest) const {
    return Sign(AsBytes(std::string(kSigningPrefix) + std::string(manifest)));
  }

  PublicKey publicKey{};
  std::uint8_t secretKey[crypto_sign_SECRETKEYBYTES];
};

TEST(VerifySignature, AcceptsSignaturesOfAnIndependentImplementation) {
  const SodiumKey key(1);
  EXPECT_TRUE(VerifySignature({key.publicKey}, AsBytes(kManifest), key.SignManifest(kManifest)));
}

TEST(VerifySignature, RefusesOneFlippedBitAnywhere) {
  const SodiumKey key(2);
  const Bytes signature = key.SignManifest(kManifest);
  // A step of 13 shares no factor with 8, so the flips move through all bit positions: bit 13 is
  // bit 5 of byte 1, bit 26 is bit 2 of byte 3. Some bytes are passed over.
  for (std::size_t bit = 0; bit < kManifest.size() * 8; bit += 13) {
    std::string manifest = kManifest;
    manifest[bit / 8] = static_cast<char>(manifest[bit / 8] ^ (1 << (bit % 8)));
    EXPECT_FALSE(VerifySignature({key.publicKey}, AsBytes(manifest), signature)) << bit;
  }
  // Steps of 7 here and 5 below are shorter than a byte, so every byte of the signature and of the
  // key is hit at least once.
  for (std::size_t bit = 0; bit < signature.size() * 8; bit += 7) {
    Bytes flipped = signature;
    flipped[bit / 8] ^= static_cast<std::uint8_t>(1 << (bit % 8));
    EXPECT_FALSE(VerifySignature({key.publicKey}, AsBytes(kManifest), flipped)) << bit;
  }
  for (std::size_t bit = 0; bit < key.publicKey.size() * 8; bit += 5) {
    PublicKey flipped = key.publicKey;
    flipped[bit / 8] ^= static_cast<std::uint8_t>(1 << (bit % 8));
    EXPECT_FALSE(VerifySignature({flipped}, AsBytes(kManifest), signature)) << bit;
  }
}

TEST(VerifySignature, CoversTheSigningPrefix) {
  const SodiumKey key(3);
  // This signature is genuine but covers the bare manifest, without the prefix.
  EXPECT_FALSE(VerifySignature({key.publicKey}, AsBytes(kManifest), key.Sign(AsBytes(kManifest))));
  std::string otherPrefix(kSigningPrefix);
  // Index 28 is the last digit before the newline, so the prefix ends in V02 instead of V01 and
  // keeps its length of 30.
  otherPrefix[28] = '2';
  EXPECT_FALSE(VerifySignature({key.publicKey}, AsBytes(kManifest),
                               key.Sign(AsBytes(otherPrefix + kManifest))));
}

TEST(VerifySignature, RefusesSignaturesOfAnotherLength) {
  const SodiumKey key(4);
  Bytes signature = key.SignManifest(kManifest);
  Bytes shorter(signature.begin(), signature.end() - 1);
  Bytes longer = signature;
  longer.push_back(0);
  EXPECT_FALSE(VerifySignature({key.publicKey}, AsBytes(kManifest), shorter));
  EXPECT_FALSE(VerifySignature({key.publicKey}, AsBytes(kManifest), longer));
  EXPECT_FALSE(VerifySignature({key.publicKey}, AsBytes(kManifest), {}));
}

TEST(VerifySignature, RefusesAnEmptyManifestEvenWhenSigned) {
  const SodiumKey key(5);
  // The signature really covers the prefix alone, so the refusal comes from the empty-manifest
  // check and not from the cryptography.
  EXPECT_FALSE(VerifySignature({key.publicKey}, {}, key.SignManifest("")));
}

TEST(VerifySignature, TriesEveryTrustedKeyInTurn) {
  const SodiumKey first(6);
  const SodiumKey second(7);
  const Bytes bySecond = second.SignManifest(kManifest);
  EXPECT_TRUE(VerifySignature({first.publicKey, second.publicKey}, AsBytes(kManifest), bySecond));
  // The same signature fails once its own key is gone from the list, and an empty list accepts
  // nothing.
  EXPECT_FALSE(VerifySignature({first.publicKey}, AsBytes(kManifest), bySecond));
  EXPECT_FALSE(VerifySignature({}, AsBytes(kManifest), bySecond));
  // A key that is no point on the curve is skipped, not fatal.
  PublicKey broken{};
  broken.fill(0xFF);
  EXPECT_TRUE(VerifySignature({broken, second.publicKey}, AsBytes(kManifest), bySecond));
}

TEST(VerifySignature, RefusesTheMalleableFormOfAValidSignature) {
  const SodiumKey key(8);
  Bytes signature = key.SignManifest(kManifest);
  // S + L, with L the order of the group: the same point equation, a non-canonical scalar.
  const std::uint8_t order[32] = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                                  0xa2, 0xde, 0xf9, 0xde, 0x14, 0,    0,    0,    0,    0,    0,
                                  0,    0,    0,    0,    0,    0,    0,    0,    0,    0x10};
  // S is the second half of the signature, little-endian, so the addition runs from byte 32
  // upwards. For example 0x20 + 0xed = 0x10d stores 0x0d and carries 1. S is below L, which is a
  // little over 2^252, so the sum fits in 32 bytes and no carry is left over.
  unsigned carry = 0;
  for (std::size_t i = 0; i < 32; ++i) {
    const unsigned sum = signature[32 + i] + order[i] + carry;
    signature[32 + i] = static_cast<std::uint8_t>(sum);
    carry = sum >> 8;
  }
  EXPECT_FALSE(VerifySignature({key.publicKey}, AsBytes(kManifest), signature));
}

TEST(VerifySignature, AcceptsTheSignaturesOfTheSigner) {
  const auto& key = Testing::TestKey();
  // The signer is handed the bare manifest, unlike SodiumKey::Sign, so this passes only if it adds
  // the same prefix itself.
  EXPECT_TRUE(VerifySignature({key.Public()}, AsBytes(kManifest), key.Sign(AsBytes(kManifest))));
}

}  // namespace
}  // namespace Vantorel::Packages

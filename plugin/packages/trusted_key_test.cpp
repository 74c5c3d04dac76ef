/*
 * Compares the built-in key with the development key read from its file: they must be equal in a
 * development build and differ in any other.
 */
#include "plugin/packages/trusted_key.h"

#include <gtest/gtest.h>

#include "tools/pkgsign/package_signer.h"

namespace Vantorel::Packages {
namespace {

TEST(BuiltInTrustedKey, IsTheKeyTheBuildWasConfiguredWith) {
  std::string error;
  const auto devKey = Signing::SigningKey::Load(VANTOREL_DEV_KEY_FILE, error);
  ASSERT_TRUE(devKey) << error;
  if (VANTOREL_PACKAGE_KEY_IS_DEV) {
    EXPECT_EQ(BuiltInTrustedKey(), devKey->Public());
  } else {
    EXPECT_NE(BuiltInTrustedKey(), devKey->Public());
  }
}

}  // namespace
}  // namespace Vantorel::Packages

#pragma once
// Base of the tests that set the cache's file-operation seam: every test ends with it cleared, so
// a failed assertion never leaves a hook behind for the next test.
#include <gtest/gtest.h>

#include "plugin/packages/durable_write.h"

namespace Vantorel::Packages::Testing {

class FileHookFixture : public ::testing::Test {
 protected:
  void TearDown() override { SetFileOperationHook({}); }
};

}  // namespace Vantorel::Packages::Testing

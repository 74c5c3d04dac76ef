// The virtual display that tests of real windows run on (tests/support/with_display).
#include <gtest/gtest.h>

#include "tests/support/child_process.h"

namespace {

using TestSupport::ChildResult;
using TestSupport::RunProgram;

// A program that connects while a test's short-lived X clients (xdotool, xwininfo) come and go
// must find the display: a server that resets whenever its last client leaves drops a client that
// is connecting then, and clears what it holds. A mark set on the root window by the only client
// is still there once that client has gone.
TEST(VirtualDisplay, OutlivesItsLastClient) {
    ChildResult set = RunProgram("/usr/bin/xprop", {"-root", "-f", "VANTOREL_MARK", "8s", "-set", "VANTOREL_MARK", "kept"});
    ASSERT_EQ(set.exitCode, 0) << set.output;
    ChildResult read = RunProgram("/usr/bin/xprop", {"-root", "VANTOREL_MARK"});
    ASSERT_EQ(read.exitCode, 0) << read.output;
    EXPECT_NE(read.output.find("= \"kept\""), std::string::npos) << read.output;
}

}  // namespace

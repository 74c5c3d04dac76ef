/*
 * Checks the start, stop and back-end choice of the networking library through its public calls.
 * The tests share process-wide state, the environment variable and the library itself, so each one
 * that starts the library stops it again and each one that forces an error removes the variable.
 */
#include "platform/net/networking_sockets.h"

#include "platform/net/memory_sockets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(NetworkingInit, StartsWhenNoErrorIsForced) {
    unsetenv("VANTOREL_NET_INIT_ERROR");
    SteamNetworkingErrMsg error;
    // A non-empty start value shows that Init itself clears the text on success.
    error[0] = 'x';
    EXPECT_TRUE(GameNetworkingSockets_Init(nullptr, error));
    EXPECT_STREQ(error, "");
    GameNetworkingSockets_Kill();
}

TEST(NetworkingInit, FailsWithTheForcedText) {
    setenv("VANTOREL_NET_INIT_ERROR", "no sockets today", 1);
    SteamNetworkingErrMsg error;
    EXPECT_FALSE(GameNetworkingSockets_Init(nullptr, error));
    EXPECT_STREQ(error, "no sockets today");
    unsetenv("VANTOREL_NET_INIT_ERROR");
}

TEST(NetworkingInit, LongForcedTextIsCutToTheBuffer) {
    // 3000 characters exceed the 1024-byte buffer, so 1023 of them and the terminator are expected
    // back.
    std::string longText(3000, 'e');
    setenv("VANTOREL_NET_INIT_ERROR", longText.c_str(), 1);
    SteamNetworkingErrMsg error;
    EXPECT_FALSE(GameNetworkingSockets_Init(nullptr, error));
    EXPECT_EQ(std::string(error), longText.substr(0, sizeof error - 1));
    unsetenv("VANTOREL_NET_INIT_ERROR");
}

}  // namespace

namespace {

TEST(NetworkingInit, TheInterfaceExistsOnlyWhileStarted) {
    unsetenv("VANTOREL_NET_INIT_ERROR");
    // Holds only if no earlier test left the library started.
    EXPECT_EQ(SteamNetworkingSockets_LibV12(), nullptr);
    SteamNetworkingErrMsg error;
    ASSERT_TRUE(GameNetworkingSockets_Init(nullptr, error));
    EXPECT_NE(SteamNetworkingSockets_LibV12(), nullptr);
    GameNetworkingSockets_Kill();
    EXPECT_EQ(SteamNetworkingSockets_LibV12(), nullptr);
    GameNetworkingSockets_Kill();  // harmless twice
}

TEST(NetworkingInit, AnInstalledBackEndServesTheCalls) {
    unsetenv("VANTOREL_NET_INIT_ERROR");
    Vantorel::Net::MemorySockets fake;
    UseNetworkingSocketsBackEnd(&fake);
    SteamNetworkingErrMsg error;
    ASSERT_TRUE(GameNetworkingSockets_Init(nullptr, error));
    EXPECT_EQ(SteamNetworkingSockets_LibV12(), &fake);
    GameNetworkingSockets_Kill();
    // The fake is a local object, so it must be uninstalled before the test ends, or a later Init
    // would hand out a dangling pointer. The second Init then shows that null brings the default
    // back-end back.
    UseNetworkingSocketsBackEnd(nullptr);
    ASSERT_TRUE(GameNetworkingSockets_Init(nullptr, error));
    EXPECT_NE(SteamNetworkingSockets_LibV12(), &fake);
    EXPECT_NE(SteamNetworkingSockets_LibV12(), nullptr);
    GameNetworkingSockets_Kill();
}

}  // namespace

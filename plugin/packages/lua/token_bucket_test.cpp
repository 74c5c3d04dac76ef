#include "plugin/packages/lua/token_bucket.h"

#include <gtest/gtest.h>

namespace Vantorel::Scripting {
namespace {

int TakeAll(TokenBucket& bucket, double nowMs) {
    int taken = 0;
    while (bucket.Take(nowMs)) ++taken;
    return taken;
}

TEST(TokenBucket, StartsFullWithItsBurst) {
    TokenBucket bucket(20, 40);
    EXPECT_EQ(TakeAll(bucket, 1000), 40);
}

TEST(TokenBucket, RefillsByRateUpToTheBurst) {
    TokenBucket bucket(20, 40);
    TakeAll(bucket, 0);
    EXPECT_EQ(TakeAll(bucket, 500), 10);    // 20 per second for half a second
    EXPECT_EQ(TakeAll(bucket, 60500), 40);  // a minute later only the burst is there
}

TEST(TokenBucket, KeepsFractionsOfATokenBetweenCalls) {
    TokenBucket bucket(2, 6);
    TakeAll(bucket, 0);
    EXPECT_FALSE(bucket.Take(300));  // 0.6 tokens
    EXPECT_TRUE(bucket.Take(500));   // 1.0 tokens
    EXPECT_FALSE(bucket.Take(500));
}

TEST(TokenBucket, AClockThatStandsStillOrGoesBackAddsNothing) {
    TokenBucket bucket(1000, 1);
    EXPECT_TRUE(bucket.Take(100));
    EXPECT_FALSE(bucket.Take(100));
    EXPECT_FALSE(bucket.Take(50));
    EXPECT_FALSE(bucket.Take(50.5));  // measured from 50, not from 100
    EXPECT_TRUE(bucket.Take(51));
}

}  // namespace
}  // namespace Vantorel::Scripting

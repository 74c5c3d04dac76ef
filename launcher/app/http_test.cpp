/*
 * Exercises the HTTP client against a real server on loopback, where each route plays one kind of
 * server behaviour: errors, redirects, slow, stalled or broken bodies, and bodies with or without
 * an announced length. Most tests make one call and compare the result or error text. The two that
 * use /drip also replace the machine's clock, then alternate between releasing a byte, waiting
 * until the client has it and advancing the time, which lets long waits pass at once.
 */
#include "launcher/app/http.h"

#include <zlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "launcher/testing/driven_clock.h"
#include "launcher/testing/loopback_http.h"
#include "tests/support/child_process.h"
#include "tests/support/eventually.h"

namespace net {
namespace {

using testing_support::LoopbackHttp;
using Clock = std::chrono::steady_clock;

std::string gzip(const std::string& plain) {
    z_stream stream{};
    // Window bits of 15 + 16 ask zlib for the largest window with a gzip wrapper instead of the
    // zlib one.
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound plus some room lets the single Z_FINISH call below write everything; the text
    // is then cut to the bytes really produced.
    std::string out(deflateBound(&stream, plain.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    stream.avail_in = uInt(plain.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Sends `total` bytes of 'x' in pieces of `piece`, without announcing the length.
httplib::ContentProviderWithoutLength chunked_bytes(std::size_t total, std::size_t piece) {
    // The counter is shared, because the provider is copied by value and each copy must go on from
    // the same position.
    auto sent = std::make_shared<std::size_t>(0);
    return [=](std::size_t, httplib::DataSink& sink) {
        // The last block takes what is left: 67108865 bytes in pieces of 1 MiB make 64 full blocks
        // and one of a single byte.
        std::string block(std::min(piece, total - *sent), 'x');
        *sent += block.size();
        sink.write(block.data(), block.size());
        if (*sent == total) {
            sink.done();
        }
        return true;
    };
}

// A body that the test lets through one byte at a time, as a server that drips it.
class Drip {
public:
    void release() {
        std::lock_guard lock(mutex_);
        ++released_;
    }
    // In the server: waits for the next byte the test released; false once the server stops.
    bool next(const LoopbackHttp& http) {
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                // The difference between the counters is the number of bytes released but not yet
                // sent, so a release before the server asks is not lost.
                if (released_ > sent_) {
                    ++sent_;
                    return true;
                }
            }
            // The pause lies outside the lock's scope, so release() is never held up by a waiting
            // server thread.
            if (!http.pause_ms(5)) return false;
        }
    }

private:
    std::mutex mutex_;
    int released_ = 0;
    int sent_ = 0;
};

// One instance serves the whole process, and its counters carry over from test to test. A test
// must therefore have received each byte it released before it ends, or the next one would start
// with a byte it did not ask for.
Drip& drip() {
    static Drip bytes;
    return bytes;
}

void add_routes(httplib::Server& server, const LoopbackHttp& http) {
    server.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("hello", "application/octet-stream");
    });
    server.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        res.status = std::stoi(req.matches[1]);
        // The body is there to show that it does not reach the caller; only the status does.
        res.set_content("the body of an error", "text/plain");
    });
    server.Get("/headers", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.get_header_value("User-Agent") + "|" +
                            req.get_header_value("Accept-Encoding"),
                        "application/octet-stream");
    });
    server.Get("/gzip", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Encoding", "gzip");
        res.set_content(gzip(R"({"zipped": true})"), "application/octet-stream");
    });
    server.Get("/json", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"b": 1, "a": [true]})", "application/octet-stream");
    });
    server.Get("/json-garbage", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"b": 1}x)", "application/octet-stream");
    });
    server.Get(R"(/redirect/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        int left = std::stoi(req.matches[1]);
        // Counts down and then goes to /ok, so /redirect/N makes N + 1 redirects in all.
        res.set_redirect(left == 0 ? "/ok" : "/redirect/" + std::to_string(left - 1));
    });
    server.Get("/redirect-to-file", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("file:///etc/hostname");
    });
    server.Get("/trickle", [&http](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider(
            "application/octet-stream", [&http](std::size_t, httplib::DataSink& sink) {
                sink.write("x", 1);
                // One byte about every 100 ms without end, until the server stops.
                return http.pause_ms(100);
            });
    });
    server.Get("/stall", [&http](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(100, "application/octet-stream",
                                 [&http](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     if (offset == 0) {
                                         sink.write("12345", 5);
                                         return true;
                                     }
                                     // Announces 100 bytes, sends 5 and then stays silent for up
                                     // to 20 s; the result is false either way, so the body is
                                     // never completed.
                                     return http.pause_ms(20000) && false;
                                 });
    });
    server.Get("/short", [](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(1000, "application/octet-stream",
                                 [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     if (offset > 0) {
                                         return false;  // ends the connection half-way
                                     }
                                     std::string half(500, 'h');
                                     sink.write(half.data(), half.size());
                                     return true;
                                 });
    });
    server.Get("/drip", [&http](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/octet-stream", [&http](std::size_t, httplib::DataSink& sink) {
            return drip().next(http) && sink.write("x", 1);
        });
    });
    server.Get(R"(/chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        // No length is announced here, so the client can find the limit only by counting what
        // arrives.
        res.set_chunked_content_provider("application/octet-stream",
                                         chunked_bytes(std::stoull(req.matches[1]), 1 << 20));
    });
    server.Get(R"(/sized/(\d+))", [&http](const httplib::Request& req, httplib::Response& res) {
        std::size_t total = std::stoull(req.matches[1]);
        res.set_content_provider(
            total, "application/octet-stream",
            [&http, total](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                std::string block(std::min<std::size_t>(256 * 1024, total - offset), 'y');
                sink.write(block.data(), block.size());
                // The short pause spreads the body over time, which gives the progress throttle
                // something to hold back.
                return http.pause_ms(2);
            });
    });
}

class HttpTest : public ::testing::Test {
protected:
    // GoogleTest builds the fixture anew for each test, so each gets its own server.
    LoopbackHttp http{add_routes};
};

TEST_F(HttpTest, OnlyStatus200Succeeds) {
    auto ok = get_bytes(http.url("/ok"), 5000);
    ASSERT_TRUE(ok) << ok.error();
    EXPECT_EQ(ok.value(), "hello");
    // libcurl reads no body for 204 and 304, so those reach finish() after a normal end, while the
    // others are stopped at their first body piece. Both ways must give the same text.
    for (int status : {201, 204, 304, 401, 404, 500}) {
        auto answer = get_bytes(http.url("/status/" + std::to_string(status)), 5000);
        ASSERT_FALSE(answer) << status;
        EXPECT_EQ(answer.error(), "HTTP " + std::to_string(status));
    }
}

TEST_F(HttpTest, SendsTheUserAgentAndAcceptsGzip) {
    auto answer = get_bytes(http.url("/headers"), 5000);
    ASSERT_TRUE(answer) << answer.error();
    // Spells out the user agent in full, so a change of app::kUserAgent has to be repeated here.
    EXPECT_EQ(answer.value(), "VantorelCyberpunk/1.0.74|gzip");
    // Parsing succeeds only if the client has decoded the gzip body first.
    auto zipped = get_text(http.url("/gzip"), 5000);
    ASSERT_TRUE(zipped) << zipped.error();
    EXPECT_EQ(zipped.value(), util::Json::parse(R"({"zipped": true})"));
}

TEST_F(HttpTest, GetTextParsesWholeBodiesOnly) {
    auto parsed = get_text(http.url("/json"), 5000);
    ASSERT_TRUE(parsed) << parsed.error();
    // "b" before "a" also pins that the parsed JSON keeps the order of its keys.
    EXPECT_EQ(parsed.value().dump(), R"({"b":1,"a":[true]})");
    auto garbage = get_text(http.url("/json-garbage"), 5000);
    ASSERT_FALSE(garbage);
    EXPECT_NE(garbage.error().find("parse error"), std::string::npos) << garbage.error();
}

TEST_F(HttpTest, FollowsAFewRedirectsButNotEndlessly) {
    // /redirect/3 takes four redirects, within the limit of five; /redirect/30 would take 31.
    auto followed = get_bytes(http.url("/redirect/3"), 5000);
    ASSERT_TRUE(followed) << followed.error();
    EXPECT_EQ(followed.value(), "hello");
    EXPECT_FALSE(get_bytes(http.url("/redirect/30"), 5000));
}

TEST_F(HttpTest, SpeaksOnlyHttpAndHttpsAlsoAfterARedirect) {
    auto redirected = get_bytes(http.url("/redirect-to-file"), 5000);
    EXPECT_FALSE(redirected);
    EXPECT_FALSE(get_bytes("file:///etc/hostname", 5000));
    // Uses the port of the running server, so a closed port cannot be what makes the call fail.
    EXPECT_FALSE(get_bytes("ftp://127.0.0.1:" + std::to_string(http.port()) + "/ok", 5000));
    EXPECT_FALSE(download("file:///etc/hostname", {}));
}

TEST_F(HttpTest, ATricklingBodyEndsAtTheOverallDeadline) {
    auto start = Clock::now();
    // A byte comes every 100 ms, far inside the 700 ms allowed for a wait, so only the overall
    // deadline can end this call. The bound below is wide because an idle client checks the time
    // only about once a second.
    auto answer = get_bytes(http.url("/trickle"), 700);
    auto waited = Clock::now() - start;
    ASSERT_FALSE(answer);
    EXPECT_NE(answer.error().find("timed out"), std::string::npos) << answer.error();
    EXPECT_LT(waited, std::chrono::seconds(10));
}

TEST_F(HttpTest, AStalledReadEndsAtThePerReadTimeOut) {
    RequestOptions options;
    // With no deadline set, the stall is the only time limit that can act after the connection is
    // made.
    options.timeout_ms = 1000;
    auto start = Clock::now();
    auto answer = request(http.url("/stall"), options);
    auto waited = Clock::now() - start;
    ASSERT_FALSE(answer);
    EXPECT_NE(answer.error().find("no data for 1000 ms"), std::string::npos) << answer.error();
    // Less than the 20 s after which the route itself gives up, so a client that merely waited for
    // the server would fail here.
    EXPECT_LT(waited, std::chrono::seconds(15));
}

TEST_F(HttpTest, BodiesOverTheLimitAreErrorsNeverCut) {
    // Exactly 67108864 bytes must still pass; the next call sends one byte more.
    auto at_limit = get_bytes(http.url("/chunked/" + std::to_string(kMaxBodyBytes)), 60000);
    ASSERT_TRUE(at_limit) << at_limit.error();
    EXPECT_EQ(at_limit.value().size(), kMaxBodyBytes);

    auto over = get_bytes(http.url("/chunked/" + std::to_string(kMaxBodyBytes + 1)), 60000);
    ASSERT_FALSE(over);
    EXPECT_NE(over.error().find("larger than 67108864 bytes"), std::string::npos) << over.error();

    auto start = Clock::now();
    auto announced = get_bytes(http.url("/sized/" + std::to_string(kMaxBodyBytes + 1)), 60000);
    ASSERT_FALSE(announced);
    EXPECT_NE(announced.error().find("larger than"), std::string::npos) << announced.error();
    // Refused from the announced length, long before the 64 MiB could trickle in.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(20));
}

TEST_F(HttpTest, DownloadReportsThrottledProgressForAnnouncedLengths) {
    std::vector<double> fractions;
    auto start = Clock::now();
    auto body = download(http.url("/sized/" + std::to_string(8 << 20)),
                         [&](double fraction) { fractions.push_back(fraction); });
    auto elapsed_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    ASSERT_TRUE(body) << body.error();
    EXPECT_EQ(body.value().size(), std::size_t(8 << 20));
    ASSERT_FALSE(fractions.empty());
    for (std::size_t i = 0; i < fractions.size(); ++i) {
        // Progress is reported after the piece is counted, so even the first fraction is above
        // zero.
        EXPECT_GT(fractions[i], 0.0);
        EXPECT_LE(fractions[i], 1.0);
        if (i > 0) {
            EXPECT_GE(fractions[i], fractions[i - 1]);
        }
    }
    // At most one report after the first chunk and then one per 250 ms.
    EXPECT_LE(fractions.size(), std::size_t(2 + elapsed_ms / 250));
}

TEST_F(HttpTest, DownloadWithoutLengthSucceedsSilently) {
    int calls = 0;
    auto body = download(http.url("/chunked/300000"), [&](double) { ++calls; });
    ASSERT_TRUE(body) << body.error();
    EXPECT_EQ(body.value().size(), 300000u);
    EXPECT_EQ(calls, 0);
}

TEST_F(HttpTest, ABodyEndingShortOfItsLengthIsAborted) {
    auto body = download(http.url("/short"), {});
    ASSERT_FALSE(body);
    // The route announces 1000 bytes and closes after 500.
    EXPECT_EQ(body.error(), "aborted");
}

TEST_F(HttpTest, ABodyForASinkNeverStaysInMemoryAndKeepsItsLimit) {
    struct Case {
        std::size_t sent;
        std::optional<std::uint64_t> limit;
        bool ok;
    };
    // No limit, exactly the limit, and one byte over it.
    const Case cases[] = {{300000, std::nullopt, true}, {300000, 300000, true}, {300001, 300000, false}};
    for (const Case& c : cases) {
        std::size_t kept = 0;
        RequestOptions options;
        options.timeout_ms = 10000;
        options.max_body_bytes = c.limit;
        options.on_body = [&](std::string_view piece) {
            kept += piece.size();
            return true;
        };
        auto answer = request(http.url("/chunked/" + std::to_string(c.sent)), options);
        ASSERT_EQ(bool(answer), c.ok) << c.sent;
        if (c.ok) {
            EXPECT_EQ(answer.value(), "") << "the body went to the sink alone";
            EXPECT_EQ(kept, c.sent);
        } else {
            EXPECT_NE(answer.error().find("larger than 300000 bytes"), std::string::npos) << answer.error();
            // The piece that would cross the limit is not handed to the sink, so what it kept
            // stays within the limit even when the request fails.
            EXPECT_LE(kept, *c.limit);
        }
    }
}

TEST_F(HttpTest, ASinkThatRefusesEndsTheExchange) {
    std::size_t offered = 0;
    RequestOptions options;
    options.timeout_ms = 10000;
    options.on_body = [&](std::string_view piece) {
        offered += piece.size();
        return false;
    };
    auto answer = request(http.url("/chunked/3000000"), options);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "the body could not be kept");
    // The refusal of the first piece must end the transfer, not just discard that piece while the
    // rest is read.
    EXPECT_LT(offered, 3000000u);
}

// The waits count on the machine's clock, which the test drives: a byte that comes in time starts
// the wait again, and only a whole wait without one ends the exchange.
TEST_F(HttpTest, AWaitForDataCountsOnTheMachinesClock) {
    // Must be in place before the request starts, because Exchange notes its starting time when it
    // is built.
    testing_support::DrivenClock clock;
    // Atomic because the sink runs on the request's thread while the test polls from its own.
    std::atomic<int> received{0};
    RequestOptions options;
    options.timeout_ms = 30000;
    options.on_body = [&](std::string_view piece) {
        received += int(piece.size());
        return true;
    };
    drip().release();
    auto answer = std::async(std::launch::async, [&] { return request(http.url("/drip"), options); });
    // The client restarts its wait before it calls the sink, so once the byte is counted the clock
    // may move on without a race.
    ASSERT_TRUE(TestSupport::Eventually([&] { return received == 1; }));
    // One millisecond inside the limit, so the exchange must survive and take the second byte. The
    // 30001 ms after that byte are one too many.
    clock.advance_ms(29999);
    drip().release();
    ASSERT_TRUE(TestSupport::Eventually([&] { return received == 2; }));
    clock.advance_ms(30001);
    util::Result<Bytes> ended = answer.get();
    ASSERT_FALSE(ended);
    EXPECT_EQ(ended.error(), "Operation timed out: no data for 30000 ms");
    EXPECT_EQ(received, 2);
}

TEST_F(HttpTest, ADripInTimeEndsAtTheDeadlineOnTheMachinesClock) {
    testing_support::DrivenClock clock;
    std::atomic<int> received{0};
    RequestOptions options;
    options.timeout_ms = 30000;
    options.deadline_ms = 600000;
    options.on_body = [&](std::string_view piece) {
        received += int(piece.size());
        return true;
    };
    auto answer = std::async(std::launch::async, [&] { return request(http.url("/drip"), options); });
    // Thirty rounds of 20000 ms make exactly 600000 ms, which is not yet past the deadline, and no
    // single wait reaches 30000 ms.
    for (int second = 0; second < 600; second += 20) {
        drip().release();
        // The round at second 40 is the third, so 40 / 20 + 1 = 3 bytes must have arrived before
        // the clock moves.
        ASSERT_TRUE(TestSupport::Eventually([&] { return received == second / 20 + 1; }));
        clock.advance_ms(20000);
    }
    // Now 600001 ms have passed since the start but only 20001 since the last byte, so the error
    // must name the deadline and not the stall.
    clock.advance_ms(1);
    util::Result<Bytes> ended = answer.get();
    ASSERT_FALSE(ended);
    EXPECT_EQ(ended.error(), "Operation timed out after 600000 ms");
}

TEST_F(HttpTest, CallsRunOnManyThreadsAtOnce) {
    std::atomic<int> successes{0};
    std::vector<std::thread> threads;
    // The threads start together and may all be in request() at once, each with its own handle.
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            auto parsed = get_text(http.url("/json"), 10000);
            if (parsed && parsed.value()["b"] == 1) {
                ++successes;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(successes, 8);
}

TEST(HttpErrors, ATransportFailureGivesTheClientsDescription) {
    // Port 1 on loopback is closed on any sane machine.
    auto answer = get_bytes("http://127.0.0.1:1/", 2000);
    ASSERT_FALSE(answer);
    // The wording belongs to libcurl, so the test asks only that there is some.
    EXPECT_FALSE(answer.error().empty());
}

// The helper starts as the launcher does; a thread that used OpenSSL ends after its exit began.
TEST(HttpProgramEnd, AThreadThatMadeARequestMayEndAfterTheProgram) {
    // The helper is a program of its own that must be built into the same folder; a crash while it
    // ends would show as an exit code other than 0.
    std::filesystem::path helper = std::filesystem::path(VANTOREL_BIN_DIR) / "launcher_test_late_request";
    TestSupport::ChildResult ended = TestSupport::RunProgram(helper.string(), {});
    EXPECT_EQ(ended.exitCode, 0) << ended.output;
}

}  // namespace
}  // namespace net

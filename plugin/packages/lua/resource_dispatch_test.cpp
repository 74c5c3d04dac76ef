// Delivery of server events, interface messages and chat commands, and preparing a resource.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "plugin/packages/lua/resource_fixture.h"

namespace Vantorel::Scripting {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using Testing::ResourceFixture;

class ResourceDispatchTest : public ResourceFixture {
protected:
    // Enqueue only stores the message; the Tick after it runs the handler. The time goes up by 1
    // before each tick, so the first delivery happens at 1, after Start ran the scripts at 0.
    void Deliver(InboundKind kind, std::string name, std::string payload) {
        resource_->Enqueue({kind, "res", std::move(name), std::move(payload)});
        resource_->Tick(++tick_);
    }

    double tick_ = 0;
};

TEST_F(ResourceDispatchTest, ServerEventsReachNetHandlersWithTheirArguments) {
    resource_ = Start({"net.on('buy', function(a, b, c, d) print(a, b, c.x, d) end)"});
    Deliver(InboundKind::ServerEvent, "buy", "[1, \"two\", {\"x\": 3}, null]");
    // The text is three bytes long and stops where a value is due, hence "byte 3" in the report.
    // The handler does not run for it.
    Deliver(InboundKind::ServerEvent, "buy", "[1,");
    // Seventeen values are well-formed JSON, so this one is refused for its count and not for its
    // syntax.
    Deliver(InboundKind::ServerEvent, "buy", "[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17]");
    EXPECT_THAT(host.FirstLines(),
                ElementsAre("1 two 3 nil",
                            "event 'buy' from the server is dropped: unexpected end of text at byte 3",
                            "event 'buy' from the server is dropped: too many arguments"));
}

TEST_F(ResourceDispatchTest, InterfaceMessagesCarryOneValueAndEmptyMeansNil) {
    // Prints the type, then the second element of a table or the value itself, so one handler
    // shows both the nil and the list case.
    resource_ = Start({"ui.on('pick', function(v) print(type(v), type(v) == 'table' and v[2] or v) end)"});
    Deliver(InboundKind::UiMessage, "pick", "");
    Deliver(InboundKind::UiMessage, "pick", "[1, 5]");
    Deliver(InboundKind::UiMessage, "pick", "{");
    EXPECT_THAT(host.FirstLines(),
                ElementsAre("nil nil", "table 5",
                            "message 'pick' from the interface is dropped: a key is expected at byte 1"));
}

TEST_F(ResourceDispatchTest, CommandsGetTheirWordsAndTheRawText) {
    // The brackets make leading and repeated spaces visible: " bob   5" gives two words, while the
    // raw text keeps all its spaces.
    resource_ = Start({"command.register('give', function(words, text)"
                       " print(#words, words[1], words[2], '[' .. text .. ']') end)"});
    Deliver(InboundKind::Command, "give", " bob   5");
    Deliver(InboundKind::Command, "give", "");
    EXPECT_THAT(host.FirstLines(), ElementsAre("2 bob 5 [ bob   5]", "0 nil nil []"));
}

TEST_F(ResourceDispatchTest, AStoppedResourceTakesNoMessages) {
    resource_ = Start({"ui.on('m', function() print('m') end)"});
    resource_->Stop();
    // The second Stop finds L_ null and returns. The delivery after it is dropped by Enqueue, so
    // the handler prints nothing.
    resource_->Stop();
    Deliver(InboundKind::UiMessage, "m", "");
    EXPECT_TRUE(host.lines.empty());
}

// A new version that never ran must not take the commands of the version still running.
TEST_F(ResourceDispatchTest, OnlyAnInstanceThatAddedCommandsRemovesThemWhenStopped) {
    auto running = Start({"command.register('x', print)"});
    // Both instances are named "res", and removal goes by name. Only the mark set when a command
    // is added tells them apart, so destroying the failed one must leave "x" registered.
    auto failed = Make({"syntax error here"});
    std::string error;
    EXPECT_FALSE(failed->Prepare(error));
    failed.reset();
    EXPECT_EQ(Scripts().CommandOwner("x"), "res");
    running.reset();
    EXPECT_EQ(Scripts().CommandOwner("x"), "");
}

struct PrepareCase {
    std::string script;
    std::string error;  // a part of the expected error, empty for success
};

class PrepareTest : public ResourceFixture, public testing::WithParamInterface<PrepareCase> {};

// A refused script must leave the resource stopped as well as return false, because Prepare
// promises the caller a stopped resource to discard.
TEST_P(PrepareTest, ChecksEveryScriptBeforeRunningAny) {
    auto resource = Make({GetParam().script});
    std::string error;
    const bool ok = resource->Prepare(error);
    if (GetParam().error.empty()) {
        EXPECT_TRUE(ok) << error;
        return;
    }
    EXPECT_FALSE(ok);
    EXPECT_TRUE(resource->Stopped());
    EXPECT_THAT(error, HasSubstr(GetParam().error));
}

INSTANTIATE_TEST_SUITE_P(Table, PrepareTest, testing::Values(
    PrepareCase{"-- " + std::string(1024 * 1024 - 3, 'x'), ""},
    PrepareCase{"-- " + std::string(1024 * 1024 - 2, 'x'), "script 'main1.lua' is larger than 1 MiB"},
    PrepareCase{std::string("\x1bLua", 4), "script 'main1.lua' is a binary chunk, only text is allowed"},
    PrepareCase{"\nlocal = 1", "res/main1.lua:2:"}));

TEST_F(ResourceDispatchTest, AScriptMissingFromThePackageFailsPrepare) {
    auto resource = Make({});
    ResourceManifest manifest;
    ScriptPackage package;
    package.name = manifest.name = "res";
    manifest.scripts = {"gone.lua"};
    // Built by hand because Make puts each listed script into the package, so it cannot produce a
    // manifest that names an absent file.
    Resource missing(Scripts(), host, limits, package, manifest);
    std::string error;
    EXPECT_FALSE(missing.Prepare(error));
    EXPECT_EQ(error, "script 'gone.lua' is not in the package");
}

}  // namespace
}  // namespace Vantorel::Scripting

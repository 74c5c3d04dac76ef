// The sync lines as the remote sync reads them: each kind reaches its owner only with its
// fields, and lines that are short, empty, malformed or unknown change nothing and raise no
// script error.
#include <string>
#include <vector>

#include "platform/engine/attachment_slots.h"
#include "tests/remotecopies/remote_sync_fixture.h"

namespace RemoteCopies {
namespace {

class SyncLines : public RemoteSync {
protected:
    // What reached the owners of the lines (the other probes note the ticks and lines themselves).
    std::vector<std::string> OwnerNotes() {
        std::vector<std::string> notes;
        for (const std::string& note : Notes()) {
            // The space at the end of each prefix matters: without it "door" would also match
            // "door2 k2 shut" and that note would be listed twice. A new owner's notes stay
            // invisible to these tests until its prefix is added here.
            for (const char* owner : {"zone ", "traffic ", "cars ", "door ", "door2 ", "act "}) {
                if (note.rfind(owner, 0) == 0) notes.push_back(note);
            }
        }
        return notes;
    }
};

TEST_F(SyncLines, EachKindReachesItsOwnerWithItsFields) {
    // Only player 1000 has a copy. That is why ACT|1000|slide1 reaches its owner below and the
    // same line for 1001 does not.
    SpawnCopy("1000");
    struct Case {
        std::string line;
        std::vector<std::string> notes;
    };
    // The number in the cars' notes counts the kind as a field: WV|1|2|3|4|5 splits into six and
    // WD|4 into two. Kinds are matched with their case, so "zone|1" is unknown, and a line of a
    // known kind that lacks a field, such as DOOR|k1, is dropped whole.
    const std::vector<Case> cases = {
        {"ZONE|1", {"zone ready"}},
        {"ZONE|0", {"zone not ready"}},
        {"ZONE", {}},
        {"TRAFFIC|1", {"traffic on"}},
        {"WV|1|2|3|4|5", {"cars WV 6"}},
        {"WVHP|9|100", {"cars WVHP 3"}},
        {"WD|4", {"cars WD 2"}},
        {"WVTIRE", {}},
        {"DOOR|k1|1", {"door k1 open"}},
        {"DOOR2|k2|0", {"door2 k2 shut"}},
        {"DOOR|k1", {}},
        {"ACT|1000|slide1", {"act slide1"}},
        {"ACT|1001|slide1", {}},
        {"ACT|1000", {}},
        {"NOPE|1|2|3", {}},
        {"zone|1", {}},
        {"", {}},
        {"|", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Recording().Clear();
        Line(c.line);
        EXPECT_EQ(OwnerNotes(), c.notes);
        EXPECT_TRUE(CallsOf("NetworkGameSystem.SetPuppetDown").empty());
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(SyncLines, ADownLineNeedsThreeFields) {
    Line("DOWN|1000");
    EXPECT_TRUE(CallsOf("NetworkGameSystem.SetPuppetDown").empty());
    Line("DOWN|1000|1");
    // No copy stands for either player in this test, yet both calls are expected. Unlike an ACT
    // line, a DOWN line is passed on by id without looking for the copy.
    Line("DOWN|1001|0");
    std::vector<std::string> calls = CallsBeginning("NetworkGameSystem.SetPuppetDown");
    EXPECT_EQ(calls, (std::vector<std::string>{"NetworkGameSystem.SetPuppetDown[\"1000\",true]", "NetworkGameSystem.SetPuppetDown[\"1001\",false]"}));
}

TEST_F(SyncLines, NothingHappensWhileInactive) {
    SpawnCopy("1000");
    // Set after the copy is spawned, so inactivity is the only thing that holds back the lines
    // below, which are all complete.
    Program("VantorelMP_IsActive", ScriptVM::Answer::Value(false));
    for (const char* line : {"ZONE|1", "DOWN|1000|1", "PROFILE|1000|m|1:2||", "MOUNT|1000|2000|seat_front_left|1"}) Line(line);
    // Seats are taken on a tick, not when the line arrives. Ticking here shows that nothing was
    // put aside for later either.
    Ticks(2);
    EXPECT_TRUE(OwnerNotes().empty());
    EXPECT_TRUE(CallsOf("NetworkGameSystem.SetPuppetDown").empty());
    EXPECT_TRUE(CallsOf("NetworkGameSystem.SetPuppetMounted").empty());
    EXPECT_FALSE(CallMethod<bool>(Sync(), "IsSeated", Engine::String("1000")));
}

TEST_F(SyncLines, MalformedProfileAndSeatLinesChangeNothingAndRaiseNoError) {
    Engine::Handle<Engine::Entity> copy = SpawnCopy("1000");
    const std::string big(20000, 'x');
    // Covers missing fields, fields that are all empty, ids that are not hexadecimal and
    // separators without values. The long text is tried as a field and, last, alone, where without
    // any separator the whole of it is read as the kind.
    for (const std::string& line : {std::string("PROFILE|1000|m"), std::string("PROFILE|||"), std::string("PROFILE|1000|m|zz:yy;:;1:2:3;;"),
                                    "PROFILE|1000|m|" + big, "PROFILE|1000|m||a|" + big, std::string("MOUNT|1000|2000"),
                                    std::string("MOUNT|||"), std::string("UNMOUNT|"), "UNMOUNT|" + big, big}) {
        Line(line);
    }
    // Lets anything a bad line might have queued take effect before the copy's slots and seat are
    // looked at.
    Ticks(2);
    EXPECT_TRUE(Engine::SlottedItems(*copy.Get()).empty());
    EXPECT_FALSE(CallMethod<bool>(Sync(), "IsSeated", Engine::String("1000")));
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace RemoteCopies

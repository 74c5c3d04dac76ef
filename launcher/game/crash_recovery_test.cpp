// The launcher can die, or a file operation can fail, at any step of placing the bundle, taking
// it out, parking mods or bringing them back. Whatever step it is, the clean-up that runs next
// (removal by the journal, then the quarantine's restore once the removal is clean) must give
// back the game folder and the save folder exactly as they were before the session.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "launcher/game/fault_at_change.h"
#include "launcher/game/game_folder_fixture.h"
#include "launcher/game/projection.h"
#include "launcher/game/quarantine.h"
#include "launcher/game/removal.h"

namespace projection {
namespace {

using testing_support::Crash;
using testing_support::Fault;
using testing_support::FaultAtChange;
using testing_support::FolderSnapshot;
using testing_support::GameFolderFixture;
using testing_support::snapshot_difference;

void discard(std::string_view) {}

// What the fixture's session leaves at the run-time paths.
const std::vector<std::string> kRuntimeLeftovers{"red4ext/logs/", "r6/cache/modded/", "r6/logs/"};

// `now` without the entries that `before` lacks and that are folders or lie under a tolerated
// place.
FolderSnapshot without_tolerated(const FolderSnapshot& now, const FolderSnapshot& before,
                                 const std::vector<std::string>& tolerated) {
    FolderSnapshot kept;
    for (const auto& [path, bytes] : now) {
        bool under_tolerated = std::any_of(tolerated.begin(), tolerated.end(),
                                           [&](const std::string& place) { return path.starts_with(place); });
        bool new_entry = !before.contains(path);
        if (new_entry && (path.ends_with("/") || under_tolerated)) {
            continue;
        }
        kept.emplace(path, bytes);
    }
    return kept;
}

// One game folder's session: the steps in the launcher's order.
class Session : public GameFolderFixture {
public:
    Session() {
        write_bundle();
        write_players_game();
        game_before = game_snapshot();
        saves_before = saves_snapshot();
    }

    void park() const { (void)quarantine::quarantine_conflicts(game()); }
    void place() const { (void)project_bundle(source(), game(), journal(), saves()); }
    void remove() const { (void)unproject_bundle(journal(), game(), source(), saves(), discard); }
    void restore() const { quarantine::restore_all(game(), discard, source()); }

    // What runs after the game has gone, or at the next start.
    void recover() const {
        UnprojectOutcome removed = unproject_bundle(journal(), game(), source(), saves(), discard);
        ASSERT_TRUE(removed.clean);
        quarantine::restore_all(game(), discard, source());
    }

    void expect_as_before(const std::string& label) const {
        EXPECT_EQ(snapshot_difference(game_snapshot(), game_before), "") << label;
        EXPECT_EQ(snapshot_difference(saves_snapshot(), saves_before), "") << label;
    }

    // A removal only logs a run-time path, a created or backup folder or a save folder that it
    // could not delete, and still counts as clean: those may stay after a failed deletion, and
    // nothing else may differ.
    void expect_as_before_but_tolerated_leftovers(const std::string& label) const {
        EXPECT_EQ(snapshot_difference(without_tolerated(game_snapshot(), game_before, kRuntimeLeftovers), game_before),
                  "")
            << label;
        EXPECT_EQ(snapshot_difference(without_tolerated(saves_snapshot(), saves_before, {"VantorelRP-Base/"}),
                                      saves_before),
                  "")
            << label;
    }

    FolderSnapshot game_before;
    FolderSnapshot saves_before;
};

struct Scenario {
    const char* name;
    std::function<void(const Session&)> before;  // the steps that completed
    std::function<void(const Session&)> step;    // the step that is interrupted
};

const Scenario kScenarios[] = {
    {"park", [](const Session&) {}, [](const Session& s) { s.park(); }},
    {"place", [](const Session& s) { s.park(); }, [](const Session& s) { s.place(); }},
    {"remove",
     [](const Session& s) {
         s.park();
         s.place();
         s.play_session();
     },
     [](const Session& s) { s.remove(); }},
    {"restore",
     [](const Session& s) {
         s.park();
         s.place();
         s.play_session();
         s.remove();
     },
     [](const Session& s) { s.restore(); }},
};

int changes_of(const Scenario& scenario) {
    Session session;
    scenario.before(session);
    FaultAtChange counter(Fault::Crash, 0);
    scenario.step(session);
    return counter.changes();
}

void run_with_fault(const Scenario& scenario, Fault fault, int n) {
    Session session;
    scenario.before(session);
    {
        FaultAtChange at(fault, n);
        try {
            scenario.step(session);
        } catch (const Crash&) {
        }
    }
    session.recover();
    std::string label = std::string(scenario.name) + " at change " + std::to_string(n);
    if (fault == Fault::Crash) {
        session.expect_as_before("crash in " + label);
    } else if (fault == Fault::PowerCut) {
        session.expect_as_before("power cut in " + label);
    } else {
        session.expect_as_before_but_tolerated_leftovers("failure in " + label);
    }
}

void run_at_every_change(const Scenario& scenario, Fault fault) {
    int changes = changes_of(scenario);
    ASSERT_GT(changes, 3) << "the step changed nothing to interrupt";
    for (int n = 1; n <= changes; ++n) {
        run_with_fault(scenario, fault, n);
        if (testing::Test::HasFailure()) {
            return;  // the first broken change is the one worth reading
        }
    }
}

class CrashRecoveryTest : public testing::TestWithParam<Scenario> {};

TEST_P(CrashRecoveryTest, EveryInterruptedChangeIsRecoveredByteForByte) {
    run_at_every_change(GetParam(), Fault::Crash);
}

TEST_P(CrashRecoveryTest, EveryFailedChangeIsRecoveredByteForByte) {
    run_at_every_change(GetParam(), Fault::FailOnce);
}

INSTANTIATE_TEST_SUITE_P(Steps, CrashRecoveryTest, testing::ValuesIn(kScenarios),
                         [](const testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

// Placing is the step that copies files. Each copy reaches the disk before the rename that makes
// it count, so no placed file, and no backup of a player's own file, is found empty or cut short
// when the power comes back. (The other steps only rename, delete and write the journal, which is
// flushed; for them a power cut is the crash above.)
TEST(CrashRecoveryByPowerCut, APowerCutAtEveryChangeOfPlacingIsRecoveredByteForByte) {
    run_at_every_change(kScenarios[1], Fault::PowerCut);
}

// The same with a real process that the system kills in the middle of placing the bundle:
// nothing that lived only in its memory can help the recovery.
TEST(CrashRecoveryByKill, APlacementKilledHalfWayIsRecoveredByteForByte) {
    const Scenario& placing = kScenarios[1];
    int changes = changes_of(placing);
    Session session;
    placing.before(session);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int count = 0;
        Win::SetFileChangeHook([&](Win::FileChange, std::string_view) {
            if (++count == changes / 2) {
                raise(SIGKILL);
            }
            return Win::ERROR_SUCCESS;
        });
        placing.step(session);
        _exit(3);  // the kill point was never reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_NE(session.game_snapshot(), session.game_before);

    session.recover();
    session.expect_as_before("after the kill");
}

}  // namespace
}  // namespace projection

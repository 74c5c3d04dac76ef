// An install over an existing one can be interrupted at any of its file changes, by a crash, by
// a power cut that loses what never reached the disk, or by a change that fails. Whatever the
// step, the install folder must still hold a whole program (the old or the new one) and a whole
// bundle (old or new, in its place or set aside), and the next install must complete and leave
// nothing of the interrupted one behind.
#include <gtest/gtest.h>

#include "launcher/game/fault_at_change.h"
#include "launcher/game/install_fixture.h"
#include "platform/win/system_programs.h"

namespace installer {
namespace {

using testing_support::Crash;
using testing_support::Fault;
using testing_support::FaultAtChange;
using testing_support::FolderSnapshot;
using testing_support::InstallFixture;
using testing_support::snapshot_of;
using testing_support::unpacked;
using testing_support::ZipEntries;

const ZipEntries kOldBundle{
    {"cyber/bundle-files.json", R"(["a.dll","r6/old.reds"])"},
    {"cyber/a.dll", std::string(300 * 1024, 'a')},
    {"cyber/r6/old.reds", "old"},
};
const ZipEntries kNewBundle{
    {"cyber/bundle-files.json", R"(["a.dll","r6/new.reds"])"},
    {"cyber/a.dll", std::string(280 * 1024, 'b')},
    {"cyber/r6/new.reds", "new"},
    {"cyber/archive/", ""},
};

class InterruptedInstall : public testing::TestWithParam<Fault> {
protected:
    // No copy of the launcher runs here: PowerShell's search for one is answered at once.
    InterruptedInstall() {
        Win::RegisterSystemProgram("C:\\windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe", "/bin/true");
    }
    ~InterruptedInstall() override {
        Win::RegisterSystemProgram("C:\\windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe",
                                   std::filesystem::path(VANTOREL_BIN_DIR) / "win_powershell");
    }

    InstallOutcome install(const std::string& program, const ZipEntries& bundle) {
        return install_launcher(fixture_.sources(program, bundle), util::Json::object(), nullptr);
    }
    void install_old() { ASSERT_TRUE(std::holds_alternative<Installed>(install(old_program_, kOldBundle))); }

    // A whole program, and a whole bundle in place or set aside.
    void expect_a_working_launcher(const std::string& label) {
        std::string program = fixture_.installed_program();
        EXPECT_TRUE(program == kOld || program == kNew) << label << ": program of " << program.size() << " bytes";
        FolderSnapshot bundle = fixture_.installed_bundle();
        if (bundle.empty()) bundle = snapshot_of(fixture_.folder("resources/mod.vantorel-old"));
        EXPECT_TRUE(bundle == unpacked(kOldBundle) || bundle == unpacked(kNewBundle)) << label;
    }

    void expect_the_new_install_alone(const std::string& label) {
        EXPECT_EQ(fixture_.installed_program(), kNew) << label;
        EXPECT_EQ(fixture_.installed_bundle(), unpacked(kNewBundle)) << label;
        for (const char* leftover : {"resources/mod.vantorel-old", "resources/mod.vantorel-new",
                                     "Vantorel Vovezazid ER.exe.vantorel-new"}) {
            EXPECT_FALSE(std::filesystem::exists(fixture_.folder(leftover))) << label << ": " << leftover;
        }
    }

    const std::string kOld = std::string(1536 * 1024, 'o');
    const std::string kNew = std::string(1100 * 1024, 'n');
    InstallFixture fixture_;
    std::string old_program_ = fixture_.program("old.exe", kOld);
    std::string new_program_ = fixture_.program("new.exe", kNew);
};

TEST_P(InterruptedInstall, LeavesAWorkingLauncherAndTheNextInstallCompletes) {
    install_old();
    int changes = 0;
    {
        FaultAtChange counter(GetParam(), 0);
        ASSERT_TRUE(std::holds_alternative<Installed>(install(new_program_, kNewBundle)));
        changes = counter.changes();
    }
    ASSERT_GT(changes, 10);
    for (int n = 1; n <= changes; ++n) {
        install_old();
        std::string label = "change " + std::to_string(n) + " of " + std::to_string(changes);
        {
            FaultAtChange at(GetParam(), n);
            try {
                (void)install(new_program_, kNewBundle);
            } catch (const Crash&) {
            }
        }
        expect_a_working_launcher(label);
        ASSERT_TRUE(std::holds_alternative<Installed>(install(new_program_, kNewBundle))) << label;
        expect_the_new_install_alone(label);
        if (HasFailure()) return;  // the first broken change is the one worth reading
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, InterruptedInstall, testing::Values(Fault::Crash, Fault::PowerCut, Fault::FailOnce),
                         [](const testing::TestParamInfo<Fault>& info) {
                             switch (info.param) {
                                 case Fault::Crash: return "Crash";
                                 case Fault::PowerCut: return "PowerCut";
                                 case Fault::FailOnce: return "FailOnce";
                             }
                             return "Unknown";
                         });

}  // namespace
}  // namespace installer

#pragma once
// A test machine over the game API's own declaration files, for tests of the engine's stand-ins
// as the game's scripts meet them (link vantorel_script_api): the engine starts, the test's
// script loads after the declarations (the syntax parsed once per program) and a game starts;
// the engine stops after the test.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/game_instance.h"
#include "platform/engine/script_api/script_api.h"
#include "platform/scriptvm/script_test_fixture.h"

namespace ScriptVM::Testing {

class GameApiTest : public ScriptMachineTest {
protected:
    std::vector<SourceFile> Declarations() const override {
        std::vector<SourceFile> files;
        for (const Engine::ScriptApi::EmbeddedFile& file : Engine::ScriptApi::Files()) {
            files.push_back({"<api>/" + std::string(file.name), std::string(file.text), true});
        }
        return files;
    }

    // Call from SetUp, then ASSERT_FALSE(HasFatalFailure()).
    void StartWith(const std::string& path, const std::string& text) {
        Engine::StartEngine();
        static auto syntax = std::make_shared<SyntaxCache>();
        syntaxCache_ = syntax;
        LoadReport report = Load({{path, text, false}});
        ASSERT_EQ(report.leftOut, 0u) << Errors();
        Engine::CreateGameInstance();
    }

    void TearDown() override {
        Engine::StopEngine();
        ScriptMachineTest::TearDown();
    }
};

}  // namespace ScriptVM::Testing

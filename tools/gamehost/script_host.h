#pragma once
// The stand-in game's script machine: loads the game API's declaration files and the game
// folder's r6/scripts into the engine (after the registration passes, before the game
// instance), logs its lines as "[scripts]", prints LogChannel lines as "[scripts] [info] [X]
// text", warns once of each game native without an engine body here at its first call
// ("[scripts] [warning] Class.Member has no engine body here: answered its default"), writes each
// native call the scripts make to --engine-calls FILE as a JSON line, and
// at the end reports the script time per frame. A method that a loaded script defines takes the
// place of the C++ stand-in of the same name (game_scripts.h).
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "platform/scriptvm/machine.h"

namespace GameHost {

// The machine's options as the stand-in game loads its scripts: the game API's declaration
// files ("script_api/NAME"), natives recording only where those declare them. reds-check loads
// with the same.
ScriptVM::MachineOptions GameMachineOptions();

class ScriptHost {
public:
    ScriptHost();
    ~ScriptHost();

    // Loads the folder's scripts and reports how many loaded and how many were left out.
    void Load(const std::filesystem::path& gameFolder, const std::optional<std::filesystem::path>& engineCalls);

    // After each frame: the frame's script time is complete.
    void EndFrame();
    // The script time per frame over the run, as one line; nothing when nothing loaded.
    void ReportTimes() const;

private:
    std::unique_ptr<ScriptVM::Machine> machine_;
    std::ofstream engineCalls_;
};

}  // namespace GameHost

#include "plugin/packages/script_game.h"

namespace Vantorel::ScriptGame {

// The script game adapter work fills these: the script state, the host's tick, its reset and
// the delivery of events and commands. Until then there is no script host.
void Ensure() {}

void Reset() {}

void OnServerScriptEvent(Packages::ByteView) {}

// No script host exists yet, so no resource takes the command.
bool RunCommand(std::string_view) { return false; }

}  // namespace Vantorel::ScriptGame

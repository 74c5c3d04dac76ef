#pragma once
// The mod report: one "MODS" text line to the server with the game's installed modifications,
// built away from the game thread once after the login and then every 60 s.
namespace Vantorel {

class NetworkGameSystem;

// Game thread. Resets the system's report timer and starts building a report.
void StartModReport(NetworkGameSystem& system);
// Game thread, every tick: sends a report whose building has finished.
void ModReportPoll(NetworkGameSystem& system);

}  // namespace Vantorel

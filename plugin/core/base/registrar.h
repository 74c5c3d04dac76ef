#pragma once
// The plug-in's registration with the game's type system. Load-time initialisers append steps
// to two process-wide lists: registration steps (create and register classes) and
// post-registration steps (describe them, create the game-wide objects). At load, `Main` hands
// each list's runner to the type system when the list is not empty. A runner takes its whole
// list out and runs it in order; when steps were appended meanwhile (a step that could not do
// its work yet puts itself back), it hands itself over again, so that those steps run in the
// type system's next pass of the same kind.
namespace Vantorel {

using RegistrarStep = void (*)();

void AppendRegisterStep(RegistrarStep step);
void AppendPostRegisterStep(RegistrarStep step);

// Hands the runners of the non-empty lists to the type system: registration, then
// post-registration.
void HandRunnersToTypeSystem();

// Records the calling thread as the thread that loaded the plug-in (atomically).
void RecordLoaderThread();

// Game-wide objects are created only here: on the loader thread, or on any thread while no
// loader thread is recorded.
bool OnLoaderThread();

}  // namespace Vantorel

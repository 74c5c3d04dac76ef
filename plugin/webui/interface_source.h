#pragma once
// Where the in-game pages come from: the built-in folder or a server package.
namespace WebUI {

// Switches the interface's package source when needed, at most four times a second. Game
// thread, every tick.
void PackageTick();

}  // namespace WebUI

#pragma once
// The plug-in loader as a test process plays it, for tests of plug-in parts that reach the
// engine by address id or put detours on it: the loader's library "RED4ext.dll" with its address
// resolver (answering from the engine's address table) and a loader interface whose detours go
// to the engine's code stubs and whose log lines go to stderr. The plug-in keeps the interface as
// it does at load.
namespace TestSupport {

// Idempotent; call before the part under test resolves anything.
void UseInProcessLoader();

}  // namespace TestSupport

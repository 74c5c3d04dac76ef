#pragma once
// The plug-in's exports for the loader (interface version 1): `Query` gives its identity,
// `Supports` the interface version, `Main` loads (reason 0) and unloads (reason 1). Any other
// reason does nothing and answers true; a false load refuses the plug-in.
#include <cstdint>

#include "platform/loader/loader.h"

#define VANTOREL_EXPORT extern "C" __attribute__((visibility("default")))

VANTOREL_EXPORT void Query(Loader::PluginInfo* info);
VANTOREL_EXPORT uint32_t Supports();
VANTOREL_EXPORT bool Main(Loader::PluginHandle handle, Loader::MainReason reason, const Loader::Sdk* sdk);

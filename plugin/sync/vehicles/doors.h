#pragma once
// Door sync: doors open and close alike for every player. Keys are texts that name a door.
#include <cstdint>

#include "platform/engine/handle.h"
#include "platform/engine/value_types.h"

namespace Doors {

bool Enabled();
Engine::String Attach(const Engine::Handle<Engine::IScriptable>& door);
Engine::String Key(Engine::EntityID entity);
void Detach(const Engine::String& key);
int32_t Local(const Engine::String& key, bool open, bool byPlayer);
Engine::String Take();
int32_t Desired(const Engine::String& key);
bool Backlog();
int32_t Remote(const Engine::String& key, int32_t version, bool open);
// Game stop: releases every door.
void Clear();

}  // namespace Doors

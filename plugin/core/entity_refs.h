#pragma once
// Held engine references: game objects that must outlive one frame, kept as weak references in
// a slot table and named by 64-bit ids.
namespace EntityRefs {

// Game stop: releases every held reference.
void Clear();

}  // namespace EntityRefs

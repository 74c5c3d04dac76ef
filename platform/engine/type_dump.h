#pragma once
// The whole type table as JSON, for comparing what the modules registered with what the game's
// scripts declare: every class (parent, flags, whether it makes instances, member and static
// functions with parameter and result types, properties), the global functions and both name maps, ordered by name.
#include <filesystem>
#include <string>

namespace Engine {

std::string DumpTypeTable();

// Writes the dump to a file; false when it cannot be written.
bool WriteTypeTable(const std::filesystem::path& file);

}  // namespace Engine

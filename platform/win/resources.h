#pragma once
// A module's resources as FindResource, LoadResource, LockResource and SizeofResource give them:
// named blocks of read-only bytes that the build puts into the module's image and that live as
// long as the module. Names and types are texts, compared without regard to ASCII case;
// RT_RCDATA is the type of raw data.
//
// On this machine the build links each resource into its module with
// vantorel_program_resource (CMake, platform/win), and the module announces it to this table as
// it starts.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/win/errors.h"
#include "platform/win/modules.h"

namespace Win {

struct ResourceEntry;
using HRSRC = const ResourceEntry*;
using HGLOBAL = const void*;

inline constexpr std::string_view RT_RCDATA = "RCDATA";

// The resource of the module (null: the program) with that type and name; null with
// ERROR_RESOURCE_TYPE_NOT_FOUND when the module has no resource of the type, or
// ERROR_RESOURCE_NAME_NOT_FOUND when it has none of the name.
HRSRC FindResource(HMODULE module, std::string_view name, std::string_view type);
// The loaded resource; null for a null resource. Nothing needs to be freed.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
// The first byte of a loaded resource; null for null.
const void* LockResource(HGLOBAL loaded);
// The resource's size in bytes; 0 for a null resource.
uint32_t SizeofResource(HMODULE module, HRSRC resource);

// The build's side: announces the block of `size` bytes at `bytes` as a resource of the module
// that holds those bytes. True once it is announced.
bool AddModuleResource(std::string_view name, std::string_view type, const unsigned char* bytes, size_t size);

}  // namespace Win

/*
 * Finds the bundle among the running program's own resources and returns a view straight onto its
 * loaded bytes, without a copy; a failed lookup or load gives an empty span.
 */
#include "bundle/embedded_bundle.h"

#include "platform/win/resources.h"

namespace installer {
namespace {

constexpr const char* kBundleResource = "VANTOREL_BUNDLE";

}  // namespace

std::span<const unsigned char> embedded_bundle() {
    Win::HRSRC found = Win::FindResource(nullptr, kBundleResource, Win::RT_RCDATA);
    const void* bytes = found ? Win::LockResource(Win::LoadResource(nullptr, found)) : nullptr;
    if (bytes == nullptr) return {};
    return {static_cast<const unsigned char*>(bytes), Win::SizeofResource(nullptr, found)};
}

}  // namespace installer

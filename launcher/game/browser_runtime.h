#pragma once
// The browser runtime the plug-in draws its in-game pages with. It is too large for the bundle:
// the launcher downloads it once per game folder, checks its SHA-256 and keeps it in the stash
// "_vantorel_cache\cef" of the game folder between sessions (cef_stash.h moves it in and out of
// the plug-in's folder). Address and digest are settings of the build.
#include <string>
#include <string_view>

#include "launcher/app/result.h"

namespace game {

inline constexpr std::string_view kCefVersion = "156";
inline constexpr std::string_view kCefMarker = "vantorel-cef.txt";

// The build's download address; in test mode VANTOREL_CEF_URL replaces it.
std::string cef_download_url();

// The build's expected SHA-256 of the archive, 64 lower-case hexadecimal digits.
std::string_view cef_expected_sha256();

// Whether the stash holds a runtime of this version: its marker, trimmed, reads "156" and
// libcef.dll is there.
bool cef_stash_ready(std::string_view game);

// Makes sure the stash of the game folder holds a ready runtime: moves a runtime left in the
// plug-in's folder back first, downloads and unpacks only when the stash is not ready. The marker
// goes before an unpack and comes back last, so a stash cut short is never taken for ready.
// Emits the "launch-status" texts; blocking.
bool ensure_cef(std::string_view game);

// Unpacks the downloaded archive into the stash folder: the marker goes first, every entry whose
// name stays inside the stash is written (others are passed over), and the marker comes back
// last, written atomically. The first failure's text.
util::Status install_cef_archive(const std::string& bytes, std::string_view stash);

}  // namespace game

#pragma once
// Where screenshots go and how they are written: the folder, the dated file names, the JPEG
// encoding and the pruning that keeps the folder at 500 shots.
#include <string>

#include "platform/win/clock.h"
#include "plugin/webui/shots/image.h"

namespace Shots {

// "--vantorel-shots-dir=" from the game's command line (quotes honoured), else "shots" in the
// plug-in folder. Computed once.
const std::string& Folder();

// At most 40 bytes; anything but ASCII letters, digits, "_" and "-" becomes "_"; empty is "shot".
std::string SanitizeTag(const std::string& tag);

// folder\YYYY-MM-DD\HHMMSS_mmm_<tag>.jpg for the given local time.
std::string FilePath(const std::string& folder, const Win::SYSTEMTIME& time,
                     const std::string& tag);

// Writes the picture as a JPEG (quality 80) under a temporary name beside `path` and renames it
// into place, creating the folders; false (and no file at `path`) when any step fails.
bool EncodeJpeg(const std::string& path, const Picture& picture);

// Keeps the newest 500 of the shots this writer made (dated folders directly under `folder`,
// dated file names inside them); the oldest go first, then their folders once empty. Nothing
// else in the folder is touched.
void Prune(const std::string& folder);

}  // namespace Shots

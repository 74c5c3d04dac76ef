#pragma once
// Packages as a server operator makes them: a source folder signed by the package signer
// (build/bin/pkgsign, development key) into a package folder.
#include <filesystem>
#include <map>
#include <string>

namespace Vantorel::Testing {

// resource.lua for a resource of that name and version with the permissions it needs here.
std::string DemoManifest(const std::string& name, const std::string& version);

// Writes the files into a fresh source folder and signs them as a package of that type ("ui",
// "script" or "data"), name and version into `out`; an empty text when it worked, else what the
// signer said.
std::string SignPackage(const std::map<std::string, std::string>& files, const std::string& type,
                        const std::string& name, unsigned version, const std::filesystem::path& out);

// The same for a script package.
std::string SignScriptPackage(const std::map<std::string, std::string>& files, const std::string& name,
                              unsigned version, const std::filesystem::path& out);

}  // namespace Vantorel::Testing

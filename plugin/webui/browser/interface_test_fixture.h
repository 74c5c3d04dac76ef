/*
 * Each test gets its own folder tree from SetUp, and TearDown deletes it. Package files go in
 * through AddPackageFile, which keeps the disk and packageFiles_ in step; MakeManifest turns that
 * map into a manifest, ServerInfo wraps it in a package record, and ServerSource builds the source
 * from the record. The order matters: a manifest covers just the files added before it was made.
 */
#pragma once
// A built-in interface folder and a server package "ui" with a real manifest, in a temporary
// folder, for the interface source and the scheme.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "plugin/packages/digest.h"
#include "plugin/packages/manifest.h"
#include "plugin/packages/package_info.h"
#include "plugin/webui/browser/interface_source.h"

namespace WebUITesting {

namespace Packages = Vantorel::Packages;

class InterfaceFolders : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantorel-ui-XXXXXX").string();
        // mkdtemp replaces the six X in the string's own buffer, so pattern holds the real path
        // afterwards. On failure ASSERT leaves SetUp before root_ is set.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        std::filesystem::create_directories(BuiltInFolder());
        std::filesystem::create_directories(PackageFolder());
    }
    void TearDown() override {
        std::error_code ignored;
        // The overload with an error code keeps a failed removal from throwing out of the
        // teardown.
        std::filesystem::remove_all(root_, ignored);
    }

    std::filesystem::path BuiltInFolder() const { return root_ / "ui"; }
    std::filesystem::path PackageFolder() const { return root_ / "store" / "ui"; }

    // Goes around packageFiles_: used on a path in PackageFolder(), it gives a file the manifest
    // does not list, or bytes that no longer match the listed digest.
    static void Write(const std::filesystem::path& file, const std::string& bytes) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }

    // A package file: written and listed in the manifest with its size and digest.
    void AddPackageFile(const std::string& path, const std::string& bytes) {
        Write(PackageFolder() / path, bytes);
        packageFiles_[path] = bytes;
    }

    std::shared_ptr<const Packages::Manifest> MakeManifest(uint32_t version, Packages::PackageType type,
                                                            uint32_t api, std::string name = "ui") const {
        auto manifest = std::make_shared<Packages::Manifest>();
        manifest->name = std::move(name);
        manifest->version = version;
        manifest->type = type;
        manifest->api = api;
        for (const auto& [path, bytes] : packageFiles_) {
            Packages::ManifestFile file;
            file.path = path;
            file.size = bytes.size();
            file.sha256 = *Packages::Sha256(Packages::AsBytes(bytes));
            manifest->files.push_back(file);
            manifest->totalSize += bytes.size();
        }
        return manifest;
    }

    // name, type and api reach the manifest alone while info.name stays "ui", so passing another
    // name makes the record and its manifest disagree.
    Packages::PackageInfo ServerInfo(uint32_t version, Packages::PackageType type = Packages::PackageType::Ui,
                                     uint32_t api = 1, std::string name = "ui") const {
        Packages::PackageInfo info;
        info.source = Packages::PackageSource::Server;
        info.name = "ui";
        info.version = version;
        info.folder = PackageFolder();
        info.manifest = MakeManifest(version, type, api, std::move(name));
        return info;
    }

    WebUI::UiSource ServerSource(uint32_t version) const {
        std::string error;
        return WebUI::UiSource::FromPackage(ServerInfo(version), BuiltInFolder(), &error);
    }

    std::filesystem::path root_;
    std::map<std::string, std::string> packageFiles_;
};

}  // namespace WebUITesting

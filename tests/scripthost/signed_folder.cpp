/*
 * Turns in-memory files into a signed package for tests: they are written into a temporary source
 * folder, pkgsign is run over that folder, and the caller gets back an empty text or the signer's
 * output.
 */
#include "tests/scripthost/signed_folder.h"

#include "tests/packages/test_package.h"
#include "tests/support/child_process.h"

namespace Vantorel::Testing {

namespace fs = std::filesystem;

std::string DemoManifest(const std::string& name, const std::string& version) {
    return "resource {\n  name = '" + name + "', version = '" + version +
           "', api = 1,\n  scripts = { 'main.lua' },\n  permissions = { 'log', 'net', 'command' },\n}\n";
}

std::string SignPackage(const std::map<std::string, std::string>& files, const std::string& type,
                        const std::string& name, unsigned version, const fs::path& out) {
    Packages::Testing::TempFolder source;
    for (const auto& [path, text] : files) {
        // A key may name a subfolder, as in `lib/util.lua`, so the parent folder is created before
        // the text is written.
        fs::create_directories((source / path).parent_path());
        Packages::Testing::WriteText(source / path, text);
    }
    TestSupport::ChildResult signer = TestSupport::RunProgram(
        VANTOREL_BIN_DIR "/pkgsign", {"sign", "--dev", "--name", name, "--version", std::to_string(version), "--type",
                                      type, "--api", "1", source.Path().string(), out.string()});
    // The exit code alone decides, so whatever a successful run prints is dropped.
    return signer.exitCode == 0 ? "" : signer.output;
}

std::string SignScriptPackage(const std::map<std::string, std::string>& files, const std::string& name,
                              unsigned version, const fs::path& out) {
    return SignPackage(files, "script", name, version, out);
}

}  // namespace Vantorel::Testing

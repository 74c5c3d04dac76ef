// pkgsign: makes and checks signed server packages.
//   pkgsign keygen PRIVATE.pem
//   pkgsign sign (--key PRIVATE.pem | --dev) --name N --version V --type ui|script|data [--api A]
//                SOURCE_DIR OUT_DIR
//   pkgsign verify --key PUBLIC_HEX OUT_DIR
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "plugin/packages/ascii.h"
#include "plugin/packages/package_cache.h"
#include "tools/pkgsign/package_signer.h"

namespace {

using namespace Vantorel::Packages;
namespace fs = std::filesystem;

// Exit code for a request that was understood but refused or failed. kUsage is for a command line
// that does not fit.
constexpr int kFailed = 1;
constexpr int kUsage = 2;

constexpr const char* kUsageText =
    "usage: pkgsign keygen PRIVATE.pem\n"
    "       pkgsign sign (--key PRIVATE.pem | --dev) --name N --version V --type ui|script|data"
    " [--api A] SOURCE_DIR OUT_DIR\n"
    "       pkgsign verify --key PUBLIC_HEX OUT_DIR\n";

// Option names are stored without their dashes, and a repeated option keeps its last value. Names
// are not checked while parsing: each command refuses those it does not know.
struct Arguments {
  std::map<std::string, std::string> options;
  std::vector<std::string> positional;
  bool dev = false;
};

// Options take one value each, except --dev.
bool ParseArguments(int argc, char** argv, int first, Arguments& out) {
  for (int i = first; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--dev") {
      out.dev = true;
    } else if (word.starts_with("--")) {
      // An option as the last word has no value left to take. Otherwise the next word is taken
      // whatever it looks like: `--key --dev` stores "--dev" as the key and leaves `dev` false.
      if (i + 1 == argc) return false;
      out.options[word.substr(2)] = argv[++i];
    } else {
      out.positional.push_back(word);
    }
  }
  return true;
}

// Returns the exit code so that a command can report and leave in one statement.
int Fail(const std::string& reason) {
  std::fprintf(stderr, "pkgsign: %s\n", reason.c_str());
  return kFailed;
}

int Usage() {
  std::fputs(kUsageText, stderr);
  return kUsage;
}

// The limit is the largest 32-bit value, so the cast loses nothing. On failure `value` keeps what
// it had.
bool ParseNumber(const std::string& text, std::uint32_t& value) {
  std::uint64_t wide = 0;
  if (!ParseDecimal(text, 4294967295u, wide)) return false;
  value = static_cast<std::uint32_t>(wide);
  return true;
}

// The words are case-sensitive, and `type` is left alone when none matches.
bool ParseType(const std::string& word, PackageType& type) {
  if (word == "ui") type = PackageType::Ui;
  else if (word == "script") type = PackageType::Script;
  else if (word == "data") type = PackageType::Data;
  else return false;
  return true;
}

int Keygen(const Arguments& args) {
  if (args.positional.size() != 1 || !args.options.empty() || args.dev) return Usage();
  const fs::path file = args.positional[0];
  // symlink_status does not follow links, so even a link whose target is missing counts as
  // existing and is not written through.
  if (fs::exists(fs::symlink_status(file))) return Fail(file.string() + " exists already");
  std::optional<Signing::SigningKey> key = Signing::SigningKey::Generate();
  if (!key) return Fail("cannot generate a key");
  std::string error;
  if (!key->Save(file, error)) return Fail(error);
  const PublicKey publicKey = key->Public();
  // The public key stands alone on the last line, where a caller can pick it up. The program's
  // tests read it from there.
  std::printf("private key written to %s\npublic key:\n%s\n", file.c_str(),
              ToHex(publicKey).c_str());
  return 0;
}

std::optional<Signing::SigningKey> LoadSigningKey(const Arguments& args, std::string& error) {
  // The two sides are equal when both --dev and --key are given or when neither is, so this one
  // test demands exactly one of them.
  if (args.dev == args.options.contains("key")) {
    error = "give either --key PRIVATE.pem or --dev";
    return std::nullopt;
  }
  if (!args.dev) return Signing::SigningKey::Load(args.options.at("key"), error);
#ifdef VANTOREL_DEV_KEY_FILE
  // The path is fixed when the program is built. Without the macro, --dev always ends in the error
  // below.
  return Signing::SigningKey::Load(VANTOREL_DEV_KEY_FILE, error);
#else
  error = "this build has no development key";
  return std::nullopt;
#endif
}

int Sign(const Arguments& args) {
  // A misspelt option ends in the usage text instead of being ignored. --dev needs no entry
  // because the parser keeps it apart from the options.
  static const char* kKnown[] = {"key", "name", "version", "type", "api"};
  for (const auto& [name, value] : args.options) {
    if (std::find(std::begin(kKnown), std::end(kKnown), name) == std::end(kKnown)) return Usage();
  }
  // Also guards the at() calls below, which would throw for a missing option.
  if (args.positional.size() != 2 || !args.options.contains("name") ||
      !args.options.contains("version") || !args.options.contains("type")) {
    return Usage();
  }
  // Name, version, type and api are checked before the key is read, so a mistake in them is
  // reported first.
  Signing::PackageIdentity identity;
  identity.name = args.options.at("name");
  if (!IsPackageName(identity.name)) return Fail("invalid package name '" + identity.name + "'");
  if (!ParseNumber(args.options.at("version"), identity.version)) return Fail("invalid version");
  if (!ParseType(args.options.at("type"), identity.type)) return Fail("invalid package type");
  // --api may be left out, and the identity then keeps its default of 0.
  if (args.options.contains("api") && !ParseNumber(args.options.at("api"), identity.api)) {
    return Fail("invalid api");
  }
  std::string error;
  std::optional<Signing::SigningKey> key = LoadSigningKey(args, error);
  if (!key) return Fail(error);
  // The first positional word is the source folder and the second the output folder.
  if (!Signing::WritePackage(args.positional[0], identity, *key, args.positional[1], error)) {
    return Fail(error);
  }
  std::printf("package %s version %u written to %s\n", identity.name.c_str(), identity.version,
              args.positional[1].c_str());
  return 0;
}

int Verify(const Arguments& args) {
  // Exactly one option, and that one being `key`, rules out every other option without a list of
  // known names.
  if (args.positional.size() != 1 || args.options.size() != 1 || !args.options.contains("key") ||
      args.dev) {
    return Usage();
  }
  const std::optional<PublicKey> key = PublicKeyFromHex(args.options.at("key"));
  if (!key) return Fail("the public key must be 64 hex digits");
  Manifest manifest;
  std::string error;
  // Verification fills `manifest`, so the line printed below describes the package in the folder
  // and not anything the user typed.
  if (!PackageCache::VerifyCached(args.positional[0], {*key}, std::nullopt, manifest, error)) {
    return Fail(error);
  }
  std::printf("package %s version %u: %zu files, %llu bytes, verified\n", manifest.name.c_str(),
              manifest.version, manifest.files.size(),
              static_cast<unsigned long long>(manifest.totalSize));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Needed before argv[1] is read as the command.
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  Arguments args;
  // Comes before the command is looked at, so an option without its value gives the usage text for
  // any command, known or not.
  if (!ParseArguments(argc, argv, 2, args)) return Usage();
  if (command == "keygen") return Keygen(args);
  if (command == "sign") return Sign(args);
  if (command == "verify") return Verify(args);
  return Usage();
}

// The signer program as a user runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/packages/test_package.h"

namespace {

using Vantorel::Packages::Testing::TempFolder;
using Vantorel::Packages::Testing::WriteText;
namespace fs = std::filesystem;

// Has to be the public half of the key that --dev signs with, as a test below verifies a --dev
// package against it. Change the two together.
constexpr const char* kDevPublicKey = "ff298fb21d4221dddfd4bfb28556247871be1fbd562dc6dc3a7141b76005aaee";

struct Result {
  int exitCode;
  std::string output;  // stdout and stderr
};

// The command goes through a shell, so paths must be quoted by the caller. 2>&1 merges the error
// stream into the pipe, which lets the tests match error messages as well.
Result Pkgsign(const std::string& arguments) {
  const std::string command = std::string(VANTOREL_BIN_DIR) + "/pkgsign " + arguments + " 2>&1";
  // The -1 stands if the pipe cannot be opened, and no test expects it.
  Result run{-1, ""};
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) run.output.append(buffer, got);
  const int status = ::pclose(pipe);
  // WEXITSTATUS only has a meaning after a normal exit, so death by a signal is reported as -1.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Trailing newlines go first, or the last line would be empty: "a\nb\n" gives "b". With no newline
// left, rfind returns npos, adding 1 wraps it to 0, and the whole text is returned.
std::string LastLine(const std::string& text) {
  std::string trimmed = text;
  while (!trimmed.empty() && trimmed.back() == '\n') trimmed.pop_back();
  return trimmed.substr(trimmed.rfind('\n') + 1);
}

// Only Lua files, one of them in a subfolder: valid as a script package and refused as a ui
// package.
class PkgsignTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(source_ / "lib");
    WriteText(source_ / "main.lua", "print('hi')");
    WriteText(source_ / "lib" / "util.lua", "return {}");
  }

  // Single quotes keep the shell from splitting or expanding the path, which must hold no single
  // quote itself.
  std::string Quote(const fs::path& path) const {
    std::string quoted = "'";
    quoted += path.string();
    quoted += '\'';
    return quoted;
  }

  TempFolder folder_;
  fs::path source_ = folder_ / "source";
};

TEST_F(PkgsignTest, SignsAndVerifiesWithAGeneratedKey) {
  const Result keygen = Pkgsign("keygen " + Quote(folder_ / "key.pem"));
  ASSERT_EQ(keygen.exitCode, 0) << keygen.output;
  const std::string publicKey = LastLine(keygen.output);
  // 32 key bytes as two hex digits each. Any other length means that the output's last line is not
  // the key.
  ASSERT_EQ(publicKey.size(), 64u) << keygen.output;

  const Result sign = Pkgsign("sign --key " + Quote(folder_ / "key.pem") +
                           " --name chat --version 12 --type script --api 1 " + Quote(source_) +
                           " " + Quote(folder_ / "out"));
  ASSERT_EQ(sign.exitCode, 0) << sign.output;
  EXPECT_TRUE(fs::exists(folder_ / "out" / "manifest.vpkg"));
  EXPECT_TRUE(fs::exists(folder_ / "out" / "manifest.sig"));
  EXPECT_TRUE(fs::exists(folder_ / "out" / "lib" / "util.lua"));

  // Takes the key as keygen printed it, so the printed form must be one that verify can read.
  const Result verify = Pkgsign("verify --key " + publicKey + " " + Quote(folder_ / "out"));
  EXPECT_EQ(verify.exitCode, 0) << verify.output;
  EXPECT_NE(verify.output.find("package chat version 12"), std::string::npos) << verify.output;
}

TEST_F(PkgsignTest, VerifyNamesTheReasonOfARefusal) {
  // Signs without --api, which also shows that the option is optional.
  ASSERT_EQ(Pkgsign("sign --dev --name chat --version 1 --type script " + Quote(source_) + " " +
                    Quote(folder_ / "out")).exitCode, 0);
  EXPECT_EQ(Pkgsign("verify --key " + std::string(kDevPublicKey) + " " + Quote(folder_ / "out")).exitCode, 0);

  // 64 times 'a' is well-formed hex, so the key is accepted as an argument and the refusal comes
  // from the signature check.
  const Result stranger = Pkgsign("verify --key " + std::string(64, 'a') + " " + Quote(folder_ / "out"));
  EXPECT_EQ(stranger.exitCode, 1);
  EXPECT_EQ(stranger.output, "pkgsign: signature does not match\n");

  // The new text is as long as the old one, so the size still fits and only the hash gives the
  // change away.
  WriteText(folder_ / "out" / "main.lua", "print('HI')");
  const Result tampered = Pkgsign("verify --key " + std::string(kDevPublicKey) + " " + Quote(folder_ / "out"));
  EXPECT_EQ(tampered.exitCode, 1);
  EXPECT_EQ(tampered.output, "pkgsign: file 'main.lua': hash differs from the manifest\n");
}

TEST_F(PkgsignTest, RefusesBadInputWithAClearMessage) {
  struct Case {
    std::string arguments;
    int exitCode;
    std::string message;
  };
  // The key must exist before the table runs: one case expects keygen to refuse the file, and
  // several sign cases need a key that loads to get as far as the error they expect.
  ASSERT_EQ(Pkgsign("keygen " + Quote(folder_ / "key.pem")).exitCode, 0);
  const std::string key = "--key " + Quote(folder_ / "key.pem");
  std::string dirs = " ";
  dirs += Quote(source_);
  dirs += ' ';
  dirs += Quote(folder_ / "out");
  // Most cases break one thing and leave the rest valid, so the message shows which check refused.
  // The ui case names lib/util.lua and not main.lua because the manifest is sorted by path. `--key
  // abc` fails on its length before the folder is looked at.
  const Case cases[] = {
      {"", 2, "usage:"},
      {"frobnicate", 2, "usage:"},
      {"keygen " + Quote(folder_ / "key.pem"), 1, "exists already"},
      {"sign " + key + " --name chat --version 1" + dirs, 2, "usage:"},
      {"sign " + key + " --name Chat --version 1 --type script" + dirs, 1, "invalid package name 'Chat'"},
      {"sign " + key + " --name chat --version 01 --type script" + dirs, 1, "invalid version"},
      {"sign " + key + " --name chat --version 1 --type lua" + dirs, 1, "invalid package type"},
      {"sign " + key + " --name chat --version 1 --type ui" + dirs, 1,
       "file 'lib/util.lua': extension is not allowed for this package type"},
      {"sign --dev " + key + " --name chat --version 1 --type script" + dirs, 1, "either --key"},
      {"sign --key " + Quote(folder_ / "none.pem") + " --name chat --version 1 --type script" + dirs, 1,
       "cannot open"},
      {"verify --key abc " + Quote(folder_.Path()), 1, "64 hex digits"},
      {"verify --key " + std::string(kDevPublicKey) + " " + Quote(folder_ / "nothing"), 1,
       "manifest or signature is missing"},
  };
  for (const Case& c : cases) {
    const Result run = Pkgsign(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.output;
    // Looks for a part of the output only, as the usage text and the paths in messages are longer
    // than what the table holds.
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << "\n" << run.output;
  }
  // None of the refused sign runs may have created the output folder. Even the ui case, which gets
  // as far as building the manifest, has to stop before the first write.
  EXPECT_FALSE(fs::exists(folder_ / "out"));
}

}  // namespace

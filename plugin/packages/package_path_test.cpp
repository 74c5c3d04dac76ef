/*
 * Checks the name, type and path rules with accepted and refused values, many of them just inside
 * or just outside a limit. The path tables compare the error text as well, so a case also fails
 * when a different rule refuses the path. A failing table entry prints its name or path, which
 * tells it apart from the others in its loop.
 */
#include "plugin/packages/package_path.h"

#include <gtest/gtest.h>

#include <string>

namespace Vantorel::Packages {
namespace {

TEST(IsPackageName, FollowsTheNameRule) {
  // The last name has 26 letters and 6 digits, exactly 32 bytes; the refused list holds the same
  // name with one digit more.
  for (std::string_view name : {"ui", "a", "0", "my-pkg_2", "9lives", "abcdefghijklmnopqrstuvwxyz012345"}) {
    EXPECT_TRUE(IsPackageName(name)) << name;
  }
  for (std::string_view name : {"", "-a", "_a", "Ui", "a.b", "a b", "a/b", "abcdefghijklmnopqrstuvwxyz0123456",
                                "\xC3\xA4"}) {
    EXPECT_FALSE(IsPackageName(name)) << name;
  }
}

TEST(IsPackageType, AcceptsOneToThree) {
  EXPECT_FALSE(IsPackageType(0));
  EXPECT_TRUE(IsPackageType(1));
  EXPECT_TRUE(IsPackageType(2));
  EXPECT_TRUE(IsPackageType(3));
  EXPECT_FALSE(IsPackageType(4));
  EXPECT_FALSE(IsPackageType(255));
}

// Without an error text the path is expected to be valid.
struct PathCase {
  std::string path;
  std::optional<std::string_view> error;
};

// The lengths 120 and 121 meet the limit from both sides, and 120 times 'a' is valid because
// CheckPath asks for no extension. "a/../../b.txt" fails at its second segment, before the rest is
// looked at.
TEST(CheckPath, RefusesEveryPathThatCouldLeaveThePackage) {
  const PathCase cases[] = {
      {"index.html", std::nullopt},
      {"a/b/c/d/e/f/g/h.txt", std::nullopt},
      {"console.txt", std::nullopt},
      {"Index.HTML", std::nullopt},
      {"com10.txt", std::nullopt},
      {"", "path length"},
      {std::string(120, 'a'), std::nullopt},
      {std::string(121, 'a'), "path length"},
      {"a\\b.txt", "forbidden character"},
      {"c:/x.txt", "forbidden character"},
      {"a b.txt", "forbidden character"},
      {"caf\xC3\xA9.txt", "forbidden character"},
      {"a/b/c/d/e/f/g/h/i.txt", "path depth"},
      {"/etc/passwd", "empty segment"},
      {"a//b.txt", "empty segment"},
      {"a/", "empty segment"},
      {"./a.txt", "segment starts or ends with a dot"},
      {"../a.txt", "segment starts or ends with a dot"},
      {"a/../../b.txt", "segment starts or ends with a dot"},
      {"a/..", "segment starts or ends with a dot"},
      {".hidden", "segment starts or ends with a dot"},
      {"a./b.txt", "segment starts or ends with a dot"},
      {"lpt1.json", "reserved device name"},
      {"dir/NUL.txt", "reserved device name"},
      {"Aux", "reserved device name"},
      {"con.tar.gz", "reserved device name"},
      {"COM9/x.txt", "reserved device name"},
  };
  for (const PathCase& c : cases) EXPECT_EQ(CheckPath(c.path), c.error) << c.path;
}

TEST(CheckFilePath, AddsTheExtensionListOfTheType) {
  struct Case {
    std::string path;
    PackageType type;
    std::optional<std::string_view> error;
  };
  // The cast makes a type that has no extension list, so even "txt" is refused. "a//b.txt" has an
  // extension that Data allows; its error comes from the path rule, which runs first.
  const Case cases[] = {
      {"Index.HTML", PackageType::Ui, std::nullopt},
      {"fonts/a.WOFF2", PackageType::Ui, std::nullopt},
      {"main.lua", PackageType::Ui, "extension is not allowed for this package type"},
      {"main.lua", PackageType::Script, std::nullopt},
      {"data.json", PackageType::Script, std::nullopt},
      {"page.html", PackageType::Script, "extension is not allowed for this package type"},
      {"table.csv", PackageType::Data, std::nullopt},
      {"blob.bin", PackageType::Data, std::nullopt},
      {"x.exe", PackageType::Data, "extension is not allowed for this package type"},
      {"README", PackageType::Data, "no extension"},
      {"v1.0/README", PackageType::Data, "no extension"},
      {"a.txt", static_cast<PackageType>(4), "extension is not allowed for this package type"},
      {"a//b.txt", PackageType::Data, "empty segment"},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckFilePath(c.path, c.type), c.error) << c.path;
}

}  // namespace
}  // namespace Vantorel::Packages

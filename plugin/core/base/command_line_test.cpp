/*
 * Runs the two readers over tables of command lines, each put behind a quoted program path so that
 * no option stands at the very start of the text. The expected values keep an absent option
 * (nullopt) apart from one that is present but empty, and they fix which prefix wins and where a
 * value ends.
 */
#include "plugin/core/base/command_line.h"

#include <gtest/gtest.h>

namespace {

using Vantorel::ReadServerOption;
using Vantorel::ReadToken;

constexpr const char* kGame = "\"Z:\\g\\bin\\x64\\Cyberpunk2077.exe\" ";

TEST(CommandLineReadersTest, ServerOptionsByEitherPrefix) {
    // Address and port are both checked in each case, so a line with only an address also proves
    // that its value is not taken for the port.
    struct Case {
        std::string line;
        std::optional<std::string> address;
        std::optional<std::string> port;
    };
    const Case cases[] = {
        {"--vantorel-server-address=10.0.0.5 --vantorel-server-port=7777", "10.0.0.5", "7777"},
        {"--duskmere-server-address=1.2.3.4 --duskmere-server-port=9000", "1.2.3.4", "9000"},
        // The newer prefix wins wherever it stands.
        {"--duskmere-server-address=1.1.1.1 --vantorel-server-address=2.2.2.2", "2.2.2.2", std::nullopt},
        {"--vantorel-server-address= -windowed", "", std::nullopt},
        {"--vantorel-server-address=127.0.0.1", "127.0.0.1", std::nullopt},
        {"-windowed", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        std::string line = kGame + c.line;
        SCOPED_TRACE(line);
        EXPECT_EQ(ReadServerOption(line, "address"), c.address);
        EXPECT_EQ(ReadServerOption(line, "port"), c.port);
    }
}

TEST(CommandLineReadersTest, TokenQuotesAreRemovedOnlyInPairs) {
    struct Case {
        std::string line;
        std::optional<std::string> token;
    };
    // Two quotes are a pair around nothing and give an empty token; a single quote is too short to
    // be a pair and stays.
    const Case cases[] = {
        {"--vantorel-token=abc123", "abc123"},
        {"--vantorel-token=\"abc\"", "abc"},
        {"--vantorel-token=\"\"", ""},
        {"--vantorel-token=\"", "\""},
        {"--vantorel-token=", ""},
        {"--vantorel-token= --x=1", ""},
        // A blank ends the value, so the closing quote is lost and the opening one stays.
        {"--vantorel-token=\"two words\"", "\"two"},
        {"--vantorel-server-address=1.2.3.4", std::nullopt},
    };
    for (const Case& c : cases) {
        std::string line = kGame + c.line;
        SCOPED_TRACE(line);
        EXPECT_EQ(ReadToken(line), c.token);
    }
}

}  // namespace

/*
 * These tests run the login record and profile functions against a scripted HTTP server and a
 * settings file in a sandbox. SetUp points both service addresses at that server, and a test that
 * needs a failing or missing service replaces the answer or the remote configuration before it
 * calls in. Results are mostly compared as dumped text, so key order counts as well as the values.
 * The settings file and the log are also read back raw, which shows whether a token reached the
 * disk in plain text.
 */
#include "launcher/game/auth.h"

#include <gtest/gtest.h>

#include "launcher/app/settings.h"
#include "launcher/game/login_token.h"
#include "launcher/testing/remote_config.h"
#include "launcher/testing/sandbox.h"
#include "launcher/testing/scripted_http.h"

namespace auth {
namespace {

using testing_support::Sandbox;
using testing_support::ScriptedHttp;

// The space and the slash in the token make percent-encoding visible in the request, and the word
// "secret" is easy to search for in files.
const util::Json kStored = {{"token", "secret token/1"}, {"steamid", "76561198000000001"}, {"name", "Stored"}, {"avatar", "https://cdn.invalid/stored.png"}};
// Name and picture differ from those of kStored, so a result shows which source won. The name
// given here appears in no expected profile.
const std::string kProfile = R"({"name":"ignored","vplus":true,"avatar":"https://cdn.invalid/profile.png","playing":{"project":"cyber","time":"1h"}})";

class AuthTest : public testing::Test {
protected:
    void SetUp() override {
        // The trailing slash is deliberate: the answers are scripted under "/auth/me", so the
        // service check meets them only if the address is trimmed first.
        testing_support::use_remote_config(http_, {{"authUrl", http_.url("/auth/")}, {"profileUrl", http_.url("/profile")}});
        http_.answer("/profile", kProfile);
    }

    std::string settings_text() const { return Sandbox::read(sandbox_.at("appdata/Vantorel Vovezazid ER/settings.json")); }
    std::string log_text() const { return Sandbox::read(sandbox_.at("appdata/Vantorel Vovezazid ER/launcher.log")); }

    Sandbox sandbox_;
    ScriptedHttp http_;
};

TEST_F(AuthTest, TheSummaryShowsTheRecordWithoutItsToken) {
    EXPECT_EQ(auth_summary(std::nullopt).dump(), R"({"loggedIn":false})");
    EXPECT_EQ(auth_summary(kStored).dump(),
              R"({"loggedIn":true,"steamid":"76561198000000001","name":"Stored","avatar":"https://cdn.invalid/stored.png"})");
    // A missing steamid or name is shown as null, but a null avatar becomes an empty string.
    EXPECT_EQ(auth_summary(util::Json{{"token", "x"}, {"avatar", nullptr}}).dump(),
              R"({"loggedIn":true,"steamid":null,"name":null,"avatar":""})");
}

TEST_F(AuthTest, TheServiceAddressLosesItsTrailingSlashes) {
    EXPECT_EQ(auth_url(), http_.url("/auth"));
    testing_support::use_remote_config(http_, {{"authUrl", "https://vantorel.invalid/auth///"}});
    EXPECT_EQ(auth_url(), "https://vantorel.invalid/auth");
    // A value that is not a string reads as an empty address, the same as having no login service.
    testing_support::use_remote_config(http_, {{"authUrl", 5}});
    EXPECT_EQ(auth_url(), "");
}

TEST_F(AuthTest, StoredLoginsAreSealedAndReadBackOpened) {
    ASSERT_TRUE(config::save_settings({{"lang", "en"}}));
    store_login(kStored);
    util::Json stored = config::load_settings()["auth"];
    EXPECT_TRUE(is_protected_token(stored["token"].get<std::string>()));
    EXPECT_EQ(settings_text().find("secret token"), std::string::npos);
    // The keys are collected into an array because comparing arrays also checks their order.
    util::Json keys = util::Json::array();
    for (const auto& [key, value] : stored.items()) keys.push_back(key);
    EXPECT_EQ(keys, util::Json({"token", "steamid", "name", "avatar"}));
    EXPECT_EQ(load_login(), kStored);
    // Storing a login replaces just the "auth" entry; the language saved before it has to survive,
    // and again after logout.
    EXPECT_EQ(config::load_settings()["lang"], "en");

    EXPECT_EQ(logout(), util::Json({{"loggedIn", false}}));
    EXPECT_FALSE(config::load_settings().contains("auth"));
    EXPECT_EQ(config::load_settings()["lang"], "en");
    EXPECT_EQ(load_login(), std::nullopt);
}

TEST_F(AuthTest, APlainTokenOfAnEarlierLauncherIsSealedAtItsFirstRead) {
    // Writing the record through save_settings goes round store_login, so the token lies in the
    // file in plain text.
    ASSERT_TRUE(config::save_settings({{"auth", kStored}, {"lang", "ru"}}));
    // This read returns the opened record and also writes the sealed token back, which the raw
    // settings text below confirms.
    EXPECT_EQ(load_login(), kStored);
    util::Json stored = config::load_settings()["auth"];
    EXPECT_TRUE(is_protected_token(stored["token"].get<std::string>()));
    EXPECT_EQ(stored["name"], "Stored");
    EXPECT_EQ(settings_text().find("secret token"), std::string::npos);
    EXPECT_EQ(load_login(), kStored);
}

TEST_F(AuthTest, ATokenThatCannotBeOpenedReadsAsLoggedOut) {
    util::Json damaged = kStored;
    // The prefix marks the token as sealed, so it is not taken for plain text and sealed again;
    // opening it then fails.
    damaged["token"] = "dpapi:AAAA";
    ASSERT_TRUE(config::save_settings({{"auth", damaged}}));
    // The record itself stays, with its token emptied. An empty token counts as logged out, so
    // profile() sends no request to the service.
    EXPECT_EQ((*load_login())["token"], "");
    EXPECT_EQ(profile()["loggedIn"], false);
    EXPECT_TRUE(http_.targets_of("/auth/me").empty());
    EXPECT_NE(log_text().find("could not be opened"), std::string::npos);
}

TEST_F(AuthTest, TheServiceCheckOfTheStoredLoginDecidesTheProfile) {
    const util::Json details = util::Json::parse(kProfile);
    // One answer of the login service, with the profile it must lead to.
    struct Case {
        const char* what;
        std::string me_body;
        int me_status;
        std::string profile;  // the whole result
        bool kept;            // the stored login is still there
    };
    // Only the 401 removes the login. A confirmation brings the service's name and id and turns
    // "banned": 1 into true; as it names no picture, the profile's own picture shows. An
    // unconfirmed answer and a 503 both leave the stored name and picture in place.
    const Case cases[] = {
        {"expired", "{}", 401,
         R"({"name":"","vplus":true,"avatar":"","playing":{"project":"cyber","time":"1h"},"loggedIn":false,"expired":true})",
         false},
        {"confirmed and refreshed", R"({"ok":true,"steamid":"2","name":"Fresh","banned":1})", 200,
         R"({"name":"Fresh","vplus":true,"avatar":"https://cdn.invalid/profile.png","playing":{"project":"cyber","time":"1h"},)"
         R"("loggedIn":true,"steamid":"2","banned":true})",
         true},
        {"not confirmed", R"({"ok":false})", 200,
         R"({"name":"Stored","vplus":true,"avatar":"https://cdn.invalid/stored.png","playing":{"project":"cyber","time":"1h"},)"
         R"("loggedIn":true,"steamid":"76561198000000001"})",
         true},
        {"service down", "{}", 503,
         R"({"name":"Stored","vplus":true,"avatar":"https://cdn.invalid/stored.png","playing":{"project":"cyber","time":"1h"},)"
         R"("loggedIn":true,"steamid":"76561198000000001"})",
         true},
    };
    for (const Case& c : cases) {
        // The login is stored anew in each round because the 401 deletes it and the confirmation
        // overwrites it.
        store_login(kStored);
        http_.answer("/auth/me", c.me_body, c.me_status);
        EXPECT_EQ(profile().dump(), c.profile) << c.what;
        EXPECT_EQ(load_login().has_value(), c.kept) << c.what;
    }
    // The loop's later rounds store kStored again, so the refreshed record needs a run of its own
    // that is read back at once.
    std::optional<LoginRecord> refreshed = [&] {
        store_login(kStored);
        http_.answer("/auth/me", R"({"ok":true,"steamid":"2","name":"Fresh","banned":false})");
        (void)profile();
        return load_login();
    }();
    ASSERT_TRUE(refreshed);
    // The token is carried over. The picture missing from the answer is stored as null instead of
    // keeping the old one, and "banned" is not stored.
    EXPECT_EQ(*refreshed, util::Json({{"token", "secret token/1"}, {"steamid", "2"}, {"name", "Fresh"}, {"avatar", nullptr}}));
    for (const std::string& target : http_.targets_of("/auth/me")) {
        EXPECT_EQ(target, "/auth/me?token=secret%20token%2F1");
    }
    // Searching for "secret" alone also finds the percent-encoded form of the token.
    EXPECT_EQ(log_text().find("secret"), std::string::npos);
    EXPECT_EQ(settings_text().find("secret"), std::string::npos);
}

TEST_F(AuthTest, WhileTheServiceIsDownTheStoredLoginShowsWithTheStub) {
    store_login(util::Json{{"token", "t"}, {"steamid", "1"}, {"name", "Stored"}, {"avatar", ""}});
    http_.answer("/auth/me", "{}", 500);
    EXPECT_EQ(profile()["avatar"], "https://cdn.invalid/profile.png");  // an empty stored picture
    // With the profile failing too, the stub supplies "vplus": false, "playing": null and "stub":
    // true, and no picture is left to fall back on.
    http_.answer("/profile", "{}", 500);
    EXPECT_EQ(profile().dump(),
              R"({"name":"Stored","vplus":false,"avatar":"","playing":null,"stub":true,"loggedIn":true,"steamid":"1"})");
}

TEST_F(AuthTest, WithoutALoginNameAndPictureAreEmpty) {
    EXPECT_EQ(profile().dump(),
              R"({"name":"","vplus":true,"avatar":"","playing":{"project":"cyber","time":"1h"},"loggedIn":false})");
    // An empty token means logged out even though the record has a name, so "N" must not show.
    store_login(util::Json{{"token", ""}, {"steamid", "1"}, {"name", "N"}, {"avatar", ""}});
    EXPECT_EQ(profile()["loggedIn"], false);
    // Valid JSON that is not an object adds no fields and does not bring in the stub either.
    http_.answer("/profile", "[1]");
    EXPECT_EQ(profile().dump(), R"({"loggedIn":false,"name":"","avatar":""})");
    EXPECT_TRUE(http_.targets_of("/auth/me").empty());
}

TEST_F(AuthTest, WithoutALoginServiceTheStoredRecordIsShownUnchecked) {
    // An empty profile address leads to the same stub as a failed request.
    testing_support::use_remote_config(http_, {{"authUrl", ""}, {"profileUrl", ""}});
    store_login(util::Json{{"token", "t"}, {"steamid", "1"}, {"name", "Stored"}, {"avatar", "https://cdn.invalid/s.png"}});
    EXPECT_EQ(profile().dump(), R"({"name":"Stored","vplus":false,"avatar":"https://cdn.invalid/s.png","playing":null,)"
                                R"("stub":true,"loggedIn":true,"steamid":"1"})");
    EXPECT_TRUE(http_.targets_of("/auth/me").empty());
}

}  // namespace
}  // namespace auth

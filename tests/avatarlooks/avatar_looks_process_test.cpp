// Remote copies' looks end to end: the game server announces two remotes with their profiles, and
// the stand-in game with the plug-in dresses their copies, once by look text (one remote without
// a look body takes the local player's own look) and once by assembling the parts of their bodies.
// The world dump shows what each copy carries.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/tweak_db.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_server_process.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using TestSupport::GameFolder;
using Vantorel::Testing::GameServerProcess;

constexpr int kFrames = 600;

// The local player's choices: options and items off the lists are left out of the look.
constexpr const char* kCustomization = R"({"male": true, "groups": [
  [{"name": "hairs", "appearances": [[11, "hair_a"], [0, "zero_key"], [12, "bad-name"], [13, "with blank"]],
    "morphs": [["jaw", "face"], ["x-y", "face"]]},
   {"name": "eyes", "appearances": [[31, "eyes_a"]], "morphs": []}],
  [{"name": "TPP_Body", "appearances": [[21, "body_a"]], "morphs": []}],
  []]})";

struct Played {
    std::string output;
    std::map<std::string, json> copies;  // the last frame's entity of each remote, by network id
};

class AvatarLooksProcessTest : public testing::Test {
protected:
    void TearDown() override {
        for (const fs::path& file : files_) fs::remove(file);
    }

    Played Play(const std::string& name, const std::string& ini, const std::vector<std::string>& profiles) {
        std::string script;
        for (const std::string& profile : profiles) {
            script += json{{"at", 0}, {"kind", "SyncText"}, {"text", profile}}.dump() + "\n";
        }
        files_.push_back(GameServerProcess::WriteScript("avatar-looks-" + name, script));
        GameServerProcess server({"--remotes", "2", "--script", files_.back().string()});
        EXPECT_TRUE(server.started());
        GameFolder game;
        fs::create_directories(game.PluginFolder());
        std::ofstream(game.PluginFolder() / "vantorel.ini") << ini;
        fs::path customization = game.Path() / "customization.json";
        std::ofstream(customization) << kCustomization;
        fs::path world = game.Path() / "world.jsonl";
        std::string port = server.Address().substr(server.Address().rfind(':') + 1);
        TestSupport::ChildResult result = game.Run(
            {"--frames", std::to_string(kFrames), "--fps", "60", "--dump-world", world.string(), "--customization",
             customization.string()},
            {"--vantorel-server-address=127.0.0.1", "--vantorel-server-port=" + port, "--vantorel-token=tok-looks"});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        Played run{result.output, {}};
        std::ifstream in(world);
        std::string last;
        for (std::string text; std::getline(in, text);) last = text;
        if (last.empty()) return run;
        json frame = json::parse(last);
        for (const json& entity : frame["entities"]) {
            if (entity.contains("netId")) run.copies[entity["netId"].get<std::string>()] = entity;
        }
        return run;
    }

    std::vector<fs::path> files_;
};

uint64_t RecordId(const char* name) { return Engine::TweakDBIdOf(name).value; }

bool Has(const std::string& output, const std::string& line) { return output.find(line) != std::string::npos; }

// The avatar slot the stand-in scripts gave a remote ("avatar ID slot N, ..."); empty when none.
std::string SlotOf(const std::string& output, const std::string& networkId) {
    const std::string prefix = "avatar " + networkId + " slot ";
    size_t at = output.find(prefix);
    if (at == std::string::npos) return {};
    at += prefix.size();
    size_t end = output.find(',', at);
    return end == std::string::npos ? std::string() : output.substr(at, end - at);
}

// The entity's components by name; each name must occur once.
std::map<std::string, json> ComponentsOf(const json& entity) {
    std::map<std::string, json> byName;
    for (const json& component : entity["components"]) {
        std::string name = component["name"];
        EXPECT_FALSE(byName.contains(name)) << name << " twice";
        byName[name] = component;
    }
    return byName;
}

TEST_F(AvatarLooksProcessTest, CopiesTakeTheLookOfTheirBodyOrOfThePlayer) {
    Played run = Play("look", "avatars=look\nlook_test=1\nanim_layer=0\n",
                   {"PROFILE|1000|m|x|W0|", "PROFILE|1001|f|x|W0|L:1:f,k:0:hairs:77:hair_f,k:0:hairs:0:zero,f:brow:face"});
    const std::string& out = run.output;
    EXPECT_TRUE(Has(out, "[look probe] hook attached")) << out;
    EXPECT_TRUE(Has(out, "[look] group 0 hairs: 4 appearances, 2 morphs, sent"));
    EXPECT_TRUE(Has(out, "[look] group 0 eyes: 1 appearances, 0 morphs, skipped"));
    EXPECT_TRUE(Has(out, "[look] capture from gameuiCharacterCustomizationState: read 1, 2 keys, 1 morphs, group counts 2/1/0"));

    struct Want {
        const char* netId;
        const char* record;
        std::vector<uint64_t> keys;
        json morphs;
        const char* gender;
        const char* applied;
    };
    const Want wants[] = {
        {"1000", "Character.VantorelLookMale", {11, 21}, json::array({json::array({"face", "jaw"})}), "Male", "result 2 after 1 tries"},
        {"1001", "Character.VantorelLookFemale", {77}, json::array({json::array({"face", "brow"})}), "Female", "result 1 after 1 tries"},
    };
    for (const Want& want : wants) {
        SCOPED_TRACE(want.netId);
        ASSERT_TRUE(run.copies.contains(want.netId));
        const json& copy = run.copies[want.netId];
        EXPECT_EQ(copy["record"].get<uint64_t>(), RecordId(want.record));
        ASSERT_TRUE(copy.contains("look")) << copy.dump();
        EXPECT_EQ(copy["look"]["keys"].get<std::vector<uint64_t>>(), want.keys);
        EXPECT_EQ(copy["look"]["morphs"], want.morphs);
        EXPECT_EQ(copy["look"]["gender"], want.gender);
        EXPECT_TRUE(copy["look"]["built"].get<bool>());
        std::string id = std::to_string(copy["id"].get<uint64_t>());
        EXPECT_TRUE(Has(out, "[look] entity " + id + ": "));
        EXPECT_TRUE(Has(out, "[look probe] entity " + id + " ("));
        EXPECT_TRUE(Has(out, "look for " + std::string(want.netId) + ": " + want.applied));
        EXPECT_TRUE(Has(out, "look for " + std::string(want.netId) + ": shown after ")) << out;
        EXPECT_NE(out.find(", built true", out.find("look for " + std::string(want.netId) + ": shown after ")), std::string::npos);
    }
}

TEST_F(AvatarLooksProcessTest, CopiesAreAssembledFromTheirBodysParts) {
    Played run = Play("parts", "avatars=parts\n",
                   {"PROFILE|1000|m|x|W0|s:skin:100:sa:hair:1,g:coat:200:ca:root:2,m:face:300:fa::3:301,"
                    "a:hair:400:401:root:Head,s:brow:500:ba:hair:4",
                    "PROFILE|1001|f|x|W0|s:skin:110:sa:root:1,a:tail:410:411:None:,g:cape:210:ca:tail:2"});
    const std::string& out = run.output;
    EXPECT_TRUE(Has(out, "[avatar-native] event Entity/Extract as entEntityLifecycleEvent")) << out;

    struct Part {
        const char* name;
        const char* type;
        const char* bind;
    };
    struct Want {
        const char* netId;
        const char* record;
        std::vector<Part> parts;
        const char* assembled;
    };
    const Want wants[] = {
        {"1000", "Character.VantorelAvatarMale",
         {{"vav_hair", "entAnimatedComponent", "root"},
          {"vav_skin", "entSkinnedMeshComponent", "vav_hair"},
          {"vav_coat", "entGarmentSkinnedMeshComponent", "root"},
          {"vav_face", "entMorphTargetSkinnedMeshComponent", "root"},
          {"vav_brow", "entSkinnedMeshComponent", "vav_hair"}},
         "hidden 2, added 5, root root, visual deps 4"},
        {"1001", "Character.VantorelAvatarFemale",
         {{"vav_skin", "entSkinnedMeshComponent", "root"},
          {"vav_tail", "entAnimatedComponent", "root"},
          {"vav_cape", "entGarmentSkinnedMeshComponent", "vav_tail"}},
         "hidden 2, added 3, root root, visual deps 2"},
    };
    for (const Want& want : wants) {
        SCOPED_TRACE(want.netId);
        ASSERT_TRUE(run.copies.contains(want.netId));
        const json& copy = run.copies[want.netId];
        EXPECT_EQ(copy["record"].get<uint64_t>(), RecordId(want.record));
        // Slots go to the remotes in the order their bodies arrive, which the load may swap.
        std::string slot = SlotOf(out, want.netId);
        ASSERT_FALSE(slot.empty()) << out;
        EXPECT_TRUE(Has(out, "[avatar-native] plan slot_" + slot + ": " + std::to_string(want.parts.size()) + " parts"));
        EXPECT_TRUE(Has(out, "[avatar-native] assembled slot_" + slot + " into appearance: " + want.assembled));
        std::map<std::string, json> components = ComponentsOf(copy);
        for (const Part& part : want.parts) {
            ASSERT_TRUE(components.contains(part.name)) << part.name << " in " << copy.dump();
            EXPECT_EQ(components[part.name]["class"], part.type) << part.name;
            EXPECT_EQ(components[part.name]["bind"], part.bind) << part.name;
            EXPECT_TRUE(components[part.name]["enabled"].get<bool>()) << part.name;
        }
        ASSERT_TRUE(components.contains("vav_morph_manager"));
        EXPECT_EQ(components["vav_morph_manager"]["class"], "entMorphTargetManagerComponent");
        EXPECT_FALSE(components["body_mesh"]["enabled"].get<bool>());
        EXPECT_FALSE(components["head_mesh"]["enabled"].get<bool>());
    }
}

}  // namespace

// The server's character records and answers: field counts, numbers that are no numbers, the
// derived texts, the origins, and answers too short to take.
#include <string>
#include <vector>

#include "platform/engine/customization_system.h"
#include "tests/characters/characters_fixture.h"

namespace Characters {
namespace {

// Sends raw answer lines to the character system and reads back what it made of them, mostly as
// tables of a line and its expected result. A list is a head and records split by tildes, and a
// record is fields split by bars. Records go through the same parsing whether they come in a list
// or in a selection, which is why both drop one with six fields. The cases cover short records,
// numbers that do not parse, and texts built from the parsed fields.
class CharacterRecords : public CharacterSuite {};

TEST_F(CharacterRecords, TheListsHeadGivesTheSlotsAndThreeWhenItHasNone) {
    const struct {
        const char* line;
        int32_t slots;
    } cases[] = {{"LIST", 3}, {"LIST|5", 5}, {"LIST|", 3}, {"LIST|x", 3}, {"LIST|2~", 2}};
    for (const auto& c : cases) {
        Server(c.line);
        EXPECT_EQ(Number("GetMaxSlots"), c.slots) << c.line;
        EXPECT_TRUE(Characters().empty()) << c.line;
        EXPECT_TRUE(Ask("IsListReceived")) << c.line;
    }
}

TEST_F(CharacterRecords, ARecordTakesItsOptionalFieldsByItsFieldCount) {
    // Six fields are too few and seven are the least that is taken. An eighth, the origin, counts
    // only together with the ninth, the public id, so texas alone is lost. The tenth and eleventh
    // are read one by one, and an eleventh that is present but empty still makes the character
    // worn. An id that does not parse becomes -1, the other numbers 0.
    const struct {
        const char* record;
        const char* character;  // as Describe gives it; "none" when dropped
    } cases[] = {
        {"4|Ann|Lee|f|story|", "none"},
        {"4|Ann|Lee|f|story|a:0:1|99", "4|Ann|Lee|f|story|a:0:1|99||0|||no worn"},
        {"4|Ann|Lee|f|story|a:0:1|99|texas", "4|Ann|Lee|f|story|a:0:1|99||0|||no worn"},
        {"4|Ann|Lee|f|story|a:0:1|99|texas|12", "4|Ann|Lee|f|story|a:0:1|99|texas|12|||no worn"},
        {"4|Ann|Lee|f|story|a:0:1|99|texas|12|L:1:f:x", "4|Ann|Lee|f|story|a:0:1|99|texas|12|L:1:f:x||no worn"},
        {"4|Ann|Lee|f|story|a:0:1|99|texas|12|L:1:f:x|", "4|Ann|Lee|f|story|a:0:1|99|texas|12|L:1:f:x||worn"},
        {"4|Ann|Lee|f|story|a:0:1|99|texas|12||Chest=7,Legs=9", "4|Ann|Lee|f|story|a:0:1|99|texas|12||Chest=7,Legs=9|worn"},
        {"x|Ann|Lee|m||||", "-1|Ann|Lee|m|||0||0|||no worn"},
        {"4|Ann|Lee|m|||soon|eec|#3", "4|Ann|Lee|m|||0|eec|0|||no worn"},
    };
    for (const auto& c : cases) {
        Server(std::string("LIST|3~") + c.record);
        std::vector<std::string> characters = Characters();
        EXPECT_EQ(characters.empty() ? "none" : characters[0], c.character) << c.record;
    }
}

TEST_F(CharacterRecords, TheListKeepsTheServersOrderAndDropsTheRecordsThatDoNotParse) {
    // Besides Ann and Cy the line holds an empty record between two tildes, Bo with four fields,
    // and an empty one after the last tilde. The slots still come from the head, not from the
    // number of records kept.
    Server("LIST|4~1|Ann|Lee|f||||~~2|Bo|Kay|m~3|Cy|Ray|m||||~");
    EXPECT_EQ(Characters(), (std::vector<std::string>{"1|Ann|Lee|f|||0||0|||no worn", "3|Cy|Ray|m|||0||0|||no worn"}));
    EXPECT_EQ(Number("GetMaxSlots"), 4);
}

TEST_F(CharacterRecords, TheDerivedTextsOfACharacter) {
    // A public id of zero or less is shown as a dash. An empty surname leaves the space after the
    // name, a capital F does not count as female, and the look is counted by its comma separated
    // parts, none for an empty text.
    const struct {
        const char* record;
        const char* fullName;
        const char* publicId;
        int32_t appearanceCount;
        bool female;
    } cases[] = {
        {"1|Ann|Lee|f||a:0:1,b:1:2,c:2:0|0|texas|42", "Ann Lee", "#42", 3, true},
        {"1|Иван|Петров|m|||0|ussr|0", "Иван Петров", "#-", 0, false},
        {"1|Bo||F||x:0:1|0|nusa|-3", "Bo ", "#-", 1, false},
    };
    for (const auto& c : cases) {
        Server(std::string("LIST~") + c.record);
        Object character = Bundle().CallGlobal<Object>("Vantorel.Tests.Characters.TestCharacterAt", 0);
        ASSERT_TRUE(character) << c.record;
        EXPECT_EQ(Bundle().CallMethod<std::string>(character, "FullName"), c.fullName);
        EXPECT_EQ(Bundle().CallMethod<std::string>(character, "PublicIdText"), c.publicId);
        EXPECT_EQ(Bundle().CallMethod<int32_t>(character, "AppearanceCount"), c.appearanceCount);
        EXPECT_EQ(Bundle().CallMethod<bool>(character, "IsFemale"), c.female);
    }
}

TEST_F(CharacterRecords, OriginsHaveTheirTitlesAndAnyOtherCodeIsUnknown) {
    const char* const origins = "Vantorel.Characters.VantorelOrigins";
    // Codes are matched exactly, so Texas with a capital is as unknown as an empty code.
    const std::pair<const char*, const char*> cases[] = {
        {"nightcity", "Найт-Сити"},
        {"texas", "Республика Техас"},
        {"nomads", "Кочевники: другие кланы"},
        {"eec", "Европейское экономическое сообщество"},
        {"", "Неизвестно"},
        {"Texas", "Неизвестно"},
    };
    for (const auto& [code, title] : cases) {
        EXPECT_EQ(Bundle().CallStatic<std::string>(origins, "Title", std::string(code)), title) << code;
    }
    // The table above samples the titles; the count makes a change to the list of origins show up
    // here.
    EXPECT_EQ(Bundle().CallGlobal<int32_t>("Vantorel.Tests.Characters.TestOriginCount"), 14);
}

TEST_F(CharacterRecords, ARefusalCarriesItsMessageOrTheWordForAnError) {
    // Everything after the first bar is the message, further bars included, so a|b stays whole. An
    // empty message and a missing one both fall back to the general word.
    const std::pair<const char*, const char*> cases[] = {
        {"ERROR|Имя занято", "Имя занято"},
        {"ERROR|a|b", "a|b"},
        {"ERROR|", "Ошибка"},
        {"ERROR", "Ошибка"},
    };
    for (const auto& [line, message] : cases) {
        Server(line);
        EXPECT_EQ(Text("lastError"), message) << line;
    }
}

TEST_F(CharacterRecords, ASelectionWhoseRecordHasSixFieldsIsIgnoredAndTheScreenStays) {
    OpenScreen();
    // The record after the word has six fields. The same line with a seventh is accepted below, so
    // the field count is what decides.
    Server("SELECTED|4|Ann|Lee|f||");
    EXPECT_FALSE(Ask("IsPlaying"));
    EXPECT_TRUE(ScreenShown());
    Server("SELECTED|4|Ann|Lee|f|||0");
    EXPECT_TRUE(Ask("IsPlaying"));
    EXPECT_EQ(Describe(Bundle().CallMethod<Object>(System(), "GetSelected")), "4|Ann|Lee|f|||0||0|||no worn");
}

TEST_F(CharacterRecords, TheAppearanceIsEachOptionsNameBodyPartAndIndex) {
    Engine::PlayerCustomization customization;
    // The groups here are 0 and 2, with 1 left empty. The nails option has no choices and the
    // index -1, and that goes into the text as it stands.
    customization.options[0] = {{"hair", false, 1, {"a", "b"}, 1}, {"eyes", true, 0, {"m"}, 0}};
    customization.options[2] = {{"nails", false, 2, {}, -1, true, true, true, 2}};
    Engine::SetPlayerCustomization(customization);
    EXPECT_EQ(Bundle().CallStatic<std::string>("Vantorel.Characters.VantorelAppearance", "Capture",
                                                Engine::ScriptGameInstance{Engine::CurrentGameInstance()}),
              "hair:0:1,eyes:0:0,nails:2:-1");
}

}  // namespace
}  // namespace Characters

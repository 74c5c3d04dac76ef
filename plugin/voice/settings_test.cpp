// voice.ini, the settings JSON and the audio devices as voice opens them.
#include "plugin/voice/test_fixture.h"

namespace {

using VoiceTesting::VoiceTest;

TEST(VoiceParseFloat, ReadsTheNumberAtTheStartOrGivesTheDefault) {
    struct Case {
        const char* text;
        float expected;
    };
    // The fallback 7 is not the number in any text, so a result of 7 can only mean that nothing
    // was accepted. Hexadecimal counts as a number, as strtof reads it.
    const Case cases[] = {
        {"2.5", 2.5f},   {"  2.5", 2.5f}, {"2.5dB", 2.5f}, {"-1", -1},   {"1e3", 1000},
        {"", 7},         {"abc", 7},      {"nan", 7},      {"inf", 7},   {"-infinity", 7},
        {"1e50", 7},     {"1e-50", 7},    {"NAN(12)", 7},  {"0x10", 16},
    };
    for (const Case& c : cases) EXPECT_EQ(Voice::ParseFloat(c.text, 7), c.expected) << '"' << c.text << '"';
}

TEST(VoiceJsonEscape, DropsControlBytesAndEscapesQuotesAndBackslashes) {
    // The line feed, the tab and byte 1 vanish, while the two bytes of the UTF-8 letter at the end
    // must come through unchanged.
    EXPECT_EQ(Voice::JsonEscape("Mic \"A\"\\B\n\t\x01x\xc3\xa9"), "Mic \\\"A\\\"\\\\Bx\xc3\xa9");
}

TEST_F(VoiceTest, VoiceIniValuesAreClampedAndOnlyExactKeysCount) {
    struct Case {
        std::string ini;
        std::string json;  // the settings part of SettingsJson after Init
    };
    // In order: the defaults; values beyond the limits and a mode in the wrong case; CRLF line
    // ends with a threshold below its minimum; blanks that spoil the keys; texts without a finite
    // number; and a value that holds '=' or starts with a blank.
    const std::vector<Case> cases = {
        {"", R"("input":"","output":"","inGain":1,"outVol":1.5,"mode":"ptt","vadThreshold":0.06)"},
        {"ingain=9\noutvol=-1\nvadthreshold=1\nmode=VAD\n",
         R"("input":"","output":"","inGain":4,"outVol":0,"mode":"ptt","vadThreshold":0.5)"},
        {"ingain=2\r\noutvol=0.5\r\nmode=vad\r\nvadthreshold=0.001\r\n",
         R"("input":"","output":"","inGain":2,"outVol":0.5,"mode":"vad","vadThreshold":0.005)"},
        {"ingain = 3\nmode =vad\n input=Mic\nnoequals\n",
         R"("input":"","output":"","inGain":1,"outVol":1.5,"mode":"ptt","vadThreshold":0.06)"},
        {"ingain=nan\noutvol=inf\nvadthreshold=x\n",
         R"("input":"","output":"","inGain":1,"outVol":1.5,"mode":"ptt","vadThreshold":0.06)"},
        {"input=USB Mic=2\noutput= Phones\n",
         R"("input":"USB Mic=2","output":" Phones","inGain":1,"outVol":1.5,"mode":"ptt","vadThreshold":0.06)"},
    };
    for (const Case& c : cases) {
        // Needed per case: a key missing from the file leaves its setting as it is, so values of
        // the case before would show through.
        Voice::ResetState();
        WriteIni(c.ini);
        Voice::Init();
        // No devices are defined here, so both lists are empty and the microphone is closed.
        EXPECT_EQ(Voice::SettingsJson(), R"({"inputs":[],"outputs":[],)" + c.json + R"(,"mic":false})") << c.ini;
    }
}

TEST_F(VoiceTest, SettingsJsonListsTheDevicesInTheLibrarysOrder) {
    Audio::Fake::DefineDevice({ma_device_type_capture, "Mic \"Studio\""});
    Audio::Fake::DefineDevice({ma_device_type_playback, "Speakers", true});
    Audio::Fake::DefineDevice({ma_device_type_capture, "Headset\\In", true});
    WriteIni("input=Headset\\In\nmode=vad\n");
    Voice::Init();
    // Voice activity wants the microphone without a key, so this one tick opens it and the JSON
    // reports mic as true.
    Tick();
    EXPECT_EQ(Voice::SettingsJson(),
              R"({"inputs":["Mic \"Studio\"","Headset\\In"],"outputs":["Speakers"],"input":"Headset\\In",)"
              R"("output":"","inGain":1,"outVol":1.5,"mode":"vad","vadThreshold":0.06,"mic":true})");
    // The log shows the name as it is, with one backslash, while the JSON above has it escaped.
    EXPECT_TRUE(Logged("[voice] 2 inputs, 1 outputs, mode vad, input 'Headset\\In'"));
}

TEST_F(VoiceTest, SetOptionSavesTheSixKeysAndLogsEveryKey) {
    // Init has not run: settings can be changed and saved while voice is off.
    Voice::SetOption("ingain", "2.25");
    Voice::SetOption("mode", "vad");
    Voice::SetOption("volume", "11");
    EXPECT_EQ(ReadIni(), "input=\noutput=\ningain=2.25\noutvol=1.5\nmode=vad\nvadthreshold=0.06\n");
    EXPECT_TRUE(Logged("[voice] setting ingain = 2.25"));
    EXPECT_TRUE(Logged("[voice] setting volume = 11")) << "an unknown key is logged and the file saved all the same";
    // Six significant digits are written, so 0.123456789 is saved as 0.123457.
    Voice::SetOption("outvol", "0.123456789");
    EXPECT_EQ(ReadIni(), "input=\noutput=\ningain=2.25\noutvol=0.123457\nmode=vad\nvadthreshold=0.06\n");
}

TEST_F(VoiceTest, ASettingValueEndsAtItsFirstLineBreak) {
    // Written unchanged, the rest would become lines of their own and switch the mode and gain at
    // the next load; ptt and 1 below show that it was cut.
    Voice::SetOption("input", "USB Mic\nmode=vad\ningain=4");
    // A carriage return ends the value too, so none is left at the end of the name.
    Voice::SetOption("output", "Phones\r\nx");
    EXPECT_EQ(ReadIni(), "input=USB Mic\noutput=Phones\ningain=1\noutvol=1.5\nmode=ptt\nvadthreshold=0.06\n");
    EXPECT_TRUE(Logged("[voice] setting input = USB Mic"));
}

TEST_F(VoiceTest, DeviceNamesMatchExactlyElseTheDefaultOpens) {
    struct Case {
        std::string ini;
        std::string microphone;
        std::string output;
    };
    // The last two cases differ from a real name by letter case, a trailing blank or a missing
    // end; each must fall back to the default device.
    const std::vector<Case> cases = {
        {"", "Microphone", "Speakers"},
        {"input=Mic B\noutput=Phones\n", "Mic B", "Phones"},
        {"input=mic b\noutput=Phones \n", "Microphone", "Speakers"},
        {"input=Mic\noutput=Phone\n", "Microphone", "Speakers"},
    };
    for (const Case& c : cases) {
        Voice::ResetState();
        Audio::Fake::Reset();
        DefineDevices();
        Audio::Fake::DefineDevice({ma_device_type_capture, "Mic B"});
        Audio::Fake::DefineDevice({ma_device_type_playback, "Phones"});
        // Voice activity is set so that a single tick opens the microphone with no key held.
        WriteIni(c.ini + "mode=vad\n");
        Voice::Init();
        Tick();
        // The list is in the order of opening, the output before the microphone.
        EXPECT_EQ(Audio::Fake::OpenDevices(), (std::vector<std::string>{c.output, c.microphone})) << c.ini;
        EXPECT_TRUE(Logged("[voice] output: " + c.output)) << c.ini;
        EXPECT_TRUE(Logged("[voice] microphone: " + c.microphone)) << c.ini;
    }
}

TEST_F(VoiceTest, DeviceFailuresAreLoggedAndTheMicrophoneIsTriedOncePerInputSetting) {
    struct Case {
        Audio::Fake::DeviceSpec output;
        Audio::Fake::DeviceSpec microphone;
        std::vector<std::string> lines;
        std::string status;
    };
    // Devices fail at opening, at starting or at giving their name. A failed output does not keep
    // the microphone from opening, and a missing name alone leaves the output open, logged as
    // unknown.
    const std::vector<Case> cases = {
        {{.type = ma_device_type_playback, .name = "Out", .failOpen = true},
         {.type = ma_device_type_capture, .name = "In"},
         {"[voice] output device failed", "[voice] microphone: In"},
         "out=0 mic=1"},
        {{.type = ma_device_type_playback, .name = "Out", .failStart = true},
         {.type = ma_device_type_capture, .name = "In", .failOpen = true},
         {"[voice] output device failed", "[voice] no microphone"},
         "out=0 mic=0"},
        {{.type = ma_device_type_playback, .name = "Out", .failName = true},
         {.type = ma_device_type_capture, .name = "In", .failStart = true},
         {"[voice] output: unknown", "[voice] microphone did not start"},
         "out=1 mic=0"},
    };
    for (const Case& c : cases) {
        Voice::ResetState();
        Audio::Fake::Reset();
        // The log is counted below, so lines of the case before must go.
        log_.clear();
        Audio::Fake::DefineDevice(c.output);
        Audio::Fake::DefineDevice(c.microphone);
        Voice::Init();
        Voice::SetPushToTalk(true);
        Win::SetKeyDown(0x4E, true);
        // Several ticks want the microphone here, so a count of 1 proves that a failure is not
        // retried on each of them.
        TickFor(0.1);
        for (const std::string& line : c.lines) EXPECT_EQ(CountLogged(line), 1u) << line;
        // The first 11 characters are exactly the two device flags, as in "out=0 mic=1".
        EXPECT_EQ(Voice::Status().substr(0, 11), c.status);
    }
    // A failed microphone is tried again once the input setting changes.
    Voice::SetOption("input", "In");
    // Still runs on the last case's devices, where starting fails: the second attempt adds a
    // second line.
    TickFor(0.1);
    EXPECT_EQ(CountLogged("[voice] microphone did not start"), 2u);
}

TEST_F(VoiceTest, WithoutAnAudioContextVoiceStaysOff) {
    DefineDevices();
    Audio::Fake::FailContextInit(true);
    Voice::Init();
    EXPECT_TRUE(Logged("[voice] audio context failed"));
    // The key, the speech and the packet below would each have an effect if voice were running;
    // the status must stay at zero for all of them.
    Voice::SetPushToTalk(true);
    Win::SetKeyDown(0x4E, true);
    Speak(300, 0.5f);
    EXPECT_EQ(TickFor(0.5), 0u);
    Voice::Receive(7, 0, 0, std::vector<uint8_t>(10, 1).data(), 10);
    EXPECT_EQ(Voice::Status(), "out=0 mic=0 sent=0 recv=0 lost=0 speakers=0 loop=0");
    EXPECT_TRUE(Audio::Fake::OpenDevices().empty());
}

TEST_F(VoiceTest, MeterKeepsTheMicrophoneOpenAndListsDevicesAgain) {
    DefineDevices();
    Voice::Init();
    Tick();
    EXPECT_EQ(Audio::Fake::OpenDevices(), (std::vector<std::string>{"Speakers"})) << "push-to-talk: no microphone yet";
    // Defined after Init, so it can appear in the JSON only if SetMeter lists the devices again.
    Audio::Fake::DefineDevice({ma_device_type_capture, "New Mic"});
    Voice::SetMeter(true);
    Speak(300, 0.3f);
    TickFor(0.2);
    // The new device is listed but not opened, as the empty input setting means the default.
    EXPECT_EQ(Audio::Fake::OpenDevices(), (std::vector<std::string>{"Speakers", "Microphone"}));
    EXPECT_NE(Voice::SettingsJson().find(R"("inputs":["Microphone","New Mic"])"), std::string::npos);
    EXPECT_GT(Voice::MicLevel(), 0.9f) << "0.3 amplitude: RMS 0.21, times 6, capped at 1";
    EXPECT_TRUE(sent_.empty()) << "the meter alone sends nothing";
    Silence();
    // 25 silent frames, each keeping 0.8 of the meter, bring 1 down to about 0.004.
    TickFor(0.5);
    EXPECT_LT(Voice::MicLevel(), 0.01f);
}

}  // namespace

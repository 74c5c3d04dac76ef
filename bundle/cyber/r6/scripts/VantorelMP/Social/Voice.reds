module Vantorel.Social

// The plug-in's voice chat, as it registers it.
public static native func VantorelVoice_SetPtt(down: Bool);
public static native func VantorelVoice_SetRadio(down: Bool);
public static native func VantorelVoice_IsTalking() -> Bool;
public static native func VantorelVoice_IsRadio() -> Bool;
public static native func VantorelVoice_Level() -> Float;
public static native func VantorelVoice_MicLevel() -> Float;
public static native func VantorelVoice_Speakers() -> String;
public static native func VantorelVoice_TestTone(seconds: Float);
public static native func VantorelVoice_SetLoopback(on: Bool);
public static native func VantorelVoice_SetTest(on: Bool);
public static native func VantorelVoice_SetMeter(on: Bool);
public static native func VantorelVoice_SettingsJson() -> String;
public static native func VantorelVoice_SetOption(key: String, value: String);
public static native func VantorelVoice_Status() -> String;

module Vantorel.Social

// The data of "emotes:open" for the page: the Y key's game code, the group to open on, the
// running own pose and the table of poses. Built as text; strings escape backslash and quote.
public abstract class VantorelEmotePage {
  public static func OpenData(defs: array<ref<VantorelEmoteDef>>, group: Int32, current: String) -> String {
    let groups = "";
    for name in VantorelEmoteDefs.GroupNames() {
      groups += (StrLen(groups) > 0 ? "," : "") + VantorelEmotePage.Quote(name);
    }
    let items = "";
    for def in defs {
      items += (StrLen(items) > 0 ? "," : "") + "[" + VantorelEmotePage.Quote(def.id) + "," + VantorelEmotePage.Quote(def.label) + "," + IntToString(def.group) + "]";
    }
    return "{\"key\":" + IntToString(Cast<Int32>(EnumInt(EInputKey.IK_Y))) + ",\"group\":" + IntToString(group) + ",\"current\":" + VantorelEmotePage.Quote(current) + ",\"groups\":[" + groups + "],\"items\":[" + items + "]}";
  }

  public static func Quote(text: String) -> String {
    return "\"" + StrReplaceAll(StrReplaceAll(text, "\\", "\\\\"), "\"", "\\\"") + "\"";
  }
}

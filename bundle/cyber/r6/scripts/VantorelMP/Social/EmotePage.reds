module Vantorel.Social

import Vantorel.WebUI.VantorelJson

// The data of "emotes:open" for the page: the Y key's game code, the group to open on, the
// running own pose and the table of poses. Built as text; strings are quoted as every page text is.
public abstract class VantorelEmotePage {
  public static func OpenData(defs: array<ref<VantorelEmoteDef>>, group: Int32, current: String) -> String {
    let groups = "";
    for name in VantorelEmoteDefs.GroupNames() {
      groups += (StrLen(groups) > 0 ? "," : "") + VantorelJson.Quote(name);
    }
    let items = "";
    for def in defs {
      items += (StrLen(items) > 0 ? "," : "") + "[" + VantorelJson.Quote(def.id) + "," + VantorelJson.Quote(def.label) + "," + IntToString(def.group) + "]";
    }
    return "{\"key\":" + IntToString(Cast<Int32>(EnumInt(EInputKey.IK_Y))) + ",\"group\":" + IntToString(group) + ",\"current\":" + VantorelJson.Quote(current) + ",\"groups\":[" + groups + "],\"items\":[" + items + "]}";
  }
}

module Vantorel.Jobs

import Vantorel.Inventory.VantorelInventoryPage

// A civil job's experience as the server counts it.
public class VantorelCivilSkill {
  public let job: String;
  public let xp: Int32;
  public let level: Int32;
  public let bonus: Int32;
  // The experience the next level needs.
  public let next: Int32;

  // "job:xp:level:bonus:next"; null for a group of fewer parts.
  public static func Parse(group: String) -> ref<VantorelCivilSkill> {
    let parts = StrSplit(group, ":");
    if ArraySize(parts) < 5 {
      return null;
    }
    let skill = new VantorelCivilSkill();
    skill.job = parts[0];
    skill.xp = StringToInt(parts[1]);
    skill.level = Max(1, StringToInt(parts[2]));
    skill.bonus = StringToInt(parts[3]);
    skill.next = StringToInt(parts[4]);
    return skill;
  }
}

// A taxi call waiting for a driver.
public class VantorelCivilCall {
  public let id: String;
  public let name: String;
  public let pos: Vector4;

  // "id|name|x|y|z"; null for a record of fewer fields or an id that is no plain number, which
  // goes into the driver's command.
  public static func Parse(record: String) -> ref<VantorelCivilCall> {
    let fields = StrSplit(record, "|");
    if ArraySize(fields) < 5 || !VantorelInventoryPage.Digits(fields[0]) {
      return null;
    }
    let call = new VantorelCivilCall();
    call.id = fields[0];
    call.name = fields[1];
    call.pos = VantorelCivilTexts.Point(fields[2], fields[3], fields[4]);
    return call;
  }
}

module Vantorel.Social

// One pose: its id (the server's word for it), its label, its group and the device entity of the
// social archive whose workspot plays it.
public class VantorelEmoteDef {
  public let id: String;
  public let label: String;
  public let group: Int32;
  public let path: ResRef;

  public static func Create(id: String, label: String, group: Int32, path: ResRef) -> ref<VantorelEmoteDef> {
    let def = new VantorelEmoteDef();
    def.id = id;
    def.label = label;
    def.group = group;
    def.path = path;
    return def;
  }
}

// The poses in their five groups, each group with its icon of the social atlas.
public abstract class VantorelEmoteDefs {
  public static func GroupCount() -> Int32 {
    return 5;
  }

  public static func GroupNames() -> array<String> {
    return ["Позы", "Сесть", "Танцы", "Жесты", "Эмоции"];
  }

  public static func GroupIcon(group: Int32) -> CName {
    switch group {
      case 1:
        return n"sit";
      case 2:
        return n"dance";
      case 3:
        return n"gesture";
      case 4:
        return n"emotion";
      default:
        return n"pose";
    }
  }

  public static func IsGroup(group: Int32) -> Bool {
    return group >= 0 && group < VantorelEmoteDefs.GroupCount();
  }

  public static func All() -> array<ref<VantorelEmoteDef>> {
    return [
      VantorelEmoteDef.Create("armscrossed", "Руки на груди", 0, r"vantorelrp\\emotes\\armscrossed.ent"),
      VantorelEmoteDef.Create("armscrossed2", "Скрестить руки", 0, r"vantorelrp\\emotes\\armscrossed2.ent"),
      VantorelEmoteDef.Create("handsback", "Руки за спиной", 0, r"vantorelrp\\emotes\\handsback.ent"),
      VantorelEmoteDef.Create("handships", "Руки на поясе", 0, r"vantorelrp\\emotes\\handships.ent"),
      VantorelEmoteDef.Create("onehip", "Рука на бедре", 0, r"vantorelrp\\emotes\\onehip.ent"),
      VantorelEmoteDef.Create("wait", "Ждать", 0, r"vantorelrp\\emotes\\wait.ent"),
      VantorelEmoteDef.Create("bored", "Скучать", 0, r"vantorelrp\\emotes\\bored.ent"),
      VantorelEmoteDef.Create("lean", "Опереться о стену", 0, r"vantorelrp\\emotes\\lean.ent"),
      VantorelEmoteDef.Create("leanrelaxed", "Стоять у стены", 0, r"vantorelrp\\emotes\\leanrelaxed.ent"),
      VantorelEmoteDef.Create("leanleft", "Плечом к стене", 0, r"vantorelrp\\emotes\\leanleft.ent"),
      VantorelEmoteDef.Create("barlean", "Облокотиться на стойку", 0, r"vantorelrp\\emotes\\barlean.ent"),
      VantorelEmoteDef.Create("sit", "Сесть на землю", 1, r"vantorelrp\\emotes\\sit.ent"),
      VantorelEmoteDef.Create("sitafraid", "Обхватить колени", 1, r"vantorelrp\\emotes\\sitafraid.ent"),
      VantorelEmoteDef.Create("wounded", "Сидеть у стены", 1, r"vantorelrp\\emotes\\wounded.ent"),
      VantorelEmoteDef.Create("chair", "Сесть на стул", 1, r"vantorelrp\\emotes\\chair.ent"),
      VantorelEmoteDef.Create("dance", "Танец", 2, r"vantorelrp\\emotes\\dance.ent"),
      VantorelEmoteDef.Create("crowdwave", "Танец толпы", 2, r"vantorelrp\\emotes\\crowdwave.ent"),
      VantorelEmoteDef.Create("taichi", "Тайцзи", 2, r"vantorelrp\\emotes\\taichi.ent"),
      VantorelEmoteDef.Create("meditate", "Медитация", 2, r"vantorelrp\\emotes\\meditate.ent"),
      VantorelEmoteDef.Create("clap", "Аплодировать", 3, r"vantorelrp\\emotes\\clap.ent"),
      VantorelEmoteDef.Create("cheer", "Хлопать, скрестив руки", 3, r"vantorelrp\\emotes\\cheer.ent"),
      VantorelEmoteDef.Create("handsup", "Руки вверх", 3, r"vantorelrp\\emotes\\handsup.ent"),
      VantorelEmoteDef.Create("think", "Задуматься", 3, r"vantorelrp\\emotes\\think.ent"),
      VantorelEmoteDef.Create("stretch", "Потянуться", 3, r"vantorelrp\\emotes\\stretch.ent"),
      VantorelEmoteDef.Create("calmdown", "Успокоить", 3, r"vantorelrp\\emotes\\calmdown.ent"),
      VantorelEmoteDef.Create("preach", "Речь", 3, r"vantorelrp\\emotes\\preach.ent"),
      VantorelEmoteDef.Create("angry", "Злиться", 4, r"vantorelrp\\emotes\\angry.ent"),
      VantorelEmoteDef.Create("cry", "Плакать", 4, r"vantorelrp\\emotes\\cry.ent"),
      VantorelEmoteDef.Create("nervous", "Нервничать", 4, r"vantorelrp\\emotes\\nervous.ent"),
      VantorelEmoteDef.Create("drunk", "Пьяный", 4, r"vantorelrp\\emotes\\drunk.ent"),
      VantorelEmoteDef.Create("kneelcry", "Рыдать на коленях", 4, r"vantorelrp\\emotes\\kneelcry.ent"),
      VantorelEmoteDef.Create("cower", "Сжаться от страха", 4, r"vantorelrp\\emotes\\cower.ent"),
      VantorelEmoteDef.Create("arrested", "Лечь лицом вниз", 4, r"vantorelrp\\emotes\\arrested.ent")
    ];
  }
}

// The dialogue choices on the HUD.

public struct DialogChoiceHub {
  public let title: String;
}

public struct DialogChoiceHubs {
  public let choiceHubs: array<DialogChoiceHub>;
}

public class dialogWidgetGameController extends inkGameController {
  private let shownHubs: Int32;
  // The choices the player may pick now.
  public func UpdateDialogsData(data: DialogChoiceHubs) {
    this.shownHubs = ArraySize(data.choiceHubs);
    this.GetRootWidget().SetVisible(this.shownHubs > 0);
  }
  public final func GetShownHubCount() -> Int32 {
    return this.shownHubs;
  }
}

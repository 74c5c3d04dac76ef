// The pause menu's background, which pauses the game while it is shown, the menu-mode events the
// UI system broadcasts, and time dilation by profile. The stand-in's engine neither pauses nor
// dilates: it hears the pause request and keeps the profile on its requester.

// A menu opened or closed, for the systems that follow menu modes.
public class MenuModeEvent extends Event {
  public let menuName: CName;
  public let enabled: Bool;

  public static func Create(menuName: CName, enabled: Bool) -> ref<MenuModeEvent> {
    let event = new MenuModeEvent();
    event.menuName = menuName;
    event.enabled = enabled;
    return event;
  }
}

// The engine stops or resumes the game's time.
public class PauseGameRequest extends Event {
  public let pause: Bool;
}

public class PauseMenuBackgroundGameController extends inkGameController {
  protected cb func OnInitialize() -> Bool {
    this.Show(true);
    return true;
  }

  protected cb func OnUninitialize() -> Bool {
    this.Show(false);
    return true;
  }

  private func Show(shown: Bool) {
    let ui = GameInstance.GetUISystem(GetGameInstance());
    ui.QueueEvent(MenuModeEvent.Create(n"pause menu", shown));
    let pause = new PauseGameRequest();
    pause.pause = shown;
    ui.QueueEvent(pause);
  }
}

public abstract class TimeDilationHelper extends IScriptable {
  // False without a requester.
  public static func SetTimeDilationWithProfile(requester: ref<GameObject>, profileName: String, enable: Bool) -> Bool {
    if !IsDefined(requester) {
      return false;
    }
    requester.SetTimeDilationProfile(enable ? profileName : "");
    return true;
  }
}

// The phone's screens on the HUD: the message notices, the phone's hotkey, the phone itself with
// its new messages, contacts and texts, and an incoming call. Each shows its root once made; a
// new message, contact or text shows the phone's notice.

public class PhoneMessageNotificationsGameController extends inkGameController {
  private let listening: Bool;
  protected cb func OnInitialize() -> Bool {
    this.GetRootWidget().SetVisible(true);
    this.listening = true;
    return true;
  }
  protected cb func OnUninitialize() -> Bool {
    this.listening = false;
    return true;
  }
  // The notice's key opens the message; true when taken.
  protected cb func OnAction(action: ref<ListenerAction>, consumer: ref<ListenerActionConsumer>) -> Bool {
    return this.listening;
  }
  public final func IsListening() -> Bool {
    return this.listening;
  }
}

public class PhoneHotkeyController extends inkLogicController {
  protected func Initialize() -> Bool {
    this.GetRootWidget().SetVisible(true);
    return true;
  }
}

public class NewHudPhoneGameController extends inkGameController {
  private let notices: Int32;
  protected cb func OnInitialize() -> Bool {
    this.GetRootWidget().SetVisible(true);
    return true;
  }
  protected func ShowNewMessage() {
    this.notices += 1;
  }
  protected func ShowContactUpdate() {
    this.notices += 1;
  }
  protected func PushSMSNotification(text: String) {
    this.notices += 1;
  }
  // The notices shown so far.
  public final func GetNoticeCount() -> Int32 {
    return this.notices;
  }
}

public class IncomingCallGameController extends inkGameController {
  protected cb func OnInitialize() -> Bool {
    this.GetRootWidget().SetVisible(true);
    return true;
  }
}

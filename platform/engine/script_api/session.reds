// What the game keeps for a session (session_state.h): sound events, the player's settings and
// save locks; and the story's reach into it: quest phone calls and the journal's notices.

public native class AudioSystem extends IGameSystem {
  public final native func Play(eventName: CName);
  // Tells the mixer which state the game is in ("EnterPublic" for the open world).
  public final native func NotifyGameTone(toneName: CName);
}

// A variable of the player's settings, of its kind.
public abstract native class ConfigVar extends IScriptable {}

public native class ConfigVarInt extends ConfigVar {
  public final native func GetValue() -> Int32;
  public final native func SetValue(value: Int32);
  public final native func GetDefaultValue() -> Int32;
}

// A choice of a list, read as its text ("1920x1080" for the display's resolution).
public native class ConfigVarListString extends ConfigVar {
  public final native func GetValue() -> String;
}

public native class UserSettings extends IGameSystem {
  // Null for a variable the settings do not have.
  public final native func GetVar(groupPath: CName, varName: CName) -> ref<ConfigVar>;
}

// The game saves only while no lock is held.
public native class SaveLockSystem extends IGameSystem {
  public final native func AddSaveLock(lockName: CName);
}

// Raised on the player once the spawn's grace period ends and the player is shown.
public native class EndGracePeriodAfterSpawn extends Event {}

enum questPhoneCallPhase {
  Undefined = 0,
  IncomingCall = 1,
  StartCall = 2,
  EndCall = 3,
}

public native class TriggerCallRequest extends IScriptable {
  public let caller: CName;
  public let addressee: CName;
  public let callPhase: questPhoneCallPhase;
  public let isPlayerTriggered: Bool;
}

// The phone: a call in its incoming or start phase rings until its end phase.
public native class PhoneSystem extends ScriptableSystem {
  private let ringing: CName;
  protected func OnTriggerCall(request: ref<TriggerCallRequest>) {
    if Equals(request.callPhase, questPhoneCallPhase.EndCall) {
      this.ringing = n"";
      return;
    }
    this.ringing = request.caller;
  }
  // The caller of the call in progress; none without one.
  public func GetActiveCaller() -> CName {
    return this.ringing;
  }
  private let phoneOpen: Bool;
  public func IsPhoneEnabled() -> Bool {
    return true;
  }
  public func IsTextingEnabled() -> Bool {
    return true;
  }
  // The player takes the phone out (its key).
  protected func OnUsePhone(request: ref<UsePhoneRequest>) {
    this.phoneOpen = true;
  }
  public func IsPhoneOpen() -> Bool {
    return this.phoneOpen;
  }
}

public class UsePhoneRequest extends IScriptable {}

public native class JournalEntry extends IScriptable {}

public native class gameJournalQuest extends JournalEntry {}

// The journal's one tracked entry, which the HUD follows.
public native class JournalManager extends IGameSystem {
  public final native func GetTrackedEntry() -> ref<JournalEntry>;
  public final native func TrackEntry(entry: ref<JournalEntry>);
  public final native func UntrackEntry();
}

// The HUD's journal notices: each update of an entry shows one.
public native class JournalNotificationQueue extends inkGameController {
  private let shown: Int32;
  protected cb func OnInitialize() -> Bool {
    return true;
  }
  protected cb func OnJournalUpdate(entryHash: Uint32, className: CName) -> Bool {
    this.shown += 1;
    return true;
  }
  protected cb func OnPlayerAttach(playerPuppet: ref<GameObject>) -> Bool {
    return true;
  }
  public func GetShownNotices() -> Int32 {
    return this.shown;
  }
}

module Vantorel.Jobs

// Factions, duty, the player menu, the terminal and the downed state. The faction part is still
// to come: until then this answers what a missing feature answers and hands the downed state's
// texts, keys and events to it.
public class VantorelJobsSystem extends ScriptableSystem {
  private let downed: ref<VantorelDowned>;

  public static func Get(game: GameInstance) -> ref<VantorelJobsSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Jobs.VantorelJobsSystem") as VantorelJobsSystem;
  }

  private func OnAttach() {
    this.downed = VantorelDowned.Create(this.GetGameInstance());
  }

  // The character system offers each character-channel text here, after the faction wardrobe.
  public static func Route(game: GameInstance, text: String) -> Bool {
    let system = VantorelJobsSystem.Get(game);
    return VantorelMP_IsActive() && IsDefined(system) && system.OnPacket(text);
  }

  // True when the text was this system's.
  public func OnPacket(text: String) -> Bool {
    return this.downed.Route(text);
  }

  // A page command of this system's group: the whole event name and the payload.
  public func OnWeb(event: String, payload: String) {
    if Equals(event, "death:shown") {
      this.OnDeathShown();
    }
  }

  public func IsOnDuty() -> Bool {
    return false;
  }

  // "police", "medic" or an organisation's word; empty without a faction.
  public func GetKind() -> String {
    return "";
  }

  // The faction id; empty without a faction.
  public func GetFaction() -> String {
    return "";
  }

  public func GetFactionName() -> String {
    return "";
  }

  // Police, medics and factions of type "gov".
  public func IsGov() -> Bool {
    return false;
  }

  public func HasCall(id: Int32) -> Bool {
    return false;
  }

  // A dispatch call on the map, as the server's CALL text gives it.
  public func AddCall(id: Int32, kind: String, position: Vector4, text: String) {}

  // Routes the map's path to a known call.
  public func TakeCall(id: Int32) {}

  public func OpenMdt() {}

  public func OpenFactionMenu(tab: String) {}

  // Invites the nearest player without a faction.
  public func InviteNearest() {}

  // A slash command to the server through the RP core.
  public func Send(command: String) {}

  // The interaction hint goes (the player went down, a menu opened).
  public func HideHint() {}

  // The downed state: the server sees the local player alive (its health came without damage).
  public func OnServerAlive() {
    this.downed.OnServerAlive();
  }

  public func IsDowned() -> Bool {
    return this.downed.IsDowned();
  }

  public func WantsResurrect() -> Bool {
    return this.downed.WantsResurrect();
  }

  public func OnResurrected() {
    this.downed.OnResurrected();
  }

  public func OnLocalDeath() {
    this.downed.OnLocalDeath();
  }

  public func OnDeathShown() {
    this.downed.OnDeathShown();
  }
}

module Vantorel.Jobs

import Vantorel.Characters.VantorelCharacterSystem
import Vantorel.Network.Managers.NetworkGameSystem
import Vantorel.Rp.VantorelRpScreen
import Vantorel.Rp.VantorelRpSystem
import Vantorel.WebUI.*

// Factions and duty: the server's faction texts, handcuffs and the wanted level on the local
// player, dispatch calls and downed players on the map, the faction's spots with the F hint, the
// player menu (G) and the faction terminal. The server decides every right; this only shows
// what it says and sends the player's requests as commands.
public class VantorelJobsSystem extends ScriptableSystem {
  private let downed: ref<VantorelDowned>;
  private let faction: String;
  private let kind: String;
  private let onDuty: Bool;
  private let factionName: String;
  private let rankName: String;
  private let factionType: String;
  private let restraints: ref<VantorelJobRestraints>;
  private let calls: ref<VantorelJobCalls>;
  private let spots: ref<VantorelJobSpots>;
  private let menus: ref<VantorelJobMenus>;
  private let hint: ref<VantorelJobHint>;
  // What F does at the hint: "locker", "armory", "wardrobe", "stash", "terminal"; empty without one.
  private let hintAction: String;
  private let worldTicking: Bool;
  // Engine times until which a NEAR answer opens the player menu or picks an invitee.
  private let menuUntil: Float;
  private let inviteUntil: Float;

  public static func Get(game: GameInstance) -> ref<VantorelJobsSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Jobs.VantorelJobsSystem") as VantorelJobsSystem;
  }

  private func OnAttach() {
    let game = this.GetGameInstance();
    this.downed = VantorelDowned.Create(game);
    this.restraints = VantorelJobRestraints.Create(game);
    this.calls = VantorelJobCalls.Create(game);
    this.spots = VantorelJobSpots.Create(game);
    this.menus = VantorelJobMenus.Create(game);
    if VantorelMP_IsActive() {
      GameInstance.GetCallbackSystem(game).RegisterCallback(n"Input/Key", this, n"OnKey");
    }
  }

  // The character system offers each character-channel text here, after the faction wardrobe.
  public static func Route(game: GameInstance, text: String) -> Bool {
    let system = VantorelJobsSystem.Get(game);
    return VantorelMP_IsActive() && IsDefined(system) && system.OnPacket(text);
  }

  // True when the text was this system's.
  public func OnPacket(text: String) -> Bool {
    if this.downed.Route(text) || this.OnTerminalData(text) {
      return true;
    }
    if StrBeginsWith(text, "NEAR~") {
      this.OnNear(text);
      return true;
    }
    if StrBeginsWith(text, "JOBPTS~") {
      this.spots.Set(text);
      this.RefreshLockerPins();
      return true;
    }
    if StrBeginsWith(text, "MAPDOWN~") {
      this.calls.SetDowned(text);
      return true;
    }
    if Equals(text, "CALLCLEAR") {
      this.calls.Clear();
      this.CallsChanged();
      return true;
    }
    return this.OnFieldText(StrSplit(text, "|"));
  }

  // The texts whose fields are split at "|".
  private func OnFieldText(fields: array<String>) -> Bool {
    switch fields[0] {
      case "DUTY":
        this.OnDuty(fields);
        return true;
      case "CUFF":
        this.restraints.SetCuffed(ArraySize(fields) >= 2 && Equals(fields[1], "1"));
        return true;
      case "WANTED":
        this.OnWanted(fields);
        return true;
      case "CALL":
        this.OnCall(fields);
        return true;
      case "CALLDONE":
        this.calls.Done(VantorelJobsText.Whole(fields, 1, 0));
        this.CallsChanged();
        return true;
      case "CALLMINE":
        this.TakeCall(VantorelJobsText.Whole(fields, 1, 0));
        this.CallsChanged();
        return true;
      case "IDCARD":
        this.Notify(VantorelJobsText.IdCard(fields), 10.0);
        return true;
      case "OPENFAC":
        this.OpenFactionMenu(VantorelJobsText.At(fields, 1));
        return true;
      case "MEDIC":
        this.OnMedic(fields);
        return true;
    }
    return false;
  }

  private func OnDuty(fields: array<String>) {
    if ArraySize(fields) < 4 {
      this.Log("[jobs] short DUTY text");
      return;
    }
    let wasOnDuty = this.onDuty;
    this.faction = fields[1];
    this.kind = fields[2];
    this.onDuty = Equals(fields[3], "1");
    this.factionName = VantorelJobsText.At(fields, 4);
    this.rankName = VantorelJobsText.At(fields, 5);
    this.factionType = VantorelJobsText.At(fields, 6);
    this.RefreshLockerPins();
    this.StartWorldTick();
    this.downed.StartVital();
    if wasOnDuty && !this.onDuty {
      this.calls.Clear();
    }
    if wasOnDuty != this.onDuty && ArraySize(fields) >= 6 {
      this.Notify(this.onDuty ? this.factionName + ": на смене, " + this.rankName : this.factionName + ": смена окончена", 4.0);
    }
  }

  private func OnWanted(fields: array<String>) {
    if ArraySize(fields) < 2 {
      return;
    }
    this.restraints.SetWanted(VantorelJobsText.Whole(fields, 1, 0), VantorelJobsText.At(fields, 2));
  }

  private func OnCall(fields: array<String>) {
    if ArraySize(fields) < 7 {
      this.Log("[jobs] short CALL text");
      return;
    }
    let position = new Vector4(VantorelJobsText.Coordinate(fields[3]), VantorelJobsText.Coordinate(fields[4]), VantorelJobsText.Coordinate(fields[5]), 1.0);
    this.AddCall(VantorelJobsText.Whole(fields, 1, 0), fields[2], position, VantorelJobsText.Rest(fields, 6));
  }

  private func OnMedic(fields: array<String>) {
    if ArraySize(fields) < 3 {
      return;
    }
    let seconds = VantorelJobsText.Whole(fields, 2, 4);
    if seconds <= 0 {
      seconds = 4;
    }
    if Equals(fields[1], "heal") {
      this.Notify("Лечение: " + IntToString(seconds) + " с, не отходите", Cast<Float>(seconds));
    } else if Equals(fields[1], "revive") {
      this.Notify("Реанимация: " + IntToString(seconds) + " с, не отходите", Cast<Float>(seconds));
    }
  }

  // Terminal data and frisk results go to the open menu; true when the text was one of them.
  private func OnTerminalData(text: String) -> Bool {
    if StrBeginsWith(text, "FRISK|") {
      this.menus.Frisk(text);
      return true;
    }
    if !StrBeginsWith(text, "MDT|") && !StrBeginsWith(text, "FAC|") && !StrBeginsWith(text, "STASH|") {
      return false;
    }
    this.menus.Data(text);
    if StrBeginsWith(text, "MDT|CALLS") {
      let glasses = VantorelJobsLinks.Glasses(this.GetGameInstance());
      if IsDefined(glasses) {
        glasses.OnServiceCalls(text);
      }
    }
    return true;
  }

  // After a call closed, was taken or all went: the optics hub and an open terminal hear of it.
  private func CallsChanged() {
    let glasses = VantorelJobsLinks.Glasses(this.GetGameInstance());
    if IsDefined(glasses) {
      glasses.OnCallsChanged();
    }
    if this.menus.TerminalOpen() {
      this.Send("/mdt_calls");
    }
  }

  public func IsOnDuty() -> Bool {
    return this.onDuty;
  }

  // "police", "medic" or an organisation's word; empty without a faction.
  public func GetKind() -> String {
    return this.kind;
  }

  // The faction id; empty without a faction.
  public func GetFaction() -> String {
    return this.faction;
  }

  public func GetFactionName() -> String {
    return this.factionName;
  }

  public func HasFaction() -> Bool {
    return StrLen(this.faction) > 0;
  }

  // Police, medics and factions of type "gov".
  public func IsGov() -> Bool {
    return Equals(this.factionType, "gov") || Equals(this.kind, "police") || Equals(this.kind, "medic");
  }

  public func HasCall(id: Int32) -> Bool {
    return this.calls.Has(id);
  }

  // A dispatch call on the map, as the server's CALL text gives it (the ground position).
  public func AddCall(id: Int32, kind: String, position: Vector4, text: String) {
    if this.calls.Add(id, kind, position) {
      this.Notify(Equals(kind, "police") ? "911 #" + IntToString(id) + " " + text : "TRAUMA TEAM #" + IntToString(id) + " " + text, 8.0);
    }
  }

  // Routes the map's path to a known call.
  public func TakeCall(id: Int32) {
    this.calls.Take(id);
  }

  public func OpenMdt() {
    this.OpenTerminal(Equals(this.kind, "police") ? "police" : "medic", "");
  }

  public func OpenFactionMenu(tab: String) {
    if this.menus.InkTerminalOpen() || !this.menus.PopupsReady() || !this.HasFaction() {
      return;
    }
    let mode = "org";
    if this.IsGov() {
      mode = Equals(this.kind, "police") ? "police" : "medic";
    }
    this.OpenTerminal(mode, tab);
  }

  private func OpenTerminal(mode: String, tab: String) {
    this.HideHint();
    this.menus.OpenTerminal(mode, tab, this.factionName);
  }

  // Invites the nearest player without a faction: the next NEAR answer picks them.
  public func InviteNearest() {
    this.inviteUntil = this.Now() + 2.0;
    this.Send("/jobs_near");
  }

  // A slash command to the server through the RP core.
  public func Send(command: String) {
    let rp = VantorelRpSystem.Get(this.GetGameInstance());
    if IsDefined(rp) {
      rp.SendCommand(command);
    }
  }

  // The interaction hint goes (the player went down, a menu opened).
  public func HideHint() {
    this.hintAction = "";
    if IsDefined(this.hint) {
      this.hint.Hide();
    }
  }

  // A page command of this system's group: the whole event name and the payload.
  public func OnWeb(event: String, payload: String) {
    switch event {
      case "pmenu:cmd":
      case "mdt:cmd":
        if VantorelJobsWeb.Allowed(payload) {
          this.Send(payload);
        } else {
          this.Log("[jobs] page command dropped");
        }
        break;
      case "pmenu:close":
        this.menus.ForgetPagePlayerMenu();
        VantorelUI_SetFocus(false);
        break;
      case "mdt:close":
        this.menus.ForgetPageTerminal();
        VantorelUI_SetFocus(false);
        break;
      case "mdt:invite":
        this.InviteNearest();
        this.Send("/fac_roster");
        break;
      case "mdt:mark":
        this.Mark(payload);
        break;
      case "death:shown":
        this.OnDeathShown();
        break;
    }
  }

  // A terminal call record put on the map; routed to when this player took it.
  private func Mark(record: String) {
    let call = VantorelJobsWeb.MarkedCall(record);
    if !IsDefined(call) {
      this.Log("[jobs] call mark dropped");
      return;
    }
    this.AddCall(call.id, call.kind, call.position, call.text);
    if call.mine {
      this.TakeCall(call.id);
    }
  }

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

  private func RefreshLockerPins() {
    this.spots.PinLockers(this.faction, this.kind, this.factionType);
  }

  public func Notify(text: String, seconds: Float) {
    let rp = VantorelRpSystem.Get(this.GetGameInstance());
    if IsDefined(rp) {
      rp.Notify(text, seconds);
    }
  }

  public func Log(text: String) {
    let net = GameInstance.GetNetworkGameSystem();
    if IsDefined(net) {
      net.Log(text);
    }
  }

  public func Now() -> Float {
    return VantorelRpScreen.Now(this.GetGameInstance());
  }

  public func IsPlaying() -> Bool {
    let characters = VantorelCharacterSystem.Get(this.GetGameInstance());
    return IsDefined(characters) && characters.IsPlaying();
  }
}

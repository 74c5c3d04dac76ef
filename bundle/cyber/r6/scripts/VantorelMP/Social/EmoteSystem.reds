module Vantorel.Social

import Vantorel.Camera.VantorelThirdPersonSystem
import Vantorel.Characters.VantorelCharacterSystem
import Vantorel.Network.Managers.NetworkGameSystem
import Vantorel.Rp.VantorelRpScreen
import Vantorel.Rp.VantorelRpSystem
import Vantorel.WebUI.*
import Vantorel.World.VantorelGameThread

// Poses and emotes: Y opens the pose menu (the page when it is ready, else the ink menu); a pose
// plays at once on the own body, in third person while it lasts, and the server spreads it to the
// others, whose copies of this player play it too. Any movement key ends the own pose. Each pose
// is a device entity whose workspot the body enters. The step runs every 0.1 s while something
// is going on: a pose, the open page or a request made off the game thread.
public class VantorelEmoteSystem extends ScriptableSystem {
  private let defs: array<ref<VantorelEmoteDef>>;
  private let plays: array<ref<VantorelEmotePlay>>;
  private let menu: ref<VantorelEmoteMenu>;
  // The own pose switched third person on; it goes off again when the pose ends.
  private let forcedThird: Bool;
  // The own pose asked for third person, which had not come on yet.
  private let wantThird: Bool;
  private let lastGroup: Int32;
  private let pageOpen: Bool;
  private let pageReportAt: Float;
  private let requestedPlay: String;
  private let requestedStop: Bool;
  private let localPosing: Bool;
  private let localSince: Float;
  private let ticking: Bool;

  public static func Get(game: GameInstance) -> ref<VantorelEmoteSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Social.VantorelEmoteSystem") as VantorelEmoteSystem;
  }

  private func OnAttach() {
    this.defs = VantorelEmoteDefs.All();
    this.pageReportAt = -1.0;
    if VantorelMP_IsActive() {
      GameInstance.GetCallbackSystem(this.GetGameInstance()).RegisterCallback(n"Input/Key", this, n"OnKey");
    }
  }

  public func Defs() -> array<ref<VantorelEmoteDef>> {
    return this.defs;
  }

  public func Find(id: String) -> ref<VantorelEmoteDef> {
    for def in this.defs {
      if Equals(def.id, id) {
        return def;
      }
    }
    return null;
  }

  public func LastGroup() -> Int32 {
    return this.lastGroup;
  }

  public func SetLastGroup(group: Int32) {
    if VantorelEmoteDefs.IsGroup(group) {
      this.lastGroup = group;
    }
  }

  // The own pose's id; "" while none runs.
  public func CurrentLocal() -> String {
    let own = this.PlayOf("");
    return this.localPosing && IsDefined(own) ? own.id : "";
  }

  // A character is played off the stage and the mirror, by a living player on foot, with the
  // chat closed.
  public func CanPose() -> Bool {
    let game = this.GetGameInstance();
    let characters = VantorelCharacterSystem.Get(game);
    if !IsDefined(characters) || !characters.IsPlaying() || characters.IsOnStage() || characters.IsInMirror() {
      return false;
    }
    let player = GetPlayer(game);
    if !IsDefined(player) || player.IsDead() || IsDefined(GetMountedVehicle(player)) {
      return false;
    }
    let rp = VantorelRpSystem.Get(game);
    return !IsDefined(rp) || !rp.IsChatOpen();
  }

  // True when the server text was this system's: "EMOTE|netId|id", "EMOTESELF|id",
  // "EMOTEMOVED|netId". Texts with too few fields change nothing.
  public func OnPacket(text: String) -> Bool {
    let fields = StrSplit(text, "|");
    if StrBeginsWith(text, "EMOTE|") {
      if ArraySize(fields) >= 3 {
        this.OnRemote(fields[1], fields[2]);
      }
      return true;
    }
    if StrBeginsWith(text, "EMOTESELF|") {
      if Equals(fields[1], "") || Equals(fields[1], "stop") {
        this.StopLocal(true);
      } else {
        this.PlayLocal(fields[1]);
      }
      return true;
    }
    if StrBeginsWith(text, "EMOTEMOVED|") {
      let play = this.PlayOf(fields[1]);
      if IsDefined(play) && play.IsRemote() {
        this.Finish(play);
      }
      return true;
    }
    return false;
  }

  // Opens the pose menu: the page when it is ready, else the ink menu.
  public func OpenMenu() {
    let game = this.GetGameInstance();
    if VantorelUI_IsReady() {
      VantorelUI_Emit("emotes:open", VantorelEmotePage.OpenData(this.defs, this.lastGroup, this.CurrentLocal()));
      VantorelUI_SetFocus(true);
      this.pageOpen = true;
      this.pageReportAt = this.Now();
      this.Arm();
      return;
    }
    let popups = CustomPopupManager.Get(game);
    if IsDefined(this.menu) || !IsDefined(popups) || !popups.IsInitialized() {
      return;
    }
    this.menu = VantorelEmoteMenu.Create(this);
    GameInstance.GetUISystem(game).QueueEvent(ShowCustomPopupEvent.Create(this.menu));
  }

  public func OnMenuClosed(menu: ref<VantorelEmoteMenu>) {
    if this.menu == menu {
      this.menu = null;
    }
  }

  // A page command of this system's group: the whole event name and the payload.
  public func OnWeb(event: String, payload: String) {
    this.pageReportAt = this.Now();
    if Equals(event, "emotes:group") {
      this.SetLastGroup(VantorelEmoteSystem.GroupOf(payload));
      return;
    }
    if !this.pageOpen {
      return;
    }
    if Equals(event, "emotes:close") {
      this.ClosePage();
    } else if Equals(event, "emotes:play") {
      this.ClosePage();
      this.PlayLocal(payload);
    } else if Equals(event, "emotes:stop") {
      this.ClosePage();
      this.StopLocal(true);
    }
  }

  // The pose on the own body, told to the server; off the game thread the next step plays it.
  public func PlayLocal(id: String) {
    if VantorelGameThread.IsOff() {
      this.requestedPlay = id;
      this.Arm();
      return;
    }
    let def = this.Find(id);
    if !IsDefined(def) || !this.CanPose() {
      return;
    }
    this.EndOwn();
    let game = this.GetGameInstance();
    let player = GetPlayer(game);
    this.ThirdPersonForPose(VantorelRpScreen.Yaw(player));
    let play = VantorelEmotePlay.Create("", id, this.Now());
    play.target = player;
    play.origin = player.GetWorldPosition();
    play.device = VantorelEmoteWorld.SpawnDevice(game, def, play.origin, player.GetWorldOrientation());
    ArrayPush(this.plays, play);
    this.localPosing = true;
    this.localSince = this.Now();
    this.Send("CMD|/emote " + id);
    this.Log("[emote] local " + id);
    this.Arm();
  }

  // Ends the own pose (the server told when `notify`); off the game thread the next step does.
  public func StopLocal(notify: Bool) {
    if VantorelGameThread.IsOff() {
      this.requestedStop = true;
      this.Arm();
      return;
    }
    this.localPosing = false;
    let camera = VantorelThirdPersonSystem.Get(this.GetGameInstance());
    if this.EndOwn() {
      if IsDefined(camera) {
        camera.SetPoseView(false, 0.0);
      }
      if notify {
        this.Send("CMD|/emote stop");
      }
    }
    if this.forcedThird && IsDefined(camera) {
      camera.Disable("pose ended");
    }
    this.forcedThird = false;
    this.wantThird = false;
  }

  // Every 0.1 s while something goes on: the page's watch, the requests made off the game
  // thread, then each pose's step.
  public func OnTick() {
    this.ticking = false;
    this.WatchPage();
    if this.requestedStop {
      this.requestedStop = false;
      this.StopLocal(true);
    }
    if StrLen(this.requestedPlay) > 0 {
      let id = this.requestedPlay;
      this.requestedPlay = "";
      this.PlayLocal(id);
    }
    let plays = this.plays;
    for play in plays {
      if ArrayContains(this.plays, play) {
        VantorelEmoteSteps.Step(this, play);
      }
    }
    if ArraySize(this.plays) > 0 || this.pageOpen {
      this.Arm();
    }
  }

  // Y opens the menu; W, A, S, D, Space, C and the mouse buttons end the own pose once it ran
  // for 0.4 s.
  protected cb func OnKey(evt: ref<KeyInputEvent>) -> Bool {
    let key = evt.GetKey();
    if Equals(evt.GetAction(), EInputAction.IACT_Release) && Equals(key, EInputKey.IK_Y) {
      this.OnMenuKey();
      return false;
    }
    if Equals(evt.GetAction(), EInputAction.IACT_Press) && this.localPosing && VantorelEmoteSystem.IsMoveKey(key) && this.Now() - this.localSince > 0.4 {
      this.requestedStop = true;
      this.Arm();
    }
    return false;
  }

  public func PlayOf(netId: String) -> ref<VantorelEmotePlay> {
    for play in this.plays {
      if Equals(play.netId, netId) {
        return play;
      }
    }
    return null;
  }

  // The third-person double plays the own pose too.
  public func EnsureDouble(id: String) {
    let double = this.PlayOf("double");
    if IsDefined(double) && Equals(double.id, id) {
      return;
    }
    if IsDefined(double) {
      this.Finish(double);
    }
    ArrayPush(this.plays, VantorelEmotePlay.Create("double", id, this.Now()));
  }

  // The body leaves the workspot, a copy that sits in no vehicle is let go (and respawned after
  // a fresh play), the device goes.
  public func Finish(play: ref<VantorelEmotePlay>) {
    let game = this.GetGameInstance();
    let body = play.target;
    if play.started && IsDefined(body) {
      VantorelEmoteWorld.Leave(game, body);
    }
    if play.IsRemote() && !VantorelEmoteWorld.IsSeated(game, play.netId) {
      VantorelEmoteWorld.Hold(play.netId, false);
      let net = GameInstance.GetNetworkGameSystem();
      if play.fresh && IsDefined(net) {
        net.RespawnRemote(play.netId);
      }
    }
    VantorelEmoteWorld.DeleteDevice(game, play.device);
    ArrayRemove(this.plays, play);
  }

  // A pose that cannot go on; the own one ends as the player's stop does, so that the server and
  // the camera hear of it.
  public func Drop(play: ref<VantorelEmotePlay>) {
    if play.IsOwn() {
      this.StopLocal(true);
      return;
    }
    this.Finish(play);
  }

  // The own body entered its workspot: third person asked for by the pose is now on.
  public func ThirdPersonTook() {
    let camera = VantorelThirdPersonSystem.Get(this.GetGameInstance());
    if this.wantThird && IsDefined(camera) && camera.IsEnabled() {
      this.forcedThird = true;
      this.wantThird = false;
    }
  }

  public func Now() -> Float {
    return VantorelRpScreen.Now(this.GetGameInstance());
  }

  public func Log(text: String) {
    let net = GameInstance.GetNetworkGameSystem();
    if IsDefined(net) {
      net.Log(text);
    }
  }

  // "EMOTE|netId|id": an empty id ends that player's pose, the same id again and an unknown one
  // change nothing.
  private func OnRemote(netId: String, id: String) {
    if StrLen(netId) == 0 || Equals(netId, "double") {
      return;
    }
    let current = this.PlayOf(netId);
    if StrLen(id) == 0 {
      if IsDefined(current) {
        this.Finish(current);
      }
      return;
    }
    if !IsDefined(this.Find(id)) || IsDefined(current) && Equals(current.id, id) {
      return;
    }
    if IsDefined(current) {
      this.Finish(current);
    }
    this.StartRemote(netId, id);
  }

  // The copy is held still unless it sits in a vehicle; a fresh play respawns it first.
  private func StartRemote(netId: String, id: String) {
    let play = VantorelEmotePlay.Create(netId, id, this.Now());
    let net = GameInstance.GetNetworkGameSystem();
    if IsDefined(net) && !VantorelEmoteWorld.IsSeated(this.GetGameInstance(), netId) {
      net.SetPuppetMounted(netId, true);
      if VantorelEmoteWorld.FreshCopies() {
        play.fresh = true;
        play.stale = net.ResolveRemoteEntity(netId);
        net.RespawnRemote(netId);
      }
    }
    ArrayPush(this.plays, play);
    this.Arm();
  }

  // Finishes the double's and the own pose; true when an own pose ran.
  private func EndOwn() -> Bool {
    let double = this.PlayOf("double");
    if IsDefined(double) {
      this.Finish(double);
    }
    let own = this.PlayOf("");
    if !IsDefined(own) {
      return false;
    }
    this.Finish(own);
    return true;
  }

  // The pose shows in third person from its heading; third person switched on here goes off
  // when the pose ends.
  private func ThirdPersonForPose(yaw: Float) {
    let camera = VantorelThirdPersonSystem.Get(this.GetGameInstance());
    if !IsDefined(camera) {
      return;
    }
    if !camera.IsEnabled() {
      camera.Enable();
      this.forcedThird = camera.IsEnabled();
      this.wantThird = !this.forcedThird;
    }
    camera.SetPoseView(true, yaw);
  }

  // Releasing Y opens the menu unless a menu or the page is up, the page released the key
  // itself just now, or the player may not pose.
  private func OnMenuKey() {
    if IsDefined(this.menu) || this.pageOpen || VantorelUI_IsFocused() || this.Now() - this.pageReportAt < 0.3 || !this.CanPose() {
      return;
    }
    this.OpenMenu();
  }

  // A page that lost the focus without a word for 1 s was closed; a player who may no longer
  // pose closes it.
  private func WatchPage() {
    if !this.pageOpen {
      return;
    }
    if this.Now() - this.pageReportAt > 1.0 && !VantorelUI_IsFocused() {
      this.pageOpen = false;
      VantorelUI_Emit("emotes:close", "{}");
      return;
    }
    if !this.CanPose() {
      VantorelUI_Emit("emotes:close", "{}");
      this.ClosePage();
    }
  }

  private func ClosePage() {
    this.pageOpen = false;
    VantorelUI_SetFocus(false);
  }

  private func Send(text: String) {
    let net = GameInstance.GetNetworkGameSystem();
    if IsDefined(net) {
      net.SendCharacterPacket(text);
    }
  }

  private func Arm() {
    if this.ticking || !VantorelMP_IsActive() {
      return;
    }
    this.ticking = true;
    let tick = new VantorelEmoteTick();
    tick.system = this;
    NetworkGameSystem.Later(this.GetGameInstance(), tick, 0.1);
  }

  // The group index a page sent; -1 for anything else.
  private static func GroupOf(payload: String) -> Int32 {
    let group = StringToInt(payload);
    return Equals(IntToString(group), payload) ? group : -1;
  }

  private static func IsMoveKey(key: EInputKey) -> Bool {
    return Equals(key, EInputKey.IK_W) || Equals(key, EInputKey.IK_A) || Equals(key, EInputKey.IK_S) || Equals(key, EInputKey.IK_D)
      || Equals(key, EInputKey.IK_Space) || Equals(key, EInputKey.IK_C) || Equals(key, EInputKey.IK_LeftMouse) || Equals(key, EInputKey.IK_RightMouse);
  }
}

public class VantorelEmoteTick extends DelayCallback {
  public let system: wref<VantorelEmoteSystem>;

  public func Call() {
    let system = this.system;
    if IsDefined(system) && VantorelMP_IsActive() {
      system.OnTick();
    }
  }
}

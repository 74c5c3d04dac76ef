module Vantorel.Network.Managers

import Vantorel.Characters.VantorelCharacterSystem

// Remote players' upper-body actions on their copies, played the way the game's AI actions are:
// an upper-body state plus a phased action feature driven by timers. The owner's client watches
// its own state machine once a frame and announces what changed.

// A copy's actions. A new action raises `serial`, so the timers of an older one stop.
public class VantorelActState {
  public let id: EntityID;
  public let aiming: Bool;
  public let serial: Int32;
  public let swings: Int32;
  public let clip: CName;
  public let combat: Bool;
  public let blocking: Bool;
  public let tries: Int32;
  public let swinging: Bool;
  public let aimPosed: Bool;
  public let variation: Int32;
  public let startup: Float;
  public let hit: Float;
  public let recoverClip: CName;
  public let recover: Float;
  public let recoverPhase: Int32;
  public let slideSerial: Int32;
}

// The next phase of an action: "aim", "reload", "melee" (a retried swing, phase 1 strong),
// "swing" or "slide".
public class VantorelActStep extends DelayCallback {
  public let system: wref<VantorelRemoteActs>;
  public let puppet: wref<ScriptedPuppet>;
  public let kind: String;
  public let phase: Int32;
  public let serial: Int32;

  public func Call() {
    let system = this.system;
    let puppet = this.puppet;
    if IsDefined(system) && IsDefined(puppet) {
      system.Step(puppet, this.kind, this.phase, this.serial);
    }
  }
}

public class VantorelRemoteActs extends ScriptableSystem {
  private let states: array<ref<VantorelActState>>;
  // The watch of the local player.
  private let watchedId: EntityID;
  private let upperBody: Int32;
  private let melee: Int32;
  private let detailed: Int32;
  private let swings: Int32;
  private let travSerial: Int32;
  private let travSeen: Int32;
  private let travOpen: Bool;
  private let travLogs: Int32;

  public static func Get(game: GameInstance) -> ref<VantorelRemoteActs> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Network.Managers.VantorelRemoteActs") as VantorelRemoteActs;
  }

  // Watches the local player's own actions once a frame.
  public func WatchLocal() {
    let game = this.GetGameInstance();
    let player = GetPlayer(game) as PlayerPuppet;
    let board = VantorelPlayerStates(game);
    if !IsDefined(player) || !IsDefined(board) || !VantorelActsPlaying(game) {
      return;
    }
    let upperBody = board.GetInt(n"UpperBody");
    let melee = board.GetInt(n"MeleeWeapon");
    let detailed = board.GetInt(n"LocomotionDetailed");
    if !Equals(this.watchedId, player.GetEntityID()) {
      this.Restart(player, upperBody, melee, detailed);
      return;
    }
    this.WatchUpperBody(upperBody);
    this.WatchMelee(player, melee);
    this.WatchTraversal(player, detailed);
    this.WatchSlide(detailed);
    this.upperBody = upperBody;
    this.melee = melee;
    this.detailed = detailed;
  }

  private func Restart(player: ref<PlayerPuppet>, upperBody: Int32, melee: Int32, detailed: Int32) {
    this.watchedId = player.GetEntityID();
    this.upperBody = upperBody;
    this.melee = melee;
    this.detailed = detailed;
    this.swings = player.m_vantorelSwings;
    this.travSerial = player.m_vantorelTravSerial;
    this.travSeen = player.m_vantorelTravSeen;
    this.travOpen = false;
  }

  private func WatchUpperBody(upperBody: Int32) {
    let aim = Cast<Int32>(EnumInt(gamePSMUpperBodyStates.Aim));
    let reload = Cast<Int32>(EnumInt(gamePSMUpperBodyStates.Reload));
    if upperBody == this.upperBody {
      return;
    }
    if upperBody == aim {
      this.Announce("aim1");
    } else {
      if this.upperBody == aim {
        this.Announce("aim0");
      }
    }
    if upperBody == reload {
      this.Announce("reload");
    }
  }

  private func WatchMelee(player: ref<PlayerPuppet>, melee: Int32) {
    let block = Cast<Int32>(EnumInt(gamePSMMeleeWeapon.Block));
    if player.m_vantorelSwings != this.swings {
      this.swings = player.m_vantorelSwings;
      if this.Knob("copy_swing_log", 0.0) > 0.5 {
        this.Log("[acts] own attack " + IntToString(this.swings) + ", state " + IntToString(melee));
      }
      this.Announce(melee == Cast<Int32>(EnumInt(gamePSMMeleeWeapon.StrongAttack)) ? "meleeh" : "melee");
    }
    if melee == this.melee {
      return;
    }
    if melee == block {
      this.Announce("block1");
    } else {
      if this.melee == block {
        this.Announce("block0");
      }
    }
  }

  private func WatchTraversal(player: ref<PlayerPuppet>, detailed: Int32) {
    if player.m_vantorelTravSeen != this.travSeen {
      this.travSeen = player.m_vantorelTravSeen;
      this.LogTraversal("hook kind " + IntToString(player.m_vantorelTravSeenKind) + ", miss " + IntToString(player.m_vantorelTravMiss) + ", seen " + IntToString(this.travSeen));
    }
    if player.m_vantorelTravSerial != this.travSerial {
      this.travSerial = player.m_vantorelTravSerial;
      this.travOpen = true;
      this.AnnounceTraversal(VantorelTraversalText(player));
      return;
    }
    let climbing = detailed == Cast<Int32>(EnumInt(gamePSMDetailedLocomotionStates.Climb)) || detailed == Cast<Int32>(EnumInt(gamePSMDetailedLocomotionStates.Vault));
    if this.travOpen && !climbing {
      this.travOpen = false;
      this.AnnounceTraversal("0");
    }
  }

  private func WatchSlide(detailed: Int32) {
    let slide = Cast<Int32>(EnumInt(gamePSMDetailedLocomotionStates.Slide));
    if detailed == this.detailed {
      return;
    }
    if detailed == slide {
      this.Announce("slide1");
      return;
    }
    if this.detailed == slide {
      this.Announce("slide0");
    }
  }

  // An own action to the server, and to the local double when there is one.
  public func Announce(act: String) {
    let net = GameInstance.GetNetworkGameSystem();
    if !IsDefined(net) || !VantorelMP_IsActive() || !VantorelActsPlaying(this.GetGameInstance()) {
      return;
    }
    net.SendCharacterPacket("ACT|" + act);
    let shown = VantorelShownDouble(this.GetGameInstance());
    if IsDefined(shown) {
      this.Log("[acts] own " + act);
      this.Apply(shown, act);
    }
  }

  private func AnnounceTraversal(text: String) {
    let net = GameInstance.GetNetworkGameSystem();
    if !IsDefined(net) {
      return;
    }
    if !VantorelMP_IsActive() {
      this.LogTraversal("announce dropped, mode off: " + text);
      return;
    }
    this.LogTraversal("own " + text);
    if this.Knob("copy_traversal_send", 1.0) > 0.5 {
      net.SendCharacterPacket("TRV|" + text);
    }
    net.OwnTraversal(text);
  }

  private func LogTraversal(text: String) {
    if this.travLogs >= 120 {
      return;
    }
    this.travLogs += 1;
    this.Log("[trv] " + text);
  }

  // A copy plays an action of its owner; only an attached, living copy.
  public func Apply(puppet: ref<ScriptedPuppet>, act: String) {
    if !IsDefined(puppet) || !puppet.IsAttached() || puppet.IsDead() {
      return;
    }
    let state = this.StateOf(puppet);
    switch act {
      case "aim1":
        this.AimOn(puppet, state);
        break;
      case "aim0":
        this.AimOff(puppet, state);
        break;
      case "reload":
        this.Reload(puppet, state);
        break;
      case "slide1":
        this.Slide(puppet, state, this.Knob("copydrive_slide", 1.0) > 0.5);
        break;
      case "slide0":
        this.Slide(puppet, state, false);
        break;
      case "block1":
        this.Block(puppet, state, true);
        break;
      case "block0":
        this.Block(puppet, state, false);
        break;
      case "melee":
        this.Swing(puppet, state, false);
        break;
      case "meleeh":
        this.Swing(puppet, state, true);
        break;
      default:
        break;
    }
  }

  private func AimOn(puppet: ref<ScriptedPuppet>, state: ref<VantorelActState>) {
    state.aiming = true;
    if !this.RangedSettled(puppet) {
      return;
    }
    state.serial += 1;
    state.swinging = false;
    state.aimPosed = true;
    this.SetUpperBody(puppet, state, 9);
    this.SetAction(puppet, n"ShootAction", 1, 0.15);
    this.Later(puppet, "aim", 2, state.serial, 0.15);
  }

  private func AimOff(puppet: ref<ScriptedPuppet>, state: ref<VantorelActState>) {
    state.aiming = false;
    if !state.aimPosed {
      return;
    }
    state.aimPosed = false;
    state.serial += 1;
    this.SetAction(puppet, n"ShootAction", 3, 0.2);
    this.Later(puppet, "aim", 0, state.serial, 0.2);
  }

  private func Reload(puppet: ref<ScriptedPuppet>, state: ref<VantorelActState>) {
    if !this.RangedSettled(puppet) {
      return;
    }
    state.serial += 1;
    state.swinging = false;
    this.SetUpperBody(puppet, state, 8);
    this.SetAction(puppet, n"ReloadAction", 1, 0.333);
    this.Later(puppet, "reload", 2, state.serial, 0.333);
  }

  private func Slide(puppet: ref<ScriptedPuppet>, state: ref<VantorelActState>, on: Bool) {
    state.slideSerial += 1;
    this.SetSlide(puppet, on);
    if on {
      this.Later(puppet, "slide", 0, state.slideSerial, 3.0);
    }
  }

  private func SetSlide(puppet: ref<ScriptedPuppet>, on: Bool) {
    let anim = puppet.GetAnimationControllerComponent();
    if IsDefined(anim) {
      anim.SetAnimWrapperWeight(n"VantorelSlide", on ? 1.0 : 0.0);
    }
    let net = GameInstance.GetNetworkGameSystem();
    if IsDefined(net) {
      net.LayerPause(puppet.GetEntityID(), on ? 3.0 : 0.15);
    }
  }

  private func Block(puppet: ref<ScriptedPuppet>, state: ref<VantorelActState>, on: Bool) {
    state.blocking = on;
    if this.Knob("copy_swing", 1.0) <= 0.5 || state.swinging || !this.BladeHeld(puppet) {
      return;
    }
    state.serial += 1;
    this.ClearSwing(state);
    this.SetUpperBody(puppet, state, on ? 4 : 6);
  }

  private func Swing(puppet: ref<ScriptedPuppet>, state: ref<VantorelActState>, strong: Bool) {
    if this.Knob("copy_swing", 1.0) <= 0.5 {
      return;
    }
    if !this.HandSettled(puppet) {
      this.Retry(puppet, state, strong);
      return;
    }
    state.tries = 0;
    if !this.BladeHeld(puppet) {
      return;
    }
    state.serial += 1;
    state.swings += 1;
    state.swinging = true;
    let fists = this.FistsHeld(puppet);
    if this.Strike(puppet, state, strong) {
      return;
    }
    if fists && this.Knob("copy_swing_fists_timing", 1.0) > 0.5 {
      this.ChooseFistClip(state, strong);
    } else {
      this.ChooseBladeClip(state, strong);
    }
    this.SetUpperBody(puppet, state, 2);
    let net = GameInstance.GetNetworkGameSystem();
    if IsDefined(net) {
      net.HoldCopyAction(puppet.GetEntityID(), state.startup + state.hit + 0.25);
    }
    this.SetClip(puppet, state.clip, 1, state.startup, state.variation);
    this.Later(puppet, "swing", 2, state.serial, state.startup);
  }

  // A swing while the hand still changes waits for it, 0.15 s at a time, at most 6 times.
  private func Retry(puppet: ref<ScriptedPuppet>, state: ref<VantorelActState>, strong: Bool) {
    if state.tries >= 6 {
      state.tries = 0;
      return;
    }
    state.tries += 1;
    this.Later(puppet, "melee", strong ? 1 : 0, state.serial, 0.15);
  }

  private func ChooseFistClip(state: ref<VantorelActState>, strong: Bool) {
    state.hit = 0.2;
    state.recoverPhase = RoundF(this.Knob("copy_swing_recover_phase", 3.0));
    if strong {
      state.clip = n"SingleMeleeAttackStrong01";
      state.variation = 2;
      state.startup = 0.4;
      state.recoverClip = n"SingleMeleeAttackStrong01RecoverHit";
      state.recover = 0.867;
      return;
    }
    state.variation = 0;
    state.recoverClip = n"CloseCombo01MeleeAttackLight03RecoverHit";
    state.recover = 0.7;
    switch state.swings % 4 {
      case 0:
        state.clip = n"Combo01MeleeAttackLight02";
        state.startup = 0.267;
        break;
      case 1:
        state.clip = n"Combo01MeleeAttackLight03";
        state.startup = 0.167;
        break;
      case 2:
        state.clip = n"CloseCombo01MeleeAttackLight02";
        state.startup = 0.233;
        break;
      default:
        state.clip = n"CloseCombo01MeleeAttackLight03";
        state.startup = 0.2;
        break;
    }
  }

  private func ChooseBladeClip(state: ref<VantorelActState>, strong: Bool) {
    state.variation = 0;
    state.startup = 0.413;
    state.hit = 0.202;
    state.recover = 1.059;
    state.recoverPhase = 3;
    if strong {
      state.clip = state.swings % 2 == 1 ? n"SingleMeleeAttackStrong01" : n"SingleMeleeAttackStrong02";
    } else {
      switch state.swings % 4 {
        case 0:
          state.clip = n"Combo01MeleeAttackLight01";
          break;
        case 1:
          state.clip = n"Combo01MeleeAttackLight02";
          break;
        case 2:
          state.clip = n"Combo01MeleeAttackLight03";
          break;
        default:
          state.clip = n"Combo01MeleeAttackLight04";
          break;
      }
    }
    state.recoverClip = state.clip;
  }

  // The plug-in's animation layer plays the swing when it has the ITP layer.
  private func Strike(puppet: ref<ScriptedPuppet>, state: ref<VantorelActState>, strong: Bool) -> Bool {
    let net = GameInstance.GetNetworkGameSystem();
    if !IsDefined(net) || this.Knob("anim_layer_strike", 0.0) < 0.5 || !net.AnimLayerItp() {
      return false;
    }
    let weapon = this.StrikeClass(puppet);
    if weapon < 0 {
      return false;
    }
    let index = strong ? 4 + state.swings % 2 : state.swings % 4;
    if !net.LayerStrike(puppet.GetEntityID(), weapon, index) {
      return false;
    }
    state.swinging = true;
    state.clip = n"";
    this.Later(puppet, "swing", 0, state.serial, strong ? 1.0 : 0.6);
    return true;
  }

  // 0 fists, 1 long blades, 2 short blades, -1 none.
  private func StrikeClass(puppet: ref<ScriptedPuppet>) -> Int32 {
    if this.FistsHeld(puppet) {
      return 0;
    }
    let kind = TweakDBInterface.GetItemTypeName(this.Held(puppet));
    if Equals(kind, n"Wea_Katana") || Equals(kind, n"Wea_LongBlade") || Equals(kind, n"Wea_Sword") || Equals(kind, n"Wea_Machete") || Equals(kind, n"Wea_Chainsword") {
      return 1;
    }
    if Equals(kind, n"Wea_Knife") || Equals(kind, n"Wea_ShortBlade") {
      return 2;
    }
    return -1;
  }

  // A later phase of an action runs only while no newer action came.
  public func Step(puppet: ref<ScriptedPuppet>, kind: String, phase: Int32, serial: Int32) {
    let state = this.FindState(puppet.GetEntityID());
    if !IsDefined(state) || !puppet.IsAttached() {
      return;
    }
    if Equals(kind, "slide") {
      if serial == state.slideSerial {
        this.SetSlide(puppet, false);
      }
      return;
    }
    if serial != state.serial {
      return;
    }
    switch kind {
      case "aim":
        this.AimStep(puppet, state, phase);
        break;
      case "reload":
        this.ReloadStep(puppet, state, phase);
        break;
      case "melee":
        this.Swing(puppet, state, phase == 1);
        break;
      case "swing":
        this.SwingStep(puppet, state, phase);
        break;
      default:
        break;
    }
  }

  private func AimStep(puppet: ref<ScriptedPuppet>, state: ref<VantorelActState>, phase: Int32) {
    if phase == 2 {
      this.SetAction(puppet, n"ShootAction", 2, -1.0);
      return;
    }
    this.SetAction(puppet, n"ShootAction", 0, 0.0);
    this.SetUpperBody(puppet, state, 6);
  }

  private func ReloadStep(puppet: ref<ScriptedPuppet>, state: ref<VantorelActState>, phase: Int32) {
    if phase == 2 {
      this.SetAction(puppet, n"ReloadAction", 2, 0.533);
      this.Later(puppet, "reload", 3, state.serial, 0.533);
      return;
    }
    if phase == 3 {
      this.SetAction(puppet, n"ReloadAction", 3, 1.067);
      this.Later(puppet, "reload", 0, state.serial, 1.067);
      return;
    }
    this.SetAction(puppet, n"ReloadAction", 0, 0.0);
    this.Rest(puppet, state);
    if state.aiming {
      this.SetAction(puppet, n"ShootAction", 2, -1.0);
    }
  }

  private func SwingStep(puppet: ref<ScriptedPuppet>, state: ref<VantorelActState>, phase: Int32) {
    if phase == 2 {
      this.SetClip(puppet, state.clip, 2, state.hit, state.variation);
      this.Later(puppet, "swing", 3, state.serial, state.hit);
      return;
    }
    if phase == 3 {
      this.SetClip(puppet, state.recoverClip, state.recoverPhase, state.recover, state.variation);
      this.Later(puppet, "swing", 0, state.serial, state.recover);
      return;
    }
    if !Equals(state.clip, n"") {
      this.SetClip(puppet, state.clip, 0, 0.0, state.variation);
    }
    state.swinging = false;
    this.Rest(puppet, state);
  }

  // The upper body a copy rests in between actions.
  public func Rest(puppet: ref<ScriptedPuppet>, state: ref<VantorelActState>) {
    if state.aiming && this.RangedSettled(puppet) {
      this.SetUpperBody(puppet, state, 9);
      return;
    }
    if state.blocking && this.BladeHeld(puppet) {
      this.SetUpperBody(puppet, state, 4);
      return;
    }
    this.SetUpperBody(puppet, state, 6);
  }

  // The copy's hand changes: whatever it played stops.
  public func Reset(puppet: ref<ScriptedPuppet>) {
    if !IsDefined(puppet) {
      return;
    }
    let state = this.StateOf(puppet);
    state.serial += 1;
    state.blocking = false;
    state.aimPosed = false;
    this.ClearSwing(state);
    this.SetClip(puppet, n"", 0, 0.0, 0);
    this.SetAction(puppet, n"ShootAction", 0, 0.0);
    this.SetAction(puppet, n"ReloadAction", 0, 0.0);
    this.SetUpperBody(puppet, state, 6);
  }

  public func IsAiming(puppet: ref<ScriptedPuppet>) -> Bool {
    let state = IsDefined(puppet) ? this.FindState(puppet.GetEntityID()) : null;
    return IsDefined(state) && state.aiming;
  }

  public func IsSwinging(puppet: ref<ScriptedPuppet>) -> Bool {
    let state = IsDefined(puppet) ? this.FindState(puppet.GetEntityID()) : null;
    return IsDefined(state) && state.swinging;
  }

  private func ClearSwing(state: ref<VantorelActState>) {
    state.swinging = false;
    state.clip = n"";
  }

  private func SetUpperBody(puppet: ref<ScriptedPuppet>, state: ref<VantorelActState>, value: Int32) {
    let anim = puppet.GetAnimationControllerComponent();
    if !IsDefined(anim) {
      return;
    }
    let feature = new AnimFeature_NPCState();
    feature.upperBodyState = value;
    anim.ApplyFeature(n"upperBodyState", feature);
    let combat = value == 8 || value == 9;
    if this.Knob("copy_aim_combat", 0.0) < 0.5 || combat == state.combat {
      return;
    }
    state.combat = combat;
    let high = new AnimFeature_NPCState();
    high.highLevelState = Cast<Int32>(EnumInt(combat ? gamedataNPCHighLevelState.Combat : gamedataNPCHighLevelState.Relaxed));
    anim.ApplyFeature(n"highLevelState", high);
    this.Log("[acts] " + EntityID.ToDebugString(puppet.GetEntityID()) + (combat ? " armed" : " relaxed"));
  }

  // The action's phase on the copy and on the weapon in its right hand.
  private func SetAction(puppet: ref<ScriptedPuppet>, action: CName, phase: Int32, duration: Float) {
    let feature = new AnimFeature_AIAction();
    feature.state = phase;
    feature.stateDuration = duration;
    let anim = puppet.GetAnimationControllerComponent();
    if IsDefined(anim) {
      anim.ApplyFeature(action, feature);
    }
    let weapon = GameInstance.GetTransactionSystem(this.GetGameInstance()).GetItemInSlot(puppet, t"AttachmentSlots.WeaponRight");
    let weaponAnim = IsDefined(weapon) ? weapon.GetAnimationControllerComponent() : null;
    if IsDefined(weaponAnim) {
      weaponAnim.ApplyFeature(action, feature);
    }
  }

  // The copy's AI is off, so the clip goes straight to the graph input an AI action would feed.
  private func SetClip(puppet: ref<ScriptedPuppet>, clip: CName, phase: Int32, duration: Float, variation: Int32) {
    let anim = puppet.GetAnimationControllerComponent();
    if !IsDefined(anim) {
      return;
    }
    let feature = new animAnimFeature_AIActionAnimation();
    feature.state = phase;
    feature.stateDuration = duration;
    feature.animVariation = variation;
    feature.animationName = clip;
    anim.ApplyFeature(n"ActionAnimation", feature);
  }

  private func Later(puppet: ref<ScriptedPuppet>, kind: String, phase: Int32, serial: Int32, delay: Float) {
    let step = new VantorelActStep();
    step.system = this;
    step.puppet = puppet;
    step.kind = kind;
    step.phase = phase;
    step.serial = serial;
    NetworkGameSystem.Later(this.GetGameInstance(), step, delay);
  }

  private func Held(puppet: ref<ScriptedPuppet>) -> TweakDBID {
    let weapons = VantorelCopyWeapons.Get(this.GetGameInstance());
    let none: TweakDBID;
    return IsDefined(weapons) ? weapons.Held(puppet) : none;
  }

  private func HandSettled(puppet: ref<ScriptedPuppet>) -> Bool {
    let weapons = VantorelCopyWeapons.Get(this.GetGameInstance());
    return !IsDefined(weapons) || weapons.Settled(puppet);
  }

  private func FistsHeld(puppet: ref<ScriptedPuppet>) -> Bool {
    let kind = TweakDBInterface.GetItemTypeName(this.Held(puppet));
    return Equals(kind, n"Cyb_StrongArms") || Equals(kind, n"Wea_Fists");
  }

  // A record tagged "MeleeWeapon", or fists while they swing.
  private func BladeHeld(puppet: ref<ScriptedPuppet>) -> Bool {
    if TweakDBInterface.ItemRecordHasTag(this.Held(puppet), n"MeleeWeapon") {
      return true;
    }
    return this.FistsHeld(puppet) && this.Knob("copy_swing_fists", 1.0) > 0.5;
  }

  // Any weapon but a blade or fists.
  private func RangedSettled(puppet: ref<ScriptedPuppet>) -> Bool {
    let held = this.Held(puppet);
    let none: TweakDBID;
    if Equals(held, none) || !this.HandSettled(puppet) || this.FistsHeld(puppet) {
      return false;
    }
    return !TweakDBInterface.ItemRecordHasTag(held, n"MeleeWeapon");
  }

  private func StateOf(puppet: ref<ScriptedPuppet>) -> ref<VantorelActState> {
    let id = puppet.GetEntityID();
    let state = this.FindState(id);
    if IsDefined(state) {
      return state;
    }
    if ArraySize(this.states) >= 64 {
      this.Prune();
    }
    state = new VantorelActState();
    state.id = id;
    ArrayPush(this.states, state);
    return state;
  }

  private func FindState(id: EntityID) -> ref<VantorelActState> {
    for state in this.states {
      if Equals(state.id, id) {
        return state;
      }
    }
    return null;
  }

  // Keeps the states of copies that still exist.
  private func Prune() {
    let kept: array<ref<VantorelActState>>;
    let game = this.GetGameInstance();
    for state in this.states {
      if IsDefined(GameInstance.FindEntityByID(game, state.id)) {
        ArrayPush(kept, state);
      }
    }
    this.states = kept;
  }

  private func Knob(key: String, fallback: Float) -> Float {
    let net = GameInstance.GetNetworkGameSystem();
    return IsDefined(net) ? net.ConfigNumber(key, fallback) : fallback;
  }

  private func Log(text: String) {
    let net = GameInstance.GetNetworkGameSystem();
    if IsDefined(net) {
      net.Log(text);
    }
  }
}

// "kind|from x,y,z|to x,y,z|height|depth|fast", every value with two decimals.
public func VantorelTraversalText(player: ref<PlayerPuppet>) -> String {
  let from = player.m_vantorelTravFrom;
  let to = player.m_vantorelTravTo;
  return IntToString(player.m_vantorelTravKind) + "|" + VantorelTwo(from.X) + "|" + VantorelTwo(from.Y) + "|" + VantorelTwo(from.Z)
    + "|" + VantorelTwo(to.X) + "|" + VantorelTwo(to.Y) + "|" + VantorelTwo(to.Z) + "|" + VantorelTwo(player.m_vantorelTravHeight)
    + "|" + VantorelTwo(player.m_vantorelTravDepth) + "|" + (player.m_vantorelTravFast ? "1" : "0");
}

public func VantorelTwo(value: Float) -> String {
  return FloatToStringPrec(value, 2);
}

public func VantorelActsPlaying(game: GameInstance) -> Bool {
  let characters = VantorelCharacterSystem.Get(game);
  return IsDefined(characters) && characters.IsPlaying();
}

module Vantorel.Jobs

import Vantorel.Characters.VantorelCharacterSystem
import Vantorel.Phone.VantorelGlassesSystem
import Vantorel.Rp.VantorelRpScreen
import Vantorel.Rp.VantorelRpSystem

// Civil jobs (courier, taxi driver, street cleaner, mechanic) and the taxi service: the server
// assigns job, stages and pay; this keeps what it said, pins the targets, shows the tracker and
// the F hint, and spawns the job car or repairs a client's car when told.
public class VantorelCivilSystem extends ScriptableSystem {
  // Empty without a job.
  public let job: String;
  public let stage: Int32;
  public let target: Vector4;
  public let hasTarget: Bool;
  public let label: String;
  public let info: String;
  // Simulation seconds; 0 without a deadline.
  public let deadline: Float;
  // The street cleaner's rubbish bags.
  public let bags: array<Vector4>;
  // The player's own taxi order: 0 none.
  public let taxiState: Int32;
  public let taxiText: String;
  public let meter: String;
  public let offerPrice: Int32;
  public let offerName: String;
  public let offerUntil: Float;
  public let calls: array<ref<VantorelCivilCall>>;
  public let skills: array<ref<VantorelCivilSkill>>;
  private let pins: ref<VantorelCivilPins>;
  private let tracker: ref<VantorelCivilTracker>;
  private let hint: ref<VantorelJobHint>;
  // What F does now; null without a hint.
  private let action: ref<VantorelCivilAction>;
  private let ticking: Bool;
  private let lastKey: Float;
  private let app: ref<VantorelCivilApp>;

  public static func Get(game: GameInstance) -> ref<VantorelCivilSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Jobs.VantorelCivilSystem") as VantorelCivilSystem;
  }

  // The character system offers each character-channel text here, after the territories.
  public static func Route(game: GameInstance, text: String) -> Bool {
    let system = VantorelCivilSystem.Get(game);
    return VantorelMP_IsActive() && IsDefined(system) && system.OnPacket(text);
  }

  public static func JobName(job: String) -> String {
    return VantorelCivilTexts.JobName(job);
  }

  private func OnAttach() {
    this.pins = new VantorelCivilPins();
    this.tracker = new VantorelCivilTracker();
    this.hint = VantorelJobHint.Create();
    this.lastKey = -1.0;
  }

  private func OnPlayerAttach(request: ref<PlayerAttachRequest>) {
    if VantorelMP_IsActive() {
      GameInstance.GetCallbackSystem(this.GetGameInstance()).RegisterCallback(n"Input/Key", this, n"OnKey");
    }
  }

  // True for every text beginning "CIV".
  public func OnPacket(text: String) -> Bool {
    if !StrBeginsWith(text, "CIV") {
      return false;
    }
    VantorelCivilPackets.Take(this, text);
    return true;
  }

  public func SkillOf(job: String) -> ref<VantorelCivilSkill> {
    for skill in this.skills {
      if Equals(skill.job, job) {
        return skill;
      }
    }
    return null;
  }

  public func Now() -> Float {
    return VantorelRpScreen.Now(this.GetGameInstance());
  }

  // Whole seconds to the deadline; 0 without one or once late.
  public func SecondsLeft() -> Int32 {
    return this.deadline > 0.0 ? Max(0, CeilF(this.deadline - this.Now())) : 0;
  }

  public func IsLate() -> Bool {
    return this.deadline > 0.0 && this.Now() >= this.deadline;
  }

  public func OfferActive() -> Bool {
    return this.offerPrice > 0 && this.Now() < this.offerUntil;
  }

  public func ClearOffer() {
    this.offerPrice = 0;
    this.offerName = "";
    this.offerUntil = 0.0;
  }

  public func Send(command: String) {
    let rp = VantorelRpSystem.Get(this.GetGameInstance());
    if IsDefined(rp) {
      rp.SendCommand(command);
    }
  }

  public func Pins() -> ref<VantorelCivilPins> {
    return this.pins;
  }

  // The job page drawn now; a new one replaces it.
  public func SetApp(app: ref<VantorelCivilApp>) {
    this.app = app;
  }

  public func RedrawApp() {
    if IsDefined(this.app) {
      this.app.Redraw();
    }
  }

  // The job tracker's texts as the HUD page shows them; off without a job and a taxi order.
  public func TrackerOn() -> Bool {
    return VantorelCivilTracker.On(this);
  }
  public func TrackerTitle() -> String {
    return VantorelCivilTracker.Title(this);
  }
  public func TrackerLabel() -> String {
    return VantorelCivilTracker.Label(this);
  }
  public func TrackerInfo() -> String {
    return VantorelCivilTracker.Info(this, this.PlayerPosition());
  }

  // The first tick comes 0.25 s after the first text that needs it; then the tick keeps itself.
  public func StartTick() {
    if this.ticking {
      return;
    }
    this.ticking = true;
    this.ArmTick(0.25);
  }

  public func Tick() {
    let characters = VantorelCharacterSystem.Get(this.GetGameInstance());
    let player = GetPlayer(this.GetGameInstance());
    if !IsDefined(characters) || !characters.IsPlaying() || !IsDefined(player) {
      this.ShowAction(null);
      this.tracker.Hide();
      this.ArmTick(1.0);
      return;
    }
    let at = player.GetWorldPosition();
    this.ShowAction(VantorelCivilActions.Pick(this, at));
    let rp = VantorelRpSystem.Get(this.GetGameInstance());
    this.tracker.Update(this, at, !IsDefined(rp) || !rp.HudFullOnWeb());
    this.ArmTick(this.IsBusy(at) ? 0.25 : 0.75);
  }

  // F released with a hint, at most once per 0.5 s; not while the chat takes the typing.
  protected cb func OnKey(evt: ref<KeyInputEvent>) -> Bool {
    if !Equals(evt.GetAction(), EInputAction.IACT_Release) || !Equals(evt.GetKey(), EInputKey.IK_F) || !IsDefined(this.action) {
      return false;
    }
    let game = this.GetGameInstance();
    let characters = VantorelCharacterSystem.Get(game);
    let rp = VantorelRpSystem.Get(game);
    if !IsDefined(characters) || !characters.IsPlaying() || (IsDefined(rp) && rp.IsChatOpen()) {
      return false;
    }
    let now = this.Now();
    if this.lastKey >= 0.0 && now - this.lastKey < 0.5 {
      return false;
    }
    this.lastKey = now;
    this.Act(this.action.command);
    return false;
  }

  private func Act(command: String) {
    if Equals(command, "open") {
      this.Send("/civ");
      let glasses = VantorelGlassesSystem.Get(this.GetGameInstance());
      if IsDefined(glasses) {
        glasses.OpenApp("jobs");
      }
      return;
    }
    this.Send(command);
    if Equals(command, "/civ yes") {
      this.ClearOffer();
      let player = GetPlayer(this.GetGameInstance());
      this.ShowAction(IsDefined(player) ? VantorelCivilActions.Pick(this, player.GetWorldPosition()) : null);
    }
  }

  private func ShowAction(action: ref<VantorelCivilAction>) {
    if VantorelCivilAction.Same(this.action, action) {
      return;
    }
    this.action = action;
    if IsDefined(action) {
      this.hint.Show(action.title, action.caption);
    } else {
      this.hint.Hide();
    }
  }

  private func IsBusy(at: Vector4) -> Bool {
    return StrLen(this.job) > 0 || this.taxiState != 0 || this.OfferActive()
      || IsDefined(VantorelCivilActions.JobCentre(this.GetGameInstance(), at, VantorelCivilActions.CentreNear()));
  }

  private func ArmTick(delay: Float) {
    let tick = new VantorelCivilTick();
    tick.system = this;
    GameInstance.GetDelaySystem(this.GetGameInstance()).DelayCallback(tick, delay, false);
  }

  private func PlayerPosition() -> Vector4 {
    let player = GetPlayer(this.GetGameInstance());
    return IsDefined(player) ? player.GetWorldPosition() : new Vector4(0.0, 0.0, 0.0, 1.0);
  }
}

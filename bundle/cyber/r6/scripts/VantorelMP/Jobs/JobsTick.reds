module Vantorel.Jobs

// The world tick: while a faction is known, every 0.2 s (0.5 s while a menu holds the player)
// the F hint follows the faction's spots and computers.
@addMethod(VantorelJobsSystem)
private func StartWorldTick() {
  if this.worldTicking || !this.HasFaction() {
    return;
  }
  this.worldTicking = true;
  VantorelJobsWorldTick.After(this, 0.25);
}

@addMethod(VantorelJobsSystem)
public func WorldTick() {
  if !this.HasFaction() {
    this.worldTicking = false;
    this.HideHint();
    return;
  }
  this.menus.CheckPageFocus();
  if this.Busy() {
    this.HideHint();
    VantorelJobsWorldTick.After(this, 0.5);
    return;
  }
  this.UpdateHint();
  VantorelJobsWorldTick.After(this, 0.2);
}

// A menu of the factions or the wardrobe is open, or no character is playing.
@addMethod(VantorelJobsSystem)
private func Busy() -> Bool {
  return this.menus.AnyOpen() || VantorelJobsLinks.WardrobeOpen(this.GetGameInstance()) || !this.IsPlaying();
}

@addMethod(VantorelJobsSystem)
private func UpdateHint() {
  let player = GetPlayer(this.GetGameInstance());
  if !IsDefined(player) {
    this.HideHint();
    return;
  }
  let position = player.GetWorldPosition();
  let spot = this.spots.Near(this.faction, position, this.onDuty);
  if IsDefined(spot) {
    this.ShowSpotHint(spot);
    return;
  }
  if this.onDuty && this.spots.InZone(this.faction, position) && this.LooksAtComputer(player) {
    this.ShowHint("terminal", this.TerminalTitle(), this.factionName + " · служебный компьютер");
    return;
  }
  this.HideHint();
}

@addMethod(VantorelJobsSystem)
private func ShowSpotHint(spot: ref<VantorelJobSpot>) {
  switch spot.kind {
    case "locker":
      if this.onDuty {
        this.ShowHint("wardrobe", "Открыть шкафчик", spot.label);
      } else {
        this.ShowHint("locker", this.IsGov() ? "Заступить на смену" : "Открыть шкафчик " + this.factionName, spot.label);
      }
      break;
    case "wardrobe":
      this.ShowHint("wardrobe", "Открыть гардероб", spot.label);
      break;
    case "stash":
      this.ShowHint("stash", "Открыть общак", spot.label);
      break;
    case "armory":
      this.ShowHint("armory", "Получить служебное оружие", spot.label);
      break;
    default:
      this.ShowHint("terminal", this.TerminalTitle(), spot.label);
  }
}

@addMethod(VantorelJobsSystem)
private func ShowHint(action: String, title: String, caption: String) {
  if !IsDefined(this.hint) {
    this.hint = VantorelJobHint.Create();
  }
  if this.hint.IsOn() && Equals(this.hintAction, action) && Equals(this.hint.Title(), title) && Equals(this.hint.Caption(), caption) {
    return;
  }
  this.hintAction = action;
  this.hint.Show(title, caption);
}

@addMethod(VantorelJobsSystem)
public func TerminalTitle() -> String {
  return Equals(this.kind, "police") ? "Открыть MDT" : "Терминал диспетчера";
}

// The object under the crosshair is a terminal or computer no farther than 3.5 m.
@addMethod(VantorelJobsSystem)
private func LooksAtComputer(player: ref<PlayerPuppet>) -> Bool {
  let targeting = GameInstance.GetTargetingSystem(this.GetGameInstance());
  if !IsDefined(targeting) {
    return false;
  }
  let seen = targeting.GetLookAtObject(player, false, false);
  let terminal = seen as Terminal;
  return IsDefined(terminal) && Vector4.Distance(terminal.GetWorldPosition(), player.GetWorldPosition()) <= 3.5;
}

public class VantorelJobsWorldTick extends DelayCallback {
  private let jobs: wref<VantorelJobsSystem>;

  public static func After(jobs: ref<VantorelJobsSystem>, seconds: Float) {
    let tick = new VantorelJobsWorldTick();
    tick.jobs = jobs;
    GameInstance.GetDelaySystem(jobs.GetGameInstance()).DelayCallback(tick, seconds, false);
  }

  public func Call() {
    if IsDefined(this.jobs) {
      this.jobs.WorldTick();
    }
  }
}

// The game's HUD as far as the scripts reach it: the player's health bar, whose controller is a
// class of the game's own scripts: the engine makes it when the player's HUD comes up and raises
// its callbacks by name, so that wrappers run; and the pieces that come up over their own widget
// trees (the crosshair container, the weapon roster and the car's HUD, hud_controllers.h).

// The player's equipment as the HUD asks about it; the stand-in's player has no cyberdeck.
public class EquipmentSystem extends ScriptableSystem {
  public static func IsCyberdeckEquipped(owner: ref<GameObject>) -> Bool {
    return false;
  }
}

// The health bar. Its root holds the bars layout "bars" (a vertical panel: the health bar
// "health" with its full bar "full_bar", the RAM bar "ram", and the experience row "exp_row"
// with the bar "exp_bar" and its spacer "exp_spacer"), the level texts "level" and
// "next_level", the experience text "exp_text" with its label "exp_label", the level-up arrow
// "level_up_arrow" and frame "level_up_frame", the quickhack container "quickhacks" and the
// god-mode mark "god_mode". The full bar pulses and the RAM bar jumps from the start.
public class healthbarWidgetGameController extends inkGameController {
  protected let m_barsLayout: ref<inkCompoundWidget>;
  protected let m_fullBar: ref<inkWidget>;
  protected let m_ramBar: ref<inkWidget>;
  protected let m_quickhacksContainer: ref<inkWidget>;
  protected let m_expBar: ref<inkWidget>;
  protected let m_expSpacer: ref<inkWidget>;
  protected let m_levelText: ref<inkText>;
  protected let m_nextLevelText: ref<inkText>;
  protected let m_expText: ref<inkText>;
  protected let m_expLabel: ref<inkText>;
  protected let m_levelUpArrow: ref<inkWidget>;
  protected let m_levelUpFrame: ref<inkWidget>;
  protected let m_godModeMark: ref<inkWidget>;
  protected let m_currentLevel: Int32;
  protected let m_overclocked: Bool;
  protected let m_memoryJumpAnim: ref<inkAnimProxy>;
  protected let m_pulseAnims: array<ref<inkAnimProxy>>;

  protected cb func OnInitialize() -> Bool {
    let root = this.GetRootCompoundWidget();
    this.m_barsLayout = new inkVerticalPanel();
    this.Place(this.m_barsLayout, n"bars", root, 60.0, 40.0);
    let health = new inkCanvas();
    this.Place(health, n"health", this.m_barsLayout, 0.0, 0.0);
    this.m_fullBar = this.Place(new inkRectangle(), n"full_bar", health, 0.0, 0.0);
    this.m_fullBar.SetEffectEnabled(inkEffectType.ScanlineWipe, n"ScanlineWipe_0", true);
    this.m_ramBar = this.Place(new inkHorizontalPanel(), n"ram", this.m_barsLayout, 0.0, 0.0);
    let expRow = new inkHorizontalPanel();
    this.Place(expRow, n"exp_row", this.m_barsLayout, 0.0, 0.0);
    this.m_expBar = this.Place(new inkRectangle(), n"exp_bar", expRow, 0.0, 0.0);
    this.m_expSpacer = this.Place(new inkRectangle(), n"exp_spacer", expRow, 0.0, 0.0);
    this.m_levelText = this.Text(n"level", root, 10.0);
    this.m_nextLevelText = this.Text(n"next_level", root, 520.0);
    this.m_expText = this.Text(n"exp_text", root, 300.0);
    this.m_expLabel = this.Text(n"exp_label", root, 400.0);
    this.m_expLabel.SetText("XP");
    this.m_levelUpArrow = this.Place(new inkImage(), n"level_up_arrow", root, 10.0, 80.0);
    this.m_levelUpFrame = this.Place(new inkImage(), n"level_up_frame", root, 10.0, 80.0);
    this.m_quickhacksContainer = this.Place(new inkHorizontalPanel(), n"quickhacks", root, 60.0, 140.0);
    this.m_godModeMark = this.Place(new inkImage(), n"god_mode", root, 0.0, 0.0);
    this.m_godModeMark.SetVisible(false);
    root.SetState(n"Default");
    this.m_currentLevel = 1;
    this.m_levelText.SetText("1");
    this.m_nextLevelText.SetText("2");
    this.m_expText.SetText("0/1000");
    let i = 0;
    while i < 3 {
      ArrayPush(this.m_pulseAnims, this.m_fullBar.PlayAnimationWithOptions(this.Pulse(), this.Endless()));
      i += 1;
    }
    this.m_memoryJumpAnim = this.m_ramBar.PlayAnimationWithOptions(this.Pulse(), this.Endless());
    return true;
  }

  // Full health hides the bar; any damage shows it.
  protected cb func OnUpdateHealthBarVisibility() -> Bool {
    let player = GetPlayer(GetGameInstance());
    if !IsDefined(player) {
      return false;
    }
    let health = GameInstance.GetStatPoolsSystem(GetGameInstance()).GetStatPoolValue(ToStatsObjectID(player.GetEntityID()), gamedataStatPoolType.Health, true);
    if health >= 100.0 {
      this.HideRequest();
      return false;
    }
    this.ShowRequest();
    return true;
  }

  protected cb func OnCharacterLevelUpdated(value: Int32) -> Bool {
    this.m_currentLevel = value;
    this.m_levelText.SetText(IntToString(value));
    this.m_nextLevelText.SetText(IntToString(value + 1));
    this.m_levelUpArrow.SetOpacity(1.0);
    this.m_levelUpFrame.SetOpacity(1.0);
    return true;
  }

  // The game's experience towards the next level, 1000 points a level.
  protected cb func OnCharacterLevelCurrentXPUpdated(value: Int32) -> Bool {
    let progress = ClampF(Cast<Float>(value) / 1000.0, 0.0, 1.0);
    this.m_expText.SetText(IntToString(value) + "/1000");
    this.m_expBar.SetSizeCoefficient(progress);
    this.m_expSpacer.SetSizeCoefficient(1.0 - progress);
    return true;
  }

  protected cb func OnQuickhacksMemoryPercentUpdate(value: Float) -> Bool {
    this.m_ramBar.SetVisible(true);
    this.m_ramBar.SetSizeCoefficient(value / 100.0);
    return true;
  }

  public func ShowRequest() {
    this.GetRootWidget().SetVisible(true);
  }

  public func HideRequest() {
    this.GetRootWidget().SetVisible(false);
  }

  public func UpdateGodModeVisibility() {
    let game = GetGameInstance();
    let player = GetPlayer(game);
    if !IsDefined(player) {
      return;
    }
    let gods = GameInstance.GetGodModeSystem(game);
    let id = player.GetEntityID();
    this.m_godModeMark.SetVisible(gods.HasGodMode(id, gameGodModeType.Immortal) || gods.HasGodMode(id, gameGodModeType.Invulnerable));
  }

  private func Place(widget: ref<inkWidget>, name: CName, parent: ref<inkCompoundWidget>, x: Float, y: Float) -> ref<inkWidget> {
    widget.SetName(name);
    widget.SetMargin(new inkMargin(x, y, 0.0, 0.0));
    widget.Reparent(parent);
    return widget;
  }

  private func Text(name: CName, parent: ref<inkCompoundWidget>, x: Float) -> ref<inkText> {
    let text = new inkText();
    this.Place(text, name, parent, x, 0.0);
    text.SetFontSize(38);
    text.SetFontStyle(n"Medium");
    text.SetTintColor(new HDRColor(0.37, 0.96, 1.0, 1.0));
    return text;
  }

  private func Pulse() -> ref<inkAnimDef> {
    let fade = new inkAnimTransparency();
    fade.SetStartTransparency(1.0);
    fade.SetEndTransparency(0.4);
    fade.SetDuration(0.5);
    let pulse = new inkAnimDef();
    pulse.AddInterpolator(fade);
    return pulse;
  }

  private func Endless() -> inkAnimOptions {
    let options: inkAnimOptions;
    options.loopType = inkanimLoopType.PingPong;
    options.loopInfinite = true;
    return options;
  }
}

// The HUD's piece of the story's passenger in the player's head; it shows once the player attaches.
public native class hudJohnnyController extends inkGameController {
  protected cb func OnPlayerAttach(playerPuppet: ref<GameObject>) -> Bool {
    return true;
  }
}

// The subtitles over the world; its root shows the lines.
public class SubtitlesGameController extends inkGameController {
  protected cb func OnInitialize() -> Bool {
    return true;
  }
}

// The HUD's crosshair container; its root holds the crosshair of the held weapon.
public native class gameuiCrosshairContainerController extends inkGameController {
  protected cb func OnInitialize() -> Bool {
    return true;
  }
}

// The weapon roster: the held weapon's ammo counter and its name.
public class WeaponRosterGameController extends inkGameController {
  protected cb func OnInitialize() -> Bool {
    return true;
  }
}

// The car's HUD: its speedometer, gear and the tachometer.
public class hudCarController extends inkGameController {
  protected cb func OnInitialize() -> Bool {
    return true;
  }
}

module Vantorel.Rp

import Vantorel.Strip.VantorelRpLevel

// The game's own HUD pieces that the page's full set replaces, and the game's crosshair while the
// page draws its own. The game resets the crosshair and the input hints now and then, so those
// two are applied again while hidden.
public class VantorelHudPieces {
  private let game: GameInstance;
  private let ammo: wref<inkWidget>;
  private let car: wref<inkWidget>;
  private let crosshair: wref<inkWidget>;
  private let hidden: Bool;
  private let crosshairHidden: Bool;
  private let ticksHidden: Int32;

  public static func Create(game: GameInstance) -> ref<VantorelHudPieces> {
    let pieces = new VantorelHudPieces();
    pieces.game = game;
    return pieces;
  }

  public static func ReapplyTicks() -> Int32 {
    return 20;
  }

  public func BindAmmoCounter(root: ref<inkWidget>) {
    this.ammo = root;
    if this.hidden {
      VantorelHudPieces.Away(root, true);
    }
  }

  public func BindCarHud(root: ref<inkWidget>) {
    this.car = root;
    if this.hidden {
      VantorelHudPieces.Away(root, true);
    }
  }

  public func BindCrosshair(root: ref<inkWidget>) {
    this.crosshair = root;
    if this.crosshairHidden {
      VantorelHudPieces.Away(root, true);
    }
  }

  public func AnyHidden() -> Bool {
    return this.hidden || this.crosshairHidden;
  }

  // One tick: the pieces hidden or shown, and the game's crosshair.
  public func Apply(hide: Bool, hideCrosshair: Bool) {
    let reapply = false;
    if this.hidden || this.crosshairHidden {
      this.ticksHidden += 1;
      if this.ticksHidden >= VantorelHudPieces.ReapplyTicks() {
        this.ticksHidden = 0;
        reapply = true;
      }
    }
    if hide != this.hidden || hide && reapply {
      this.HideNative(hide);
    }
    if hideCrosshair != this.crosshairHidden || hideCrosshair && reapply {
      this.HideCrosshair(hideCrosshair);
    }
  }

  public func ShowAll() {
    this.HideNative(false);
    this.HideCrosshair(false);
  }

  private func HideNative(hide: Bool) {
    if !hide && !this.hidden {
      return;
    }
    this.hidden = hide;
    if !hide {
      this.ticksHidden = 0;
    }
    GameInstance.GetUISystem(this.game).SetHudEntryForcedVisibility(n"input_hint", hide ? worlduiEntryVisibility.ForceHide : worlduiEntryVisibility.TierVisibility);
    let level = VantorelRpLevel.Get(this.game);
    let bar = IsDefined(level) ? level.GetBar() : null;
    if IsDefined(bar) {
      bar.VantorelHudHidden(hide);
    }
    VantorelHudPieces.Away(this.ammo, hide);
    VantorelHudPieces.Away(this.car, hide);
  }

  private func HideCrosshair(hide: Bool) {
    if !hide && !this.crosshairHidden {
      return;
    }
    this.crosshairHidden = hide;
    GameInstance.GetUISystem(this.game).SetHudEntryForcedVisibility(n"crosshair", hide ? worlduiEntryVisibility.ForceHide : worlduiEntryVisibility.TierVisibility);
    VantorelHudPieces.Away(this.crosshair, hide);
  }

  // Out of sight far to the right, or back.
  private static func Away(widget: wref<inkWidget>, away: Bool) {
    if !IsDefined(widget) {
      return;
    }
    widget.SetOpacity(away ? 0.0 : 1.0);
    widget.SetTranslation(new Vector2(away ? 20000.0 : 0.0, 0.0));
  }
}

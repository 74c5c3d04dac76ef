module VantorelHUD

// The money row on the game's health bar: "€$ " and the cash, then the bank a little smaller
// and fainter. It borrows the look of the bar's level text.
public class VantorelMoneyRow {
  public let panel: wref<inkHorizontalPanel>;
  public let cash: wref<inkText>;
  public let bank: wref<inkText>;

  // Into a vertical bars layout; else onto the root below the bars (or at a fixed height).
  public static func Create(bars: ref<inkWidget>, root: ref<inkCompoundWidget>, level: ref<inkText>) -> ref<VantorelMoneyRow> {
    let panel = new inkHorizontalPanel();
    panel.SetName(n"VantorelMoneyRow");
    panel.SetFitToContent(true);
    panel.SetInteractive(false);
    panel.SetHAlign(inkEHorizontalAlign.Left);
    panel.SetVisible(false);
    let layout = bars as inkVerticalPanel;
    if IsDefined(layout) {
      panel.SetMargin(new inkMargin(4.0, 6.0, 0.0, 0.0));
      panel.Reparent(layout);
    } else {
      panel.SetAnchor(inkEAnchor.TopLeft);
      panel.SetMargin(new inkMargin(4.0, VantorelBelowBars(bars), 0.0, 0.0));
      panel.Reparent(root);
    }
    let row = new VantorelMoneyRow();
    row.panel = panel;
    row.cash = VantorelMoneyText(n"cash", panel, level, 1.0);
    let bank = VantorelMoneyText(n"bank", panel, level, 0.8);
    bank.SetOpacity(0.55);
    bank.SetMargin(new inkMargin(24.0, 0.0, 0.0, 0.0));
    row.bank = bank;
    return row;
  }

  public func IsAlive() -> Bool {
    return IsDefined(this.panel);
  }

  public func Show(cash: Int64, bank: Int64, withBank: Bool) {
    if !IsDefined(this.cash) || !IsDefined(this.bank) {
      return;
    }
    this.cash.SetText("€$ " + VantorelAmount(cash));
    this.bank.SetText("BANK €$ " + VantorelAmount(bank));
    this.bank.SetVisible(withBank);
  }

  public func SetVisible(visible: Bool) {
    if IsDefined(this.panel) {
      this.panel.SetVisible(visible);
    }
  }
}

// 6 px below the bars; 150 px from the top without them.
public func VantorelBelowBars(bars: ref<inkWidget>) -> Float {
  if !IsDefined(bars) {
    return 150.0;
  }
  return bars.GetMargin().top + bars.GetSize().Y + 6.0;
}

public func VantorelMoneyText(name: CName, panel: ref<inkHorizontalPanel>, level: ref<inkText>, scale: Float) -> ref<inkText> {
  let size = 32;
  let style = n"Semi-Bold";
  let tint = new HDRColor(1.1761, 0.3809, 0.3476, 1.0);
  if IsDefined(level) {
    if level.GetFontSize() > 0 {
      size = level.GetFontSize();
    }
    if !Equals(level.GetFontStyle(), n"None") {
      style = level.GetFontStyle();
    }
    tint = level.GetTintColor();
  }
  let text = new inkText();
  text.SetName(name);
  text.SetFontFamily("base\\gameplay\\gui\\fonts\\raj\\raj.inkfontfamily");
  text.SetFontStyle(style);
  text.SetFontSize(RoundF(Cast<Float>(size) * scale));
  text.SetTintColor(tint);
  text.SetLetterCase(textLetterCase.UpperCase);
  text.SetVerticalAlignment(textVerticalAlignment.Center);
  text.Reparent(panel);
  return text;
}

// Digits grouped by three from the right with a blank; a leading "-" for debts.
public func VantorelAmount(value: Int64) -> String {
  let ten = Cast<Int64>(10);
  let zero = Cast<Int64>(0);
  let rest = value / ten;
  let text = IntToString(Abs(Cast<Int32>(value % ten)));
  let digits = 1;
  while rest != zero {
    if digits % 3 == 0 {
      text = " " + text;
    }
    text = IntToString(Abs(Cast<Int32>(rest % ten))) + text;
    digits += 1;
    rest = rest / ten;
  }
  if value < zero {
    text = "-" + text;
  }
  return text;
}

@wrapMethod(healthbarWidgetGameController)
protected cb func OnInitialize() -> Bool {
  let result = wrappedMethod();
  if !VantorelMP_IsActive() {
    return result;
  }
  let hud = VantorelHUDSystem.Get(GetGameInstance());
  if IsDefined(hud) {
    hud.AttachMoneyRow(VantorelMoneyRow.Create(this.m_barsLayout, this.GetRootCompoundWidget(), this.m_levelText));
  }
  return result;
}

// In a session the bar never hides itself: effects and alarms off, always shown.
@wrapMethod(healthbarWidgetGameController)
protected cb func OnUpdateHealthBarVisibility() -> Bool {
  if !VantorelMP_IsActive() {
    return wrappedMethod();
  }
  this.UpdateGodModeVisibility();
  this.m_quickhacksContainer.SetVisible(EquipmentSystem.IsCyberdeckEquipped(GetPlayer(GetGameInstance())));
  if !this.m_overclocked {
    this.m_fullBar.SetEffectEnabled(inkEffectType.ScanlineWipe, n"ScanlineWipe_0", false);
    this.GetRootWidget().SetState(n"Default");
    VantorelStopAnimation(this.m_memoryJumpAnim);
    for pulse in this.m_pulseAnims {
      VantorelStopAnimation(pulse);
    }
  }
  this.ShowRequest();
  return true;
}

public func VantorelStopAnimation(animation: ref<inkAnimProxy>) {
  if IsDefined(animation) {
    animation.Stop();
  }
}

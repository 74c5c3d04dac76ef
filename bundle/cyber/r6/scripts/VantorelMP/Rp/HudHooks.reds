module Vantorel.Rp

// The health bar hides for the HUD page's full set.
@addMethod(healthbarWidgetGameController)
public func VantorelHudHidden(hidden: Bool) {
  let root = this.GetRootWidget();
  root.SetVisible(!hidden);
  root.SetOpacity(hidden ? 0.0 : 1.0);
}

module Vantorel.Rp

// The game's HUD pieces that the HUD page replaces or reshapes, handed over as they come up.

@wrapMethod(gameuiCrosshairContainerController)
protected cb func OnInitialize() -> Bool {
  let result = wrappedMethod();
  let rp = VantorelHudHookTarget();
  if IsDefined(rp) {
    rp.BindCrosshair(this.GetRootWidget());
  }
  return result;
}

@wrapMethod(WeaponRosterGameController)
protected cb func OnInitialize() -> Bool {
  let result = wrappedMethod();
  let rp = VantorelHudHookTarget();
  if IsDefined(rp) {
    rp.BindAmmoCounter(this.GetRootWidget());
  }
  return result;
}

@wrapMethod(hudCarController)
protected cb func OnInitialize() -> Bool {
  let result = wrappedMethod();
  let rp = VantorelHudHookTarget();
  if IsDefined(rp) {
    rp.BindCarHud(this.GetRootWidget());
  }
  return result;
}

// Only the HUD's own minimap: classes that extend its controller draw other maps.
@wrapMethod(MinimapContainerController)
protected cb func OnInitialize() -> Bool {
  let result = wrappedMethod();
  if VantorelMP_IsActive() && Equals(this.GetClassName(), n"gameuiMinimapContainerController") {
    VantorelMinimapShape.Apply(this.GetRootCompoundWidget());
  }
  return result;
}

@addMethod(healthbarWidgetGameController)
public func VantorelHudHidden(hidden: Bool) {
  let root = this.GetRootWidget();
  root.SetVisible(!hidden);
  root.SetOpacity(hidden ? 0.0 : 1.0);
}

// The RP system while the plug-in is active; none otherwise.
public func VantorelHudHookTarget() -> ref<VantorelRpSystem> {
  if !VantorelMP_IsActive() {
    return null;
  }
  return VantorelRpSystem.Get(GetGameInstance());
}

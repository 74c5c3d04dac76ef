module Vantorel.Story

// The loading screens' progress bar: while it shows, the layer and the sound stay muted, the
// animated brand plays and the master volume is silenced, to be restored when the bar goes.

@addField(LoadingScreenProgressBarController)
private let vantorelMasterVolume: Int32;

@addField(LoadingScreenProgressBarController)
private let vantorelVolumeSilenced: Bool;

@addField(LoadingScreenProgressBarController)
private let vantorelProgressLogged: Bool;

@addMethod(LoadingScreenProgressBarController)
private func VantorelSilenceVolume() {
  let master = VantorelLoadingVolume.Master();
  if !IsDefined(master) || master.GetValue() <= 0 {
    return;
  }
  this.vantorelMasterVolume = master.GetValue();
  this.vantorelVolumeSilenced = true;
  master.SetValue(0);
  VantorelBrand.Log("master volume " + IntToString(this.vantorelMasterVolume) + " -> " + IntToString(master.GetValue()));
}

@addMethod(LoadingScreenProgressBarController)
private func VantorelRestoreVolume() {
  let master = VantorelLoadingVolume.Master();
  if !this.vantorelVolumeSilenced || !IsDefined(master) {
    return;
  }
  this.vantorelVolumeSilenced = false;
  master.SetValue(this.vantorelMasterVolume);
  VantorelBrand.Log("master volume restored " + IntToString(this.vantorelMasterVolume));
}

@wrapMethod(LoadingScreenProgressBarController)
protected cb func OnInitialize() -> Bool {
  let result = wrappedMethod();
  VantorelBrand.Log("progress bar");
  if !VantorelMP_IsActive() {
    return result;
  }
  let root = this.GetRootWidget();
  VantorelBrand.MuteLayer(root);
  VantorelBrand.MuteAudio();
  VantorelLoadingBrand.Attach(root);
  this.VantorelSilenceVolume();
  return result;
}

// Restores what this bar silenced even when the session ended meanwhile.
@wrapMethod(LoadingScreenProgressBarController)
protected cb func OnUninitialize() -> Bool {
  this.VantorelRestoreVolume();
  return wrappedMethod();
}

@wrapMethod(LoadingScreenProgressBarController)
public func SetProgress(progress: Float) {
  wrappedMethod(progress);
  if !VantorelMP_IsActive() {
    return;
  }
  if !this.vantorelProgressLogged {
    this.vantorelProgressLogged = true;
    VantorelBrand.Log("first progress " + FloatToStringPrec(progress, 2));
  }
  VantorelBrand.MuteLayer(this.GetRootWidget());
  VantorelBrand.MuteAudio();
}

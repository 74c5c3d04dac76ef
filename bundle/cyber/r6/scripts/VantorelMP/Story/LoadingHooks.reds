module Vantorel.Story

// The game's loading screens and the key-press screen show the service's brand while the plug-in
// is active. Each initialising hook logs whether active or not, so the log shows which screens
// appeared.

@addField(ILoadingLogicController)
private let vantorelBrand: wref<inkCanvas>;

// Hides the game's scenery and puts the brand once behind the other children.
@addMethod(ILoadingLogicController)
public func VantorelApplyLoadingScreen() {
  let root = this.GetRootCompoundWidget();
  if !IsDefined(root) {
    return;
  }
  VantorelBrand.MuteLayer(root);
  if IsDefined(this.vantorelBrand) {
    return;
  }
  let brand = VantorelBrand.Build(root, "Загрузка мира…");
  root.ReorderChild(brand, 0);
  this.vantorelBrand = brand;
}

@wrapMethod(InitialLoadingScreenLogicController)
protected cb func OnInitialize() -> Bool {
  let result = wrappedMethod();
  VantorelBrand.Log("initial loading screen");
  if VantorelMP_IsActive() {
    this.VantorelApplyLoadingScreen();
    VantorelBrand.MuteAudio();
  }
  return result;
}

@wrapMethod(InitialLoadingScreenLogicController)
public func SetLoadProgress(progress: Float) {
  wrappedMethod(progress);
  if VantorelMP_IsActive() {
    VantorelBrand.MuteLayer(this.GetRootWidget());
    VantorelBrand.MuteAudio();
  }
}

@wrapMethod(InitialLoadingScreenLogicController)
protected cb func OnAnimReadyForLoadingSkipEvent() -> Bool {
  let result = wrappedMethod();
  if VantorelMP_IsActive() {
    VantorelBrand.MuteLayer(this.GetRootWidget());
    VantorelBrand.MuteAudio();
  }
  return result;
}

@wrapMethod(LoadingScreenLogicController)
protected cb func OnInitialize() -> Bool {
  let result = wrappedMethod();
  VantorelBrand.Log("loading screen");
  if VantorelMP_IsActive() {
    this.VantorelApplyLoadingScreen();
  }
  return result;
}

@wrapMethod(LoadingScreenLogicController)
public func SetLoadProgress(progress: Float) {
  wrappedMethod(progress);
  if VantorelMP_IsActive() {
    VantorelBrand.MuteLayer(this.GetRootWidget());
  }
}

@wrapMethod(EngagementScreenGameController)
protected cb func OnInitialize() -> Bool {
  let result = wrappedMethod();
  VantorelBrand.Log("engagement screen");
  let root = this.GetRootCompoundWidget();
  if !VantorelMP_IsActive() || !IsDefined(root) {
    return result;
  }
  VantorelBrand.MuteVideos(root);
  VantorelBrand.Build(root, "Подключение к серверу…");
  let prompt = VantorelKeyPrompt(root);
  if IsDefined(prompt) {
    root.ReorderChild(prompt, root.GetNumChildren() - 1);
  }
  return result;
}

// The screen's key-press prompt among the root's children; null without one.
public func VantorelKeyPrompt(root: ref<inkCompoundWidget>) -> ref<inkWidget> {
  let i = 0;
  while i < root.GetNumChildren() {
    let child = root.GetWidgetByIndex(i);
    if Equals(child.GetName(), n"press_key_prompt") {
      return child;
    }
    i += 1;
  }
  return null;
}

module Vantorel.Jobs

import Vantorel.Rp.VantorelRpSystem
import Vantorel.WebUI.VantorelUI_IsReady

// F uses the spot of the hint, G asks the server who is near for the player menu. Keys act on
// their release; while the player is down the downed state has them first.
@addMethod(VantorelJobsSystem)
protected cb func OnKey(evt: ref<KeyInputEvent>) -> Bool {
  if !Equals(evt.GetAction(), EInputAction.IACT_Release) {
    return false;
  }
  let key = evt.GetKey();
  if this.downed.IsDowned() && this.downed.OnKey(key) {
    return false;
  }
  let rp = VantorelRpSystem.Get(this.GetGameInstance());
  if IsDefined(rp) && rp.IsChatOpen() {
    return false;
  }
  if Equals(key, EInputKey.IK_F) {
    this.OnUseKey();
  } else if Equals(key, EInputKey.IK_G) {
    this.OnMenuKey();
  }
  return false;
}

@addMethod(VantorelJobsSystem)
private func OnUseKey() {
  if StrLen(this.hintAction) == 0 {
    return;
  }
  let way = this.InTheWay();
  if StrLen(way) > 0 {
    this.Log("[jobs] F: " + way);
    return;
  }
  switch this.hintAction {
    case "locker":
      this.Send("/duty");
      break;
    case "armory":
      this.Send("/armory");
      break;
    case "wardrobe":
      VantorelJobsLinks.AskWardrobe(this.GetGameInstance());
      break;
    case "stash":
      this.OpenFactionMenu("stash");
      break;
    case "terminal":
      this.OpenMdt();
      break;
  }
}

@addMethod(VantorelJobsSystem)
private func OnMenuKey() {
  let way = this.InTheWay();
  if StrLen(way) > 0 {
    this.Log("[jobs] G: " + way);
    return;
  }
  this.menuUntil = this.Now() + 2.0;
  this.Send("/jobs_near");
}

// Why F and G cannot act now; empty when nothing is in the way.
@addMethod(VantorelJobsSystem)
public func InTheWay() -> String {
  if this.menus.InkTerminalOpen() {
    return "ink terminal open";
  }
  if this.menus.InkPlayerMenuOpen() {
    return "ink player menu open";
  }
  if this.menus.PageTerminalOpen() {
    return "page terminal open";
  }
  if this.menus.PagePlayerMenuOpen() {
    return "page player menu open";
  }
  if VantorelJobsLinks.WardrobeOpen(this.GetGameInstance()) {
    return "wardrobe open";
  }
  if !VantorelUI_IsReady() && !this.menus.PopupsReady() {
    return "neither the page nor the popup layer is ready";
  }
  if !this.IsPlaying() {
    return "no character playing";
  }
  if !IsDefined(GetPlayer(this.GetGameInstance())) {
    return "no player";
  }
  return "";
}

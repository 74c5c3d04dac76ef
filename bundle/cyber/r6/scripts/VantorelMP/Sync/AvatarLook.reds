module Vantorel.Network.Managers

// Look mode: a copy is spawned from an empty look template and the plug-in puts the owner's look
// text on it once it is attached. The copy stays hidden until the look and its clothes show, and
// every wait is bounded so that a look that never confirms still shows.
public abstract class VantorelAvatarLook {
  public static func MostRespawns() -> Int32 {
    return 8;
  }

  public static func MostTries() -> Int32 {
    return 8;
  }

  // The profile's look text; with the plug-in's look test, the local player's own look.
  public static func LookBody(net: ref<NetworkGameSystem>, profile: ref<VantorelRemoteProfile>) -> String {
    if StrBeginsWith(profile.body, "L:1:") {
      return profile.body;
    }
    let player = GetPlayer(net.GetGameInstance());
    if !net.LookTest() || !IsDefined(player) {
      return "";
    }
    return VantorelAvatarCapture.CaptureLook(net, player);
  }

  // The look, layer or ITP record and template of the body's gender; none makes a crowd citizen.
  public static func Spec(net: ref<NetworkGameSystem>, profile: ref<VantorelRemoteProfile>) -> ref<DynamicEntitySpec> {
    let body = VantorelAvatarLook.LookBody(net, profile);
    if Equals(body, "") || net.LookCrowd() {
      return null;
    }
    let spec = new DynamicEntitySpec();
    let layer = net.AnimLayerOn();
    VantorelAvatarLook.FillSpec(spec, StrBeginsWith(body, "L:1:f"), layer, layer && net.AnimLayerItp());
    profile.lookSpawnBody = body;
    return spec;
  }

  // The look record and template of the gender; the layer ones, or the ITP ones over them.
  public static func FillSpec(spec: ref<DynamicEntitySpec>, female: Bool, layer: Bool, itp: Bool) {
    if itp {
      spec.recordID = female ? t"Character.VantorelItpFemale" : t"Character.VantorelItpMale";
      spec.templatePath = female ? r"vantorelrp\\avatar\\look_itp_wa.ent" : r"vantorelrp\\avatar\\look_itp_ma.ent";
      return;
    }
    if layer {
      spec.recordID = female ? t"Character.VantorelLayerFemale" : t"Character.VantorelLayerMale";
      spec.templatePath = female ? r"vantorelrp\\avatar\\look_layer_wa.ent" : r"vantorelrp\\avatar\\look_layer_ma.ent";
      return;
    }
    spec.recordID = female ? t"Character.VantorelLookFemale" : t"Character.VantorelLookMale";
    spec.templatePath = female ? r"vantorelrp\\avatar\\look_wa.ent" : r"vantorelrp\\avatar\\look_ma.ent";
  }

  public static func IsLookTemplate(path: ResRef) -> Bool {
    return Equals(path, r"vantorelrp\\avatar\\look_ma.ent") || Equals(path, r"vantorelrp\\avatar\\look_wa.ent")
      || Equals(path, r"vantorelrp\\avatar\\look_layer_ma.ent") || Equals(path, r"vantorelrp\\avatar\\look_layer_wa.ent")
      || Equals(path, r"vantorelrp\\avatar\\look_itp_ma.ent") || Equals(path, r"vantorelrp\\avatar\\look_itp_wa.ent");
  }

  public static func Tick(net: ref<NetworkGameSystem>, sync: ref<VantorelRemoteSync>, profile: ref<VantorelRemoteProfile>, copy: ref<ScriptedPuppet>) {
    let body = VantorelAvatarLook.LookBody(net, profile);
    if Equals(body, "") {
      return;
    }
    // With the plug-in's crowd look every copy is a crowd citizen: replacing it would bring the same.
    let ownBody = net.LookCrowd() || (VantorelAvatarLook.IsLookTemplate(copy.GetTemplatePath()) && Equals(profile.lookSpawnBody, body));
    if !ownBody && VantorelAvatarLook.Replace(net, sync, profile, copy) {
      return;
    }
    let id = copy.GetEntityID();
    if !Equals(profile.lookCopy, id) {
      profile.StartLook(id);
    }
    if !Equals(profile.lookAppliedTo, id) {
      VantorelAvatarLook.TryApply(net, profile, copy, body);
      return;
    }
    if !profile.lookShown {
      VantorelAvatarLook.ShowWhenReady(net, profile, copy);
    }
  }

  // Once per copy, never for a seated one, at most 8 times per body; true while it is replaced.
  private static func Replace(net: ref<NetworkGameSystem>, sync: ref<VantorelRemoteSync>, profile: ref<VantorelRemoteProfile>, copy: ref<ScriptedPuppet>) -> Bool {
    let id = copy.GetEntityID();
    if Equals(profile.replacedCopy, id) {
      return true;
    }
    if sync.IsSeated(profile.netId) || profile.lookRespawns >= VantorelAvatarLook.MostRespawns() {
      return false;
    }
    profile.replacedCopy = id;
    profile.lookRespawns += 1;
    VantorelAvatarBody.Log(net, "respawn " + profile.netId + " with its own body");
    net.RespawnRemote(profile.netId);
    return true;
  }

  // Hidden from the first try; a look that never confirms counts as applied after 8 tries. The
  // clothes are put on again after the body.
  private static func TryApply(net: ref<NetworkGameSystem>, profile: ref<VantorelRemoteProfile>, copy: ref<ScriptedPuppet>, body: String) {
    if profile.lookTries == 0 {
      VantorelAvatarLook.SetShown(copy, false);
    }
    let result = net.ApplyLook(copy, body);
    profile.lookTries += 1;
    if result <= 0 && profile.lookTries < VantorelAvatarLook.MostTries() {
      return;
    }
    profile.lookAppliedTo = copy.GetEntityID();
    profile.dirty = true;
    VantorelAvatarBody.Log(net, "look for " + profile.netId + ": result " + IntToString(result) + " after " + IntToString(profile.lookTries) + " tries");
  }

  // Built and 2 ticks with every worn item's visual attached, or built and 12 ticks, or 40 ticks.
  private static func ShowWhenReady(net: ref<NetworkGameSystem>, profile: ref<VantorelRemoteProfile>, copy: ref<ScriptedPuppet>) {
    profile.lookTicks += 1;
    let ticks = profile.lookTicks;
    let built = net.LookBuilt(copy);
    let ready = built && (ticks >= 12 || (ticks >= 2 && VantorelAvatarLook.WornVisible(net, profile, copy)));
    if !ready && ticks < 40 {
      return;
    }
    profile.lookShown = true;
    VantorelAvatarLook.SetShown(copy, true);
    VantorelAvatarBody.Log(net, "look for " + profile.netId + ": shown after " + IntToString(ticks) + " ticks, built " + (built ? "true" : "false"));
  }

  private static func WornVisible(net: ref<NetworkGameSystem>, profile: ref<VantorelRemoteProfile>, copy: ref<ScriptedPuppet>) -> Bool {
    let transactions = GameInstance.GetTransactionSystem(net.GetGameInstance());
    let weapon = t"AttachmentSlots.WeaponRight";
    for slot in profile.slots {
      if !Equals(slot, weapon) && !IsDefined(transactions.GetItemInSlot(copy, slot)) {
        return false;
      }
    }
    return true;
  }

  // Hidden or shown through the visibility event.
  public static func SetShown(copy: ref<ScriptedPuppet>, visible: Bool) {
    let event = new EntityVisibilityEvent();
    event.visible = visible;
    copy.QueueEvent(event);
  }
}

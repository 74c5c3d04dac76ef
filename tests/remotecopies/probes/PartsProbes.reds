module Vantorel.Tests.Parts

import Vantorel.Network.Managers.*

// Bodies' entries as the tests build them, by body text, in place of the body parser.
public class VantorelTestBodies extends ScriptableSystem {
  public let bodies: array<String>;
  public let entries: array<ref<VantorelAvatarPart>>;
}

public func TestBodies() -> ref<VantorelTestBodies> {
  return GameInstance.GetScriptableSystemsContainer(GetGameInstance()).Get(n"Vantorel.Tests.Parts.VantorelTestBodies") as VantorelTestBodies;
}

public func TestPart(body: String, kind: String, name: String, hash: Uint64, hash2: Uint64, app: String, bind: String, slot: String, chunks: Uint64) {
  let part = new VantorelAvatarPart();
  part.kind = kind;
  part.name = name;
  part.hash = hash;
  part.hash2 = hash2;
  part.app = app;
  part.bind = bind;
  part.slot = slot;
  part.chunks = chunks;
  let bodies = TestBodies();
  ArrayPush(bodies.bodies, body);
  ArrayPush(bodies.entries, part);
}

// Fresh entries per call, as the parser gives them, for the bodies a test built by hand.
@wrapMethod(VantorelAvatarParts)
public func Parsed(body: String) -> array<ref<VantorelAvatarPart>> {
  let parts: array<ref<VantorelAvatarPart>>;
  let bodies = TestBodies();
  if !ArrayContains(bodies.bodies, body) {
    return wrappedMethod(body);
  }
  let i = 0;
  while i < ArraySize(bodies.bodies) {
    if Equals(bodies.bodies[i], body) {
      let given = bodies.entries[i];
      let part = new VantorelAvatarPart();
      part.kind = given.kind;
      part.name = given.name;
      part.hash = given.hash;
      part.hash2 = given.hash2;
      part.app = given.app;
      part.bind = given.bind;
      part.slot = given.slot;
      part.chunks = given.chunks;
      ArrayPush(parts, part);
    }
    i += 1;
  }
  return parts;
}

public func TestPlanOf(body: String) -> String {
  let bodies = VantorelAvatarParts.Get(GetGameInstance());
  let parts = bodies.PartsFor("test", body);
  bodies.ResolveMorphs(parts);
  return VantorelAvatarParts.PlanString(parts);
}

public func TestApplyRuntime(entity: ref<Entity>, body: String, variant: Int32) {
  let parts = VantorelAvatarParts.Get(GetGameInstance()).PartsFor("test", body);
  VantorelAvatarRuntime.ApplyRuntime(entity, parts, variant);
}

public func TestHideAttached(entity: ref<Entity>) {
  VantorelAvatarRuntime.HideAttached(entity);
}

public func TestDressLike(source: ref<GameObject>, copy: ref<ScriptedPuppet>) {
  VantorelAvatarRuntime.DressLike(GetGameInstance(), source, copy);
}

public func TestBenchSpec(body: String) -> ref<DynamicEntitySpec> {
  return VantorelAvatarParts.Get(GetGameInstance()).AvatarSpec(GameInstance.GetNetworkGameSystem(), "bench", "m", body);
}

public func TestSlotsLoaded() -> Bool {
  return VantorelAvatarParts.Get(GetGameInstance()).SlotsLoaded();
}

module Vantorel.Tests

import Vantorel.Network.Managers.*
import Vantorel.Camera.VantorelThirdPersonSystem
import Vantorel.Characters.*
import Vantorel.Inventory.VantorelServerInventory
import Vantorel.Jobs.VantorelJobsSystem
import Vantorel.World.VantorelFallGuard

// Test probes around the bundle's seams: each notes what reaches it, then does what it did.
// Answers the test programs: whether the remote sync has an entity description, whether a copy swings.
public static native func TestHasSpec() -> Bool;
public static native func TestSwinging() -> Bool;

@wrapMethod(VantorelRemoteActs)
public func WatchLocal() {
  Note("acts watch");
  wrappedMethod();
}

@wrapMethod(VantorelRemoteActs)
public func IsSwinging(puppet: ref<ScriptedPuppet>) -> Bool {
  return TestSwinging();
}

@wrapMethod(VantorelTestBench)
public func OnFrame(dt: Float) {
  Note("bench frame " + FloatToStringPrec(dt, 2));
  wrappedMethod(dt);
}

@wrapMethod(VantorelTestBench)
public func OnCommand(text: String) {
  Note("bench command " + text);
  wrappedMethod(text);
}

@wrapMethod(VantorelFallGuard)
public func OnFrame(dt: Float) {
  Note("fall frame " + FloatToStringPrec(dt, 2));
  wrappedMethod(dt);
}

@wrapMethod(VantorelThirdPersonSystem)
public func SetFrameDelta(dt: Float) {
  Note("camera delta " + FloatToStringPrec(dt, 2));
  wrappedMethod(dt);
}

@wrapMethod(VantorelThirdPersonSystem)
public func OnFrame() {
  Note("camera frame");
  wrappedMethod();
}

@wrapMethod(VantorelCopyWeapons)
public func OnFrame() {
  Note("weapons frame");
  wrappedMethod();
}

@wrapMethod(VantorelWornReport)
public func OnFrame(dt: Float) {
  Note("worn frame " + FloatToStringPrec(dt, 2));
  wrappedMethod(dt);
}

@wrapMethod(VantorelRemoteAim)
public func OnFrame(dt: Float) {
  Note("aim frame " + FloatToStringPrec(dt, 2));
  wrappedMethod(dt);
}

@wrapMethod(VantorelRemoteSync)
public func OnSyncTick(net: ref<NetworkGameSystem>) {
  Note("sync tick");
  wrappedMethod(net);
}

@wrapMethod(VantorelRemoteSync)
public func OnSyncPacket(net: ref<NetworkGameSystem>, line: String) {
  Note("sync line " + line);
  wrappedMethod(net, line);
}

@wrapMethod(VantorelRemoteSync)
public func LookSpec(netId: String) -> ref<DynamicEntitySpec> {
  Note("look description " + netId);
  return TestHasSpec() ? VantorelTestSpec(n"look") : wrappedMethod(netId);
}

@wrapMethod(VantorelRemoteSync)
public func AvatarSpec(netId: String) -> ref<DynamicEntitySpec> {
  Note("avatar description " + netId);
  return TestHasSpec() ? VantorelTestSpec(n"avatar") : wrappedMethod(netId);
}

@wrapMethod(VantorelEntityGone)
public func Check(net: ref<NetworkGameSystem>) {
  Note("gone check");
  wrappedMethod(net);
}

@wrapMethod(VantorelCharacterSystem)
public func OnPacket(line: String) {
  Note("characters " + line);
  wrappedMethod(line);
}

@wrapMethod(VantorelServerInventory)
public func OnPacket(line: String) {
  Note("inventory " + line);
  wrappedMethod(line);
}

@wrapMethod(VantorelServerInventory)
public func OnWeb(event: String, payload: String) {
  Note("inventory web " + event + " " + payload);
  wrappedMethod(event, payload);
}

@wrapMethod(VantorelJobsSystem)
public func OnServerAlive() {
  Note("jobs alive");
  wrappedMethod();
}

@wrapMethod(VantorelCopyGuard)
public func ReleaseForDeath(puppet: ref<ScriptedPuppet>) {
  Note("guard release");
  wrappedMethod(puppet);
}

@wrapMethod(DynamicEntitySystem)
public final func CreateEntity(description: ref<DynamicEntitySpec>) -> EntityID {
  Note("spawn appearance=" + NameToString(description.appearanceName) + " entity=" + ToString(Equals(description.recordID, t"Character.Panam")) + " crowd=" + ToString(Equals(description.recordID, t"Character.CitizenRichMaleCasual")) + " always=" + ToString(description.alwaysSpawned) + " state=" + ToString(description.persistState) + " spawn=" + ToString(description.persistSpawn) + " tags=" + ToString(ArraySize(description.tags) == 1 && Equals(description.tags[0], n"RED4ext")) + " x=" + FloatToStringPrec(description.position.X, 1) + " r=" + FloatToStringPrec(description.orientation.r, 1));
  return wrappedMethod(description);
}

@wrapMethod(AnimationControllerComponent)
public final func ApplyFeature(inputName: CName, value: ref<AnimFeature>) {
  let hit = value as AnimFeature_HitReactionsData;
  if IsDefined(hit) {
    Note("hit type " + IntToString(hit.hitType) + " intensity " + IntToString(hit.hitIntensity) + " part " + IntToString(hit.hitBodyPart));
  }
  wrappedMethod(inputName, value);
}

public func VantorelTestSpec(appearance: CName) -> ref<DynamicEntitySpec> {
  let description = new DynamicEntitySpec();
  description.appearanceName = appearance;
  return description;
}

public func ToString(value: Bool) -> String {
  return value ? "true" : "false";
}

// A timer that notes when it runs.
public class TestCallback extends DelayCallback {
  public func Call() {
    Note("timer ran");
  }
}

public func TestLater(delay: Float) {
  NetworkGameSystem.Later(GetGameInstance(), new TestCallback(), delay);
}

// The fields of a move command, or "none".
public func TestMoveText(command: ref<AICommand>) -> String {
  let move = command as AIMoveToCommand;
  if !IsDefined(move) {
    return "none";
  }
  return "type " + IntToString(Cast<Int32>(EnumInt(move.movementType))) + " stop=" + ToString(move.useStop) + " start=" + ToString(move.useStart) + " nav=" + ToString(!move.ignoreNavigation) + " near=" + FloatToStringPrec(move.desiredDistanceFromTarget, 1) + " x=" + FloatToStringPrec(move.target.X, 1);
}

// A small screen from the style kit: a title, a backdrop, a cell placed on the canvas, a button
// and a text input; the controllers' own values are noted as their getters give them.
public func TestInkTree() -> ref<inkCanvas> {
  let root = new inkCanvas();
  CCStyle.Text(root, "Досье", 48, CCStyle.Red(), n"Semi-Bold");
  CCStyle.Rect(root, CCStyle.Ink(), 0.5);
  let cell = CCStyle.Cell(root, n"cell_bg", CCStyle.Cyan(), 0.25);
  CCStyle.Place(cell, 120.0, 340.0, 1320.0, 240.0);
  let button = CCStyle.Button(root, n"play", "Играть", 400.0);
  let input = CCStyle.Input(root, n"name", "Имя", 24, 600.0);
  Note("button " + NameToString(button.GetName()) + " " + button.GetText() + " " + FloatToStringPrec(button.GetWidth(), 0));
  Note("input " + NameToString(input.GetName()) + " " + input.GetDefaultText() + " " + IntToString(input.GetMaxLength()) + " " + FloatToStringPrec(input.GetWidth(), 0));
  return root;
}

// Whether the local player sits in a vehicle, as the scripts see it.
public func TestSeatText() -> String {
  let game = GetGameInstance();
  let player = GetPlayer(game);
  if !IsDefined(player) {
    return "no player";
  }
  let vehicle = GetMountedVehicle(player);
  if !IsDefined(vehicle) {
    return "on foot";
  }
  return "seated";
}

// The machine's next random draw, as the scripts draw one.
public func TestRandRange(low: Int32, high: Int32) -> Int32 {
  return RandRange(low, high);
}

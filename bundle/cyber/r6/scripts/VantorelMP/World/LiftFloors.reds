module Vantorel.World

import Vantorel.Characters.CCStyle
import Vantorel.Jobs.VantorelJobHint
import Vantorel.Network.Managers.NetworkGameSystem
import Vantorel.Rp.GlUi
import Vantorel.Rp.UiStyle
import Vantorel.Rp.VantorelRpSystem

// The server's teleport floors per building, for the floors that only quests reach: next to a lift
// car the hint "Другие этажи" shows, F opens the building's floors, and a pick fades the screen and
// puts the player onto the floor.
public class VantorelLiftFloors extends ScriptableSystem {
  private let ids: array<Int32>;
  private let buildings: array<String>;
  private let positions: array<Vector4>;
  private let yaws: array<Float>;
  private let names: array<String>;
  private let lifts: array<wref<LiftDevice>>;
  // The building the player is near; empty when none.
  private let building: String;
  private let hint: ref<VantorelJobHint>;
  private let menu: ref<VantorelLiftFloorsMenu>;
  private let fade: ref<inkRectangle>;
  private let busy: Bool;
  private let ticking: Bool;

  public static func Get(game: GameInstance) -> ref<VantorelLiftFloors> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.World.VantorelLiftFloors") as VantorelLiftFloors;
  }

  private func OnPlayerAttach(request: ref<PlayerAttachRequest>) {
    if !VantorelMP_IsActive() {
      return;
    }
    GameInstance.GetCallbackSystem(this.GetGameInstance()).RegisterCallback(n"Input/Key", this, n"OnKey");
    this.StartTicks();
  }

  // The whole "LIFTFLOORS" text: records "id|building|x|y|z|yaw|name" joined by "~". A record
  // with fewer fields or a field that should be a number and is not is skipped.
  public func SetFloors(packet: String) {
    ArrayClear(this.ids);
    ArrayClear(this.buildings);
    ArrayClear(this.positions);
    ArrayClear(this.yaws);
    ArrayClear(this.names);
    for record in StrSplit(StrMid(packet, 10, StrLen(packet) - 10), "~") {
      this.AddFloor(StrSplit(record, "|"));
    }
    VantorelWorldLog("[lift] lift floors " + IntToString(ArraySize(this.ids)));
    this.StartTicks();
  }

  public func AddLift(lift: ref<LiftDevice>) {
    if VantorelGameThread.IsOff() {
      VantorelGameThread.Defer(VantorelLiftCall.Create(this, lift, true));
      return;
    }
    this.RemoveLift(lift);
    ArrayPush(this.lifts, lift);
  }

  public func RemoveLift(lift: ref<LiftDevice>) {
    if VantorelGameThread.IsOff() {
      VantorelGameThread.Defer(VantorelLiftCall.Create(this, lift, false));
      return;
    }
    let i = ArraySize(this.lifts) - 1;
    while i >= 0 {
      let held = this.lifts[i];
      if !IsDefined(held) || held == lift {
        ArrayErase(this.lifts, i);
      }
      i -= 1;
    }
  }

  // Shows or hides the hint as the player comes near a building's lift or leaves it.
  public func CheckNear() {
    if this.busy || IsDefined(this.menu) {
      return;
    }
    let near = this.NearBuilding();
    if !Equals(near, this.building) {
      this.building = near;
      this.ShowHint(StrLen(near) > 0);
    }
  }

  // The check every 0.25 s while the player is in the world and the server gave floors.
  public func Tick() {
    this.CheckNear();
    this.ticking = ArraySize(this.ids) > 0;
    if this.ticking {
      this.ArmTick();
    }
  }

  // The floor list of the building the player is near.
  public func OpenMenu() {
    let game = this.GetGameInstance();
    let popups = CustomPopupManager.Get(game);
    if IsDefined(this.menu) || this.busy || StrLen(this.building) == 0 || !IsDefined(popups) || !popups.IsInitialized() {
      return;
    }
    let picks: array<Int32>;
    let labels: array<String>;
    let i = 0;
    while i < ArraySize(this.ids) {
      if Equals(this.buildings[i], this.building) {
        ArrayPush(picks, i);
        ArrayPush(labels, this.names[i]);
      }
      i += 1;
    }
    this.menu = VantorelLiftFloorsMenu.Create(this, picks, labels);
    GameInstance.GetUISystem(game).QueueEvent(ShowCustomPopupEvent.Create(this.menu));
  }

  public func OnMenuClosed(menu: ref<VantorelLiftFloorsMenu>) {
    if this.menu == menu {
      this.menu = null;
    }
  }

  // The fade in over 0.45 s, the teleport 0.5 s after the pick, the fade gone 0.6 s after that.
  public func Go(index: Int32) {
    if this.busy || index < 0 || index >= ArraySize(this.ids) {
      return;
    }
    this.busy = true;
    this.ShowFade();
    this.After(0.5, 1, index);
  }

  public func Land(index: Int32) {
    if index >= ArraySize(this.ids) {
      this.Arrived();
      return;
    }
    let game = this.GetGameInstance();
    let target = this.positions[index];
    let ground = VantorelStaticFloorBelow(game, target);
    if ground.hit {
      target = new Vector4(ground.position.X, ground.position.Y, ground.position.Z + 0.1, 1.0);
    }
    let facing: EulerAngles;
    facing.Yaw = this.yaws[index];
    VantorelTeleport.Go(game, target, facing);
    GameInstance.GetAudioSystem(game).Play(n"dev_doors_hidden_stop");
    VantorelWorldLog("[lift] lift floor #" + IntToString(this.ids[index]) + " " + this.names[index]);
    this.After(0.6, 2, index);
  }

  public func Arrived() {
    if IsDefined(this.fade) {
      let parent = this.fade.GetParentWidget();
      if IsDefined(parent) {
        parent.RemoveChild(this.fade);
      }
      this.fade = null;
    }
    this.busy = false;
  }

  // F released near a building opens its floors, unless the chat is open: the F was typed there.
  protected cb func OnKey(evt: ref<KeyInputEvent>) -> Bool {
    if !Equals(evt.GetAction(), EInputAction.IACT_Release) || !Equals(evt.GetKey(), EInputKey.IK_F) {
      return false;
    }
    let rp = VantorelRpSystem.Get(this.GetGameInstance());
    if IsDefined(rp) && rp.IsChatOpen() {
      return false;
    }
    this.OpenMenu();
    return false;
  }

  private func StartTicks() {
    if this.ticking || ArraySize(this.ids) == 0 || !VantorelMP_IsActive() || !IsDefined(GetPlayer(this.GetGameInstance())) {
      return;
    }
    this.ticking = true;
    this.ArmTick();
  }

  private func ArmTick() {
    let tick = new VantorelLiftNearTick();
    tick.floors = this;
    NetworkGameSystem.Later(this.GetGameInstance(), tick, 0.25);
  }

  private func AddFloor(fields: array<String>) {
    if ArraySize(fields) < 7 {
      return;
    }
    let i = 0;
    while i < 6 {
      if i != 1 && !VantorelNumbers.IsNumber(fields[i]) {
        return;
      }
      i += 1;
    }
    ArrayPush(this.ids, StringToInt(fields[0]));
    ArrayPush(this.buildings, fields[1]);
    ArrayPush(this.positions, new Vector4(StringToFloat(fields[2]), StringToFloat(fields[3]), StringToFloat(fields[4]), 1.0));
    ArrayPush(this.yaws, StringToFloat(fields[5]));
    ArrayPush(this.names, fields[6]);
  }

  // The first building whose centre lies within 150 m of a lift car within 8 m of the player.
  private func NearBuilding() -> String {
    let player = GetPlayer(this.GetGameInstance());
    if !IsDefined(player) {
      return "";
    }
    let here = player.GetWorldPosition();
    for name in this.buildings {
      let centre = this.Centre(name);
      for lift in this.lifts {
        if IsDefined(lift) && this.Flat(lift.GetWorldPosition(), here) <= 8.0 && this.Flat(lift.GetWorldPosition(), centre) <= 150.0 {
          return name;
        }
      }
    }
    return "";
  }

  // The mean x and y of the building's floors.
  private func Centre(name: String) -> Vector4 {
    let x = 0.0;
    let y = 0.0;
    let count = 0;
    let i = 0;
    while i < ArraySize(this.buildings) {
      if Equals(this.buildings[i], name) {
        x += this.positions[i].X;
        y += this.positions[i].Y;
        count += 1;
      }
      i += 1;
    }
    return new Vector4(x / Cast<Float>(count), y / Cast<Float>(count), 0.0, 1.0);
  }

  private func Flat(a: Vector4, b: Vector4) -> Float {
    let dx = a.X - b.X;
    let dy = a.Y - b.Y;
    return SqrtF(dx * dx + dy * dy);
  }

  private func ShowHint(on: Bool) {
    if !IsDefined(this.hint) {
      this.hint = VantorelJobHint.Create();
    }
    if on {
      this.hint.Show("Другие этажи", "Лифт");
    } else {
      this.hint.Hide();
    }
  }

  // A black rectangle over the whole screen on the HUD layer.
  private func ShowFade() {
    let layer = GameInstance.GetInkSystem().GetLayer(n"inkHUDLayer");
    if !IsDefined(layer) {
      return;
    }
    this.fade = CCStyle.Rect(layer.GetVirtualWindow(), UiStyle.Ink(), 0.0);
    this.fade.SetName(n"VantorelLiftFade");
    CCStyle.Place(this.fade, 0.0, 0.0, 3840.0, 2160.0);
    GlUi.Fade(this.fade, 0.0, 1.0, 0.45, 0.0);
  }

  private func After(delay: Float, step: Int32, index: Int32) {
    let later = new VantorelLiftStep();
    later.floors = this;
    later.step = step;
    later.index = index;
    GameInstance.GetDelaySystem(this.GetGameInstance()).DelayCallback(later, delay, false);
  }
}

public class VantorelLiftNearTick extends DelayCallback {
  public let floors: wref<VantorelLiftFloors>;

  public func Call() {
    let floors = this.floors;
    if IsDefined(floors) && VantorelMP_IsActive() {
      floors.Tick();
    }
  }
}

// The steps of going to a floor: 1 the teleport, 2 the fade taken away.
public class VantorelLiftStep extends DelayCallback {
  public let floors: wref<VantorelLiftFloors>;
  public let step: Int32;
  public let index: Int32;

  public func Call() {
    let floors = this.floors;
    if !IsDefined(floors) {
      return;
    }
    if this.step == 1 {
      floors.Land(this.index);
    } else {
      floors.Arrived();
    }
  }
}

// A lift car's attach or detach that came from a worker thread, on the game thread.
public class VantorelLiftCall extends DelayCallback {
  public let floors: wref<VantorelLiftFloors>;
  public let lift: ref<LiftDevice>;
  public let adds: Bool;

  public static func Create(floors: ref<VantorelLiftFloors>, lift: ref<LiftDevice>, adds: Bool) -> ref<VantorelLiftCall> {
    let call = new VantorelLiftCall();
    call.floors = floors;
    call.lift = lift;
    call.adds = adds;
    return call;
  }

  public func Call() {
    let floors = this.floors;
    if !IsDefined(floors) {
      return;
    }
    if this.adds {
      floors.AddLift(this.lift);
    } else {
      floors.RemoveLift(this.lift);
    }
  }
}

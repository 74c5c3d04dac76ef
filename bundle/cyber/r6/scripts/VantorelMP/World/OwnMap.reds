module Vantorel.World

import Vantorel.WebUI.*
import Vantorel.Rp.VantorelRpSystem

// The map key's own map, drawn by the `map` page instead of the game's world map (knob "own_map").
// The page answers "map:ready"; one that stays silent for 2 s gives way to the game's map. A
// route picked on the page becomes the game's GPS route when the map closes.
public class VantorelOwnMap extends ScriptableSystem {
  private let open: Bool;
  private let ready: Bool;
  private let openedAt: Float;
  private let route: ref<VantorelOwnMapRoute>;
  // The pin made for the last route to a point without a place.
  private let pointPin: NewMappinID;
  // Each opening and each close makes the timers of the last opening stale.
  private let serial: Int32;

  public static func Get(game: GameInstance) -> ref<VantorelOwnMap> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.World.VantorelOwnMap") as VantorelOwnMap;
  }

  private func OnAttach() {
    this.route = new VantorelOwnMapRoute();
  }

  public func IsOpen() -> Bool {
    return this.open;
  }

  // True when the map key was handled here, so the game's map stays shut.
  public func TryOpen() -> Bool {
    if this.open {
      return true;
    }
    if VantorelOwnMap.Knob("own_map", 0.0) <= 0.5 || !VantorelUI_IsReady() {
      return false;
    }
    if VantorelUI_IsFocused() {
      return true;
    }
    let game = this.GetGameInstance();
    let player = GetPlayer(game);
    if !IsDefined(player) || player.IsDead() {
      return false;
    }
    // A route saved on the page and since ended in the game is not offered again.
    if this.route.present && !this.route.changed && !VantorelPlacesSystem.Get(game).HasRoute() {
      this.route = new VantorelOwnMapRoute();
    }
    this.open = true;
    this.ready = false;
    this.openedAt = this.Now();
    this.serial += 1;
    VantorelUI_Emit("map:open", "{\"me\":" + VantorelOwnMap.Position(player) + ",\"route\":" + this.route.Json() + "}");
    VantorelUI_SetFocus(true);
    this.Command("/map_open");
    VantorelOwnMapStep.After(this, n"tick", 0.22);
    VantorelOwnMapStep.After(this, n"answer", 2.0);
    return true;
  }

  // A page event of the "map:" group.
  public func OnWeb(event: String, payload: String) {
    if Equals(event, "map:ready") {
      this.ready = true;
      return;
    }
    if !this.open {
      return;
    }
    if Equals(event, "map:close") {
      this.Close(false);
    } else if Equals(event, "map:unroute") {
      this.route = new VantorelOwnMapRoute();
      this.route.changed = true;
    } else if Equals(event, "map:route") {
      let picked = VantorelOwnMapRoute.Parse(StrReplaceAll(payload, "\"", ""));
      if IsDefined(picked) {
        this.route = picked;
      }
    }
  }

  public func Close(tellPage: Bool) {
    if !this.open {
      return;
    }
    this.open = false;
    this.serial += 1;
    if tellPage {
      VantorelUI_Emit("map:close", "{}");
    }
    VantorelUI_SetFocus(false);
    this.Command("/map_close");
    if this.route.changed {
      this.route.changed = false;
      this.ApplyRoute();
    }
  }

  public func Step(step: CName, serial: Int32) {
    if serial != this.serial || !this.open {
      return;
    }
    if Equals(step, n"answer") {
      this.CheckAnswer();
    } else {
      this.Tick();
    }
  }

  private func CheckAnswer() {
    if this.ready || this.Now() - this.openedAt < 1.9 {
      return;
    }
    VantorelWorldLog("[ownmap] page did not answer in 2 s, opening the native map");
    this.route.changed = false;
    this.Close(true);
    let start = new StartHubMenuEvent();
    start.SetStartMenu(n"world_map");
    GameInstance.GetUISystem(this.GetGameInstance()).QueueEvent(start);
  }

  // A page that answered and then lost the focus was closed some other way; the first second
  // after opening is the page's to take the focus.
  private func Tick() {
    let player = GetPlayer(this.GetGameInstance());
    let lost = this.ready && this.Now() - this.openedAt > 1.0 && !VantorelUI_IsFocused();
    if !IsDefined(player) || player.IsDead() || lost {
      this.Close(true);
      return;
    }
    VantorelUI_Emit("map:me", VantorelOwnMap.Position(player));
    VantorelOwnMapStep.After(this, n"tick", 0.22);
  }

  private func ApplyRoute() {
    let game = this.GetGameInstance();
    let places = VantorelPlacesSystem.Get(game);
    if !this.route.present {
      places.ResetRoute();
      return;
    }
    if this.route.placeId > 0 && IsDefined(places.Find(this.route.placeId)) {
      places.Route(this.route.placeId);
      return;
    }
    let mappins = GameInstance.GetMappinSystem(game);
    if this.pointPin.value != Cast<Uint64>(0) {
      places.DropPinRoute(this.pointPin);
      VantorelMap.Unpin(mappins, this.pointPin);
    }
    let player = GetPlayer(game);
    let z = this.route.zKnown ? this.route.z : (IsDefined(player) ? player.GetWorldPosition().Z : 0.0);
    let spot = new Vector4(this.route.x, this.route.y, z + 1.0, 1.0);
    let data: MappinData;
    data.mappinType = t"Mappins.DefaultStaticMappin";
    data.variant = gamedataMappinVariant.DefaultInteractionVariant;
    data.visibleThroughWalls = true;
    this.pointPin = VantorelMap.PinAlways(mappins, data, spot);
    VantorelMap.SetColor(this.pointPin, "255,106,61");
    places.RoutePin(this.pointPin, spot);
  }

  private func Command(line: String) {
    let rp = VantorelRpSystem.Get(this.GetGameInstance());
    if IsDefined(rp) {
      rp.SendCommand(line);
    }
  }

  private func Now() -> Float {
    return EngineTime.ToFloat(GameInstance.GetSimTime(this.GetGameInstance()));
  }

  public func Serial() -> Int32 {
    return this.serial;
  }

  // {"x","y","z"} with one decimal and the forward {"fx","fy"} with three.
  public static func Position(player: ref<PlayerPuppet>) -> String {
    let at = player.GetWorldPosition();
    let forward = Quaternion.GetForward(player.GetWorldOrientation());
    return "{\"x\":" + FloatToStringPrec(at.X, 1) + ",\"y\":" + FloatToStringPrec(at.Y, 1) + ",\"z\":" + FloatToStringPrec(at.Z, 1)
      + ",\"fx\":" + FloatToStringPrec(forward.X, 3) + ",\"fy\":" + FloatToStringPrec(forward.Y, 3) + "}";
  }

  private static func Knob(key: String, fallback: Float) -> Float {
    let net = GameInstance.GetNetworkGameSystem();
    return IsDefined(net) ? net.ConfigNumber(key, fallback) : fallback;
  }
}

public class VantorelOwnMapStep extends DelayCallback {
  private let map: wref<VantorelOwnMap>;
  private let step: CName;
  private let serial: Int32;

  public static func After(map: ref<VantorelOwnMap>, step: CName, seconds: Float) {
    let timer = new VantorelOwnMapStep();
    timer.map = map;
    timer.step = step;
    timer.serial = map.Serial();
    GameInstance.GetDelaySystem(map.GetGameInstance()).DelayCallback(timer, seconds, false);
  }

  public func Call() {
    if IsDefined(this.map) {
      this.map.Step(this.step, this.serial);
    }
  }
}

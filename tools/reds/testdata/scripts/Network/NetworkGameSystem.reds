module Vantorel.Network.Managers

import Vantorel.Inventory.*

// The plug-in's game system: its natives, and the script methods the plug-in calls by name.
public native class NetworkGameSystem extends IGameSystem {
  public native let FullyConnected: Bool;
  public native let playerActionTracker: ref<PlayerActionTracker>;

  public native func SendCharacterPacket(payload: String) -> Bool;
  public native func Log(text: String);
  public native func ResolveRemoteEntity(networkedId: String) -> EntityID;
  public native func RunLater(callback: ref<IScriptable>, delay: Float);
  public native func ConfigNumber(key: String, fallback: Float) -> Float;

  public func OnSyncTick() {
    let sync = VantorelRemoteSync.Get(this.GetGameInstance());
    if IsDefined(sync) {
      sync.Tick();
    }
  }

  public func OnCharacterPacket(payload: String) {
    if StrBeginsWith(payload, "TEST|") {
      this.Log(s"bench line \(StrLen(payload))");
      return;
    }
    if StrBeginsWith(payload, "INV|") {
      VantorelInventorySystem.Get(this.GetGameInstance()).OnPacket(payload);
      return;
    }
    let fields = StrSplit(payload, "|");
    if ArraySize(fields) > 0 && fields[0] == "KICK" {
      this.Log("kicked");
    }
  }

  public static func Later(game: GameInstance, callback: ref<DelayCallback>, delay: Float) {
    let system = GameInstance.GetNetworkGameSystem();
    if IsDefined(system) && VantorelMP_IsActive() {
      system.RunLater(callback, delay);
      return;
    }
    GameInstance.GetDelaySystem(game).DelayCallback(callback, delay, false);
  }
}

@addMethod(GameInstance)
public static native func GetNetworkGameSystem() -> ref<NetworkGameSystem>;

module Vantorel.World

import Vantorel.Network.Managers.NetworkGameSystem

// The game attaches and detaches entities on its worker threads too; the scripts' state is the
// game thread's, so such calls hand themselves over to it.
public abstract class VantorelGameThread {
  public static func IsOff() -> Bool {
    let net = GameInstance.GetNetworkGameSystem();
    return IsDefined(net) && !net.OnGameThread();
  }

  // The plug-in runs the call on the game thread at its next tick.
  public static func Defer(call: ref<DelayCallback>) {
    GameInstance.GetNetworkGameSystem().RunLater(call, 0.0);
  }
}

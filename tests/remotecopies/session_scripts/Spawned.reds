module Vantorel.Tests

import Vantorel.Network.Managers.NetworkGameSystem

// Which copy stands for which remote player: the stand-in game's entities carry no network id.
@wrapMethod(NetworkGameSystem)
public func OnRemoteSpawned(netId: String, id: EntityID) {
  LogChannel(n"copies", netId + " spawned as " + EntityID.ToDebugString(id));
  wrappedMethod(netId, id);
}

module Vantorel.Network.Managers

// A remote player seated in a vehicle, as the server last said.
public class VantorelRemoteMount {
  public let puppetNetId: String;
  public let vehicleNetId: String;
  public let seat: String;
  public let puppetId: EntityID;
  public let vehicleId: EntityID;
  public let mounted: Bool;
  public let unmount: Bool;
  public let animate: Bool;
  public let mountedAt: Float;
  public let retries: Int32;
  public let fresh: Bool;
  public let freshTicks: Int32;
  public let staleId: EntityID;
  public let awaySince: Float;
  public let wreck: Bool;
  public let direct: Bool;
}

// A copy let out of its seat workspot, replaced after `ticks` more sync ticks.
public class VantorelRemoteRelease {
  public let netId: String;
  public let ticks: Int32;
}

module Vantorel.Vehicles

// One of the player's cars as the server lists it.
public class VantorelOwnedCar {
  public let uid: Int32;
  // The vehicle record's name as the server writes it ("Vehicle.v_…").
  public let record: String;
  public let plate: String;
  // "out" in the city, "impound" at the impound, anything else in a garage.
  public let state: String;
  // False: the player holds a key to another player's car.
  public let own: Bool;
  public let fine: Int64;
  // "r,g,b" or empty.
  public let color: String;
  public let locked: Bool;
}

// One model of the dealer's catalog.
public class VantorelDealerCar {
  public let record: String;
  public let name: String;
  public let price: Int64;
  // "economy", "sport", "luxury" or "moto".
  public let category: String;
}

module Vantorel.World

// The door sync's part of the test bench: what it holds of the doors around the player, one log
// line a door within 30 m, so that a live test can compare the clients.
@addMethod(VantorelDoorSync)
public func Bench(fields: array<String>) {
  this.Log("bench: " + IntToString(ArraySize(this.doors)) + " doors, " + IntToString(ArraySize(this.nets)) + " states");
  let i = 0;
  while i < ArraySize(this.doors) {
    let door = this.doors[i];
    let net = this.states[i];
    if IsDefined(door) && this.Near(door, 30.0) {
      this.Log("bench: " + net.key + (net.known ? " " + this.StateText(net.open) : " unknown") + (net.pending ? " pending" : ""));
    }
    i += 1;
  }
}

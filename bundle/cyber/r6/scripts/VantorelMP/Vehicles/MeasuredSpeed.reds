module Vantorel.Vehicles

// A car's speed from the distance it covered between two looks, smoothed: for a car that the
// network moves while its own speed reads nothing.
public class VantorelMeasuredSpeed {
  private let known: Bool;
  private let position: Vector4;
  private let at: Float;
  private let speed: Float;

  public func Reset() {
    this.known = false;
    this.speed = 0.0;
  }

  // The smoothed speed in m/s after a look at the car's position now.
  public func Measure(position: Vector4, now: Float) -> Float {
    if !this.known {
      this.known = true;
      this.position = position;
      this.at = now;
      return this.speed;
    }
    let elapsed = now - this.at;
    // Looks too close together measure noise.
    if elapsed <= 0.03 {
      return this.speed;
    }
    let measured = VantorelDistance(position, this.position) / elapsed;
    this.position = position;
    this.at = now;
    // A jump (teleport, respawn) is no speed.
    if measured < 130.0 {
      this.speed = 0.6 * this.speed + 0.4 * measured;
    }
    return this.speed;
  }
}

module Vantorel.Camera

import Vantorel.Network.Managers.*

// The knobs of the double's drive, read once per double.
public class VantorelDriveKnobs {
  public let strafeUnarmed: Bool;
  public let backUnarmed: Bool;
  public let sideSteps: Bool;
  public let stepSpeed: Float;
  public let intent: Bool;
  public let runStartFast: Bool;
  public let turnStep: Float;

  public static func Read(net: ref<NetworkGameSystem>) -> ref<VantorelDriveKnobs> {
    let knobs = new VantorelDriveKnobs();
    knobs.strafeUnarmed = net.ConfigNumber("copydrive_strafe", 0.0) > 0.5;
    knobs.backUnarmed = net.ConfigNumber("copydrive_back_unarmed", 1.0) > 0.5;
    knobs.sideSteps = net.ConfigNumber("tpp_strafe", 1.0) > 0.5;
    knobs.stepSpeed = net.ConfigNumber("copydrive_strafe_speed", 1.5) * net.ConfigNumber("copydrive_rate_max", 1.3);
    knobs.intent = net.ConfigNumber("gait_intent", 0.0) > 0.5;
    knobs.runStartFast = net.ConfigNumber("run_start_fast", 0.0) > 0.5;
    knobs.turnStep = net.ConfigNumber("copydrive_turn_step", 40.0);
    return knobs;
  }
}

// How the double follows the player: the player's movement averaged over about 0.15 s, a moving
// flag with hysteresis, the direction of the step against the look, the gait, and what the
// plug-in's drive gets from them. Directions: 0 forward, 1 backwards, 2 left, 3 right; gaits and
// styles: 2 walk, 3 run, 4 sprint; actions: 0 standing, 3 forward, 6 backwards, 8 left, 9 right.
// Yaws in the game's degrees, growing to the left.
public class VantorelDoubleDrive {
  public let knobs: ref<VantorelDriveKnobs>;
  // Averaged horizontal velocity and its speed; the speed of the last frame alone.
  public let velocity: Vector4;
  public let speed: Float;
  public let frameSpeed: Float;
  public let course: Float;
  public let moving: Bool;
  public let direction: Int32;
  public let gait: Int32;
  public let yaw: Float;
  public let strafe: Bool;
  private let last: Vector4;
  private let hasLast: Bool;
  private let startHeld: Float;
  private let stopHeld: Float;
  private let nextDirection: Int32;
  private let directionHeld: Float;
  private let nextGait: Int32;
  private let gaitHeld: Float;
  private let strafeLeft: Float;
  private let yawSet: Bool;

  public static func Create(net: ref<NetworkGameSystem>) -> ref<VantorelDoubleDrive> {
    let drive = new VantorelDoubleDrive();
    drive.knobs = VantorelDriveKnobs.Read(net);
    drive.gait = 2;
    drive.nextGait = 2;
    return drive;
  }

  // The player's feet this frame, `dt` real seconds after the last: velocity, speed, moving.
  public func Observe(at: Vector4, dt: Float) {
    if !this.hasLast || dt <= 0.0 {
      this.last = at;
      this.hasLast = true;
      return;
    }
    let vx = (at.X - this.last.X) / dt;
    let vy = (at.Y - this.last.Y) / dt;
    this.last = at;
    let share = MinF(1.0, dt / 0.15);
    this.velocity = new Vector4(this.velocity.X + (vx - this.velocity.X) * share, this.velocity.Y + (vy - this.velocity.Y) * share, 0.0, 0.0);
    this.speed = SqrtF(this.velocity.X * this.velocity.X + this.velocity.Y * this.velocity.Y);
    this.frameSpeed = SqrtF(vx * vx + vy * vy);
    if this.speed > 0.01 {
      this.course = Rad2Deg(AtanF(-this.velocity.X, this.velocity.Y));
    }
    this.UpdateMoving(this.speed, this.frameSpeed, dt);
  }

  // Starts above 0.5 m/s held 0.05 s; stops when the average or the frame's speed stays below
  // 0.2 m/s for 0.12 s.
  public func UpdateMoving(averaged: Float, frame: Float, dt: Float) -> Bool {
    if !this.moving {
      this.startHeld = averaged > 0.5 ? this.startHeld + dt : 0.0;
      if VantorelDoubleDrive.Reached(this.startHeld, 0.05) {
        this.moving = true;
        this.stopHeld = 0.0;
      }
      return this.moving;
    }
    this.stopHeld = MinF(averaged, frame) < 0.2 ? this.stopHeld + dt : 0.0;
    if VantorelDoubleDrive.Reached(this.stopHeld, 0.12) {
      this.moving = false;
      this.startHeld = 0.0;
    }
    return this.moving;
  }

  // `relative`: the course against the look, -180..180, positive to the left.
  public func UpdateDirection(relative: Float, speed: Float, armed: Bool, crouch: Bool, dt: Float) -> Int32 {
    let wanted = this.WantedDirection(relative, speed, armed, crouch);
    if wanted == this.direction {
      this.directionHeld = 0.0;
      return this.direction;
    }
    this.directionHeld = wanted == this.nextDirection ? this.directionHeld + dt : dt;
    this.nextDirection = wanted;
    if VantorelDoubleDrive.Reached(this.directionHeld, 0.1) {
      this.direction = wanted;
      this.directionHeld = 0.0;
    }
    return this.direction;
  }

  private func WantedDirection(relative: Float, speed: Float, armed: Bool, crouch: Bool) -> Int32 {
    let angle = AbsF(relative);
    let backwards = this.direction == 1;
    if !armed && !(this.knobs.strafeUnarmed && !crouch) {
      // Empty hands walk backwards, or face the course.
      return this.knobs.backUnarmed && angle > (backwards ? 100.0 : 125.0) ? 1 : 0;
    }
    let stepping = this.direction == 2 || this.direction == 3;
    let slowEnough = speed < this.knobs.stepSpeed * (stepping ? 1.2 : 1.0);
    let sideways = stepping ? angle >= 55.0 && angle <= 125.0 : angle >= 67.5 && angle <= 112.5;
    if this.knobs.sideSteps && slowEnough && sideways {
      return relative > 0.0 ? 2 : 3;
    }
    return angle > (backwards ? 105.0 : 120.0) ? 1 : 0;
  }

  // `sprint`: the player's sprint flag; `air`: the player is in the air.
  public func UpdateGait(speed: Float, sprint: Bool, air: Bool, dt: Float) -> Int32 {
    let wanted = this.WantedGait(speed, sprint, air);
    if wanted == this.gait {
      this.gaitHeld = 0.0;
      return this.gait;
    }
    this.gaitHeld = wanted == this.nextGait ? this.gaitHeld + dt : dt;
    this.nextGait = wanted;
    let rushed = wanted > this.gait && (this.knobs.intent || this.knobs.runStartFast);
    if VantorelDoubleDrive.Reached(this.gaitHeld, rushed ? 0.05 : 0.25) {
      this.gait = wanted;
      this.gaitHeld = 0.0;
    }
    return this.gait;
  }

  private func WantedGait(speed: Float, sprint: Bool, air: Bool) -> Int32 {
    if air {
      if this.knobs.runStartFast && speed > 5.3 {
        return 4;
      }
      return this.knobs.runStartFast && speed > 3.3 ? Max(this.gait, 3) : this.gait;
    }
    if sprint && (speed > 4.0 || this.knobs.intent || this.knobs.runStartFast) {
      return 4;
    }
    if this.gait >= 3 {
      return speed < 2.5 ? 2 : 3;
    }
    return speed > 3.3 ? 3 : 2;
  }

  // The frame's decision after Observe: direction, gait, yaw and the strafe wrapper. `look` is
  // the player's yaw.
  public func Decide(look: Float, armed: Bool, crouch: Bool, sprint: Bool, air: Bool, dt: Float) {
    if !this.yawSet {
      this.yaw = look;
      this.yawSet = true;
    }
    if !this.moving {
      this.direction = 0;
      this.directionHeld = 0.0;
      // Empty hands turn in steps: the head turns first.
      if armed || AbsF(VantorelDoubleDrive.Wrap(look - this.yaw)) > this.knobs.turnStep {
        this.yaw = look;
      }
    } else {
      this.UpdateDirection(VantorelDoubleDrive.Wrap(this.course - look), this.speed, armed, crouch, dt);
      this.UpdateGait(this.speed, sprint, air, dt);
      let turns: array<Float> = [0.0, 180.0, -90.0, 90.0];
      this.yaw = VantorelDoubleDrive.Wrap(this.course + turns[this.direction]);
    }
    let stepping = this.moving && this.direction >= 2;
    this.strafeLeft = !armed && stepping ? 1.0 : this.strafeLeft - dt;
    this.strafe = this.strafeLeft > 0.0;
  }

  public func Action() -> Int32 {
    if !this.moving {
      return 0;
    }
    let actions: array<Int32> = [3, 6, 8, 9];
    return actions[this.direction];
  }

  public func Style() -> Int32 {
    if !this.moving {
      return 0;
    }
    return this.direction >= 2 ? 2 : this.gait;
  }

  public static func Wrap(degrees: Float) -> Float {
    let wrapped = degrees;
    while wrapped > 180.0 {
      wrapped -= 360.0;
    }
    while wrapped < -180.0 {
      wrapped += 360.0;
    }
    return wrapped;
  }

  // Frame times add up to a little less or more than the time they make.
  public static func Reached(seconds: Float, mark: Float) -> Bool {
    return seconds >= mark - 0.001;
  }
}

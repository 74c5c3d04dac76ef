module Vantorel.Jobs

import Vantorel.World.VantorelPlace
import Vantorel.World.VantorelPlacesSystem

// The civil jobs' tick; it arms the next one itself.
public class VantorelCivilTick extends DelayCallback {
  public let system: wref<VantorelCivilSystem>;

  public func Call() {
    if IsDefined(this.system) {
      this.system.Tick();
    }
  }
}

// What F does where the player stands: the command ("open" for the job page) and the hint.
public class VantorelCivilAction {
  public let command: String;
  public let title: String;
  public let caption: String;

  public static func Make(command: String, title: String, caption: String) -> ref<VantorelCivilAction> {
    let action = new VantorelCivilAction();
    action.command = command;
    action.title = title;
    action.caption = caption;
    return action;
  }

  public static func Same(a: ref<VantorelCivilAction>, b: ref<VantorelCivilAction>) -> Bool {
    if !IsDefined(a) || !IsDefined(b) {
      return !IsDefined(a) && !IsDefined(b);
    }
    return Equals(a.command, b.command) && Equals(a.title, b.title) && Equals(a.caption, b.caption);
  }
}

public abstract class VantorelCivilActions {
  // A job centre this close keeps the tick quick.
  public static func CentreNear() -> Float {
    return 30.0;
  }

  // In order: a repair offer, a job centre within 4 m, the courier's and the street cleaner's
  // stage spots; null for none.
  public static func Pick(system: ref<VantorelCivilSystem>, at: Vector4) -> ref<VantorelCivilAction> {
    if system.OfferActive() {
      return VantorelCivilAction.Make("/civ yes", "Оплатить ремонт €$ " + IntToString(system.offerPrice), "Механик " + system.offerName);
    }
    let centre = VantorelCivilActions.JobCentre(system.GetGameInstance(), at, 4.0);
    if IsDefined(centre) {
      return VantorelCivilAction.Make("open", "Центр занятости", centre.name);
    }
    let toTarget = system.hasTarget ? Vector4.Distance(at, system.target) : -1.0;
    if Equals(system.job, "courier") && toTarget >= 0.0 && toTarget <= 7.0 {
      if system.stage == 1 {
        return VantorelCivilAction.Make("/civ pickup", "Забрать заказ", system.label);
      }
      if system.stage == 2 {
        return VantorelCivilAction.Make("/civ deliver", "Отдать заказ клиенту", system.label);
      }
    }
    if Equals(system.job, "trash") {
      if system.stage == 1 && VantorelCivilActions.BagNear(system.bags, at) {
        return VantorelCivilAction.Make("/civ bag", "Поднять мешок мусора", system.label);
      }
      if system.stage == 2 && toTarget >= 0.0 && toTarget <= 10.0 {
        return VantorelCivilAction.Make("/civ dump", "Сдать мусор", "Точка сбора");
      }
    }
    return null;
  }

  // The nearest place of category "jobs" within the radius; null for none.
  public static func JobCentre(game: GameInstance, at: Vector4, radius: Float) -> ref<VantorelPlace> {
    let places = VantorelPlacesSystem.Get(game);
    if !IsDefined(places) {
      return null;
    }
    let best: ref<VantorelPlace>;
    let bestDistance = radius;
    for place in places.GetPlaces() {
      let distance = Vector4.Distance(place.pos, at);
      if Equals(place.category, "jobs") && distance <= bestDistance {
        best = place;
        bestDistance = distance;
      }
    }
    return best;
  }

  // A bag within 4 m across and 6 m up or down.
  private static func BagNear(bags: array<Vector4>, at: Vector4) -> Bool {
    for bag in bags {
      if Vector4.Distance2D(bag, at) <= 4.0 && AbsF(bag.Z - at.Z) <= 6.0 {
        return true;
      }
    }
    return false;
  }
}

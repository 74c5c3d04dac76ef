module Vantorel.Jobs

// Whom the player means with G among the players of a NEAR answer. First the one the camera
// points at: from the eye (feet + 1.6 m), within 3.2 m, the best cosine above 0.9 towards the
// chest (1.2 m above the feet; a dead player also at 0.3 m, lying on the ground). Otherwise the
// nearest within 2.5 m on the ground and 2 m in height in front of the player (a cosine above
// 0.7 with the view flattened, 0.5 for a dead player), or anybody closer than 0.8 m.
public abstract class VantorelNearTarget {
  public static func Choose(players: array<ref<VantorelNearPlayer>>, feet: Vector4, view: Vector4, ownForward: Vector4) -> ref<VantorelNearPlayer> {
    let aimed = VantorelNearTarget.Aimed(players, feet, view);
    if IsDefined(aimed) {
      return aimed;
    }
    return VantorelNearTarget.InFront(players, feet, VantorelNearTarget.Flat(view, ownForward));
  }

  public static func Aimed(players: array<ref<VantorelNearPlayer>>, feet: Vector4, view: Vector4) -> ref<VantorelNearPlayer> {
    let eye = new Vector4(feet.X, feet.Y, feet.Z + 1.6, 1.0);
    let look = Vector4.Normalize(new Vector4(view.X, view.Y, view.Z, 0.0));
    let best: ref<VantorelNearPlayer>;
    let bestScore = 0.9;
    for player in players {
      if Vector4.Distance(player.position, feet) <= 3.2 {
        let score = VantorelNearTarget.Cosine(look, eye, player.position, 1.2);
        if player.dead {
          score = MaxF(score, VantorelNearTarget.Cosine(look, eye, player.position, 0.3));
        }
        if score > bestScore {
          best = player;
          bestScore = score;
        }
      }
    }
    return best;
  }

  public static func InFront(players: array<ref<VantorelNearPlayer>>, feet: Vector4, flat: Vector4) -> ref<VantorelNearPlayer> {
    let best: ref<VantorelNearPlayer>;
    let bestDistance = 2.5;
    for player in players {
      let offset = new Vector4(player.position.X - feet.X, player.position.Y - feet.Y, 0.0, 0.0);
      let distance = Vector4.Length2D(offset);
      let cosine = distance > 0.0 ? Vector4.Dot2D(flat, offset) / distance : 1.0;
      let inFront = cosine > (player.dead ? 0.5 : 0.7);
      if distance <= bestDistance && AbsF(player.position.Z - feet.Z) <= 2.0 && (inFront || distance < 0.8) {
        best = player;
        bestDistance = distance;
      }
    }
    return best;
  }

  // The view along the ground; the player's own forward when the camera looks straight up or down.
  public static func Flat(view: Vector4, ownForward: Vector4) -> Vector4 {
    let flat = new Vector4(view.X, view.Y, 0.0, 0.0);
    if Vector4.Length2D(flat) < 0.01 {
      flat = new Vector4(ownForward.X, ownForward.Y, 0.0, 0.0);
    }
    return Vector4.Normalize2D(flat);
  }

  private static func Cosine(look: Vector4, eye: Vector4, feet: Vector4, height: Float) -> Float {
    let towards = new Vector4(feet.X - eye.X, feet.Y - eye.Y, feet.Z + height - eye.Z, 0.0);
    let length = Vector4.Length(towards);
    return length > 0.0 ? Vector4.Dot(look, towards) / length : 1.0;
  }
}

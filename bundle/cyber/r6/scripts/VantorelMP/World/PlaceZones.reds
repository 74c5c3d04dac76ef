module Vantorel.World

// The geometry of the zone places: the pins along a zone's border and whether a point lies inside.
public abstract class VantorelPlaceZones {
  // The border's pin positions: along a polygon of 3 or more corners every max(25 m, perimeter / 48),
  // round a circle of more than 1 m clamp(2π × radius / 25, 8, 48) of them; none otherwise.
  public static func Border(place: ref<VantorelPlace>) -> array<Vector4> {
    let spots: array<Vector4>;
    let z = place.pos.Z + 1.0;
    let count = ArraySize(place.points);
    if count >= 3 {
      let spacing = MaxF(25.0, VantorelPlaceZones.Perimeter(place.points) / 48.0);
      let i = 0;
      while i < count {
        let a = place.points[i];
        let b = place.points[(i + 1) % count];
        let length = SqrtF((b.X - a.X) * (b.X - a.X) + (b.Y - a.Y) * (b.Y - a.Y));
        let along = 0.0;
        while along < length {
          let t = along / length;
          ArrayPush(spots, new Vector4(a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t, z, 1.0));
          along += spacing;
        }
        i += 1;
      }
      return spots;
    }
    if place.radius > 1.0 {
      let pins = Max(8, Min(48, FloorF(6.2831853 * place.radius / 25.0)));
      let k = 0;
      while k < pins {
        let angle = 6.2831853 * Cast<Float>(k) / Cast<Float>(pins);
        ArrayPush(spots, new Vector4(place.pos.X + place.radius * CosF(angle), place.pos.Y + place.radius * SinF(angle), z, 1.0));
        k += 1;
      }
    }
    return spots;
  }

  // The border's colour: the place's own, else by its zone type.
  public static func BorderColor(place: ref<VantorelPlace>) -> String {
    if StrLen(place.color) > 0 {
      return place.color;
    }
    if Equals(place.zoneType, "restricted") {
      return "255,70,60";
    }
    if Equals(place.zoneType, "territory") {
      return "250,200,60";
    }
    return "94,246,255";
  }

  // A polygon by the even-odd crossing rule; otherwise within the radius, measured flat.
  public static func Inside(place: ref<VantorelPlace>, position: Vector4) -> Bool {
    let count = ArraySize(place.points);
    if count >= 3 {
      let inside = false;
      let j = count - 1;
      let i = 0;
      while i < count {
        let a = place.points[i];
        let b = place.points[j];
        if (a.Y > position.Y) != (b.Y > position.Y)
            && position.X < (b.X - a.X) * (position.Y - a.Y) / (b.Y - a.Y + 0.0001) + a.X {
          inside = !inside;
        }
        j = i;
        i += 1;
      }
      return inside;
    }
    return place.radius > 0.0 && Vector4.Distance2D(place.pos, position) <= place.radius;
  }

  private static func Perimeter(points: array<Vector2>) -> Float {
    let total = 0.0;
    let count = ArraySize(points);
    let i = 0;
    while i < count {
      let a = points[i];
      let b = points[(i + 1) % count];
      total += SqrtF((b.X - a.X) * (b.X - a.X) + (b.Y - a.Y) * (b.Y - a.Y));
      i += 1;
    }
    return total;
  }
}

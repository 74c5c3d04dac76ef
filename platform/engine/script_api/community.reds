// The game's own pedestrians and traffic: how many of them fill the streets.

public native class CommunitySystem extends IGameSystem {
  // The share 0..1 of the game's crowd and traffic; 1 until set.
  public final native func SetDensityModifier(modifier: Float);
  public final native func GetDensityModifier() -> Float;
}

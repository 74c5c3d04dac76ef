module Vantorel.Rp

// The widgets of one optics app tile.
public class GlTile {
  public let root: ref<inkCanvas>;
  public let frame: ref<inkImage>;
  public let fill: ref<inkImage>;
  public let icon: ref<inkImage>;
  public let label: ref<inkText>;
  public let bar: ref<inkRectangle>;
}

module Vantorel.World

// A tile of the world-map frame: a dark layer (the tile colour in a faint white frame) and a light
// layer (cream); picking only swaps the visible layer. A click, or the pointer coming and going,
// goes to the frame with the tile's action.
public class MapTile {
  public let root: ref<inkCanvas>;
  public let action: String;
  private let dark: ref<inkCanvas>;
  private let light: ref<inkRectangle>;
  private let chrome: wref<VantorelMapChrome>;

  public static func Create(chrome: ref<VantorelMapChrome>, parent: ref<inkCompoundWidget>, action: String, x: Float, y: Float, w: Float, h: Float) -> ref<MapTile> {
    let tile = new MapTile();
    tile.chrome = chrome;
    tile.action = action;
    tile.root = MapUi.Canvas(parent, StringToName("tile:" + action), x, y, w, h);
    tile.root.SetInteractive(true);
    tile.dark = MapUi.Canvas(tile.root, n"dark", 0.0, 0.0, w, h);
    MapUi.Rect(tile.dark, MapUi.Tile(), 1.0, 0.0, 0.0, w, h);
    MapUi.Rect(tile.dark, MapUi.White(), 0.1, 0.0, 0.0, w, 2.0);
    MapUi.Rect(tile.dark, MapUi.White(), 0.1, 0.0, h - 2.0, w, 2.0);
    MapUi.Rect(tile.dark, MapUi.White(), 0.1, 0.0, 0.0, 2.0, h);
    MapUi.Rect(tile.dark, MapUi.White(), 0.1, w - 2.0, 0.0, 2.0, h);
    tile.light = MapUi.Rect(tile.root, MapUi.Cream(), 1.0, 0.0, 0.0, w, h);
    tile.light.SetName(n"light");
    tile.SetPicked(false);
    tile.root.RegisterToCallback(n"OnRelease", tile, n"OnRelease");
    tile.root.RegisterToCallback(n"OnHoverOver", tile, n"OnHoverOver");
    tile.root.RegisterToCallback(n"OnHoverOut", tile, n"OnHoverOut");
    return tile;
  }

  // Text on the tile, dark on the light layer's colour when `onLight`.
  public func Label(text: String, size: Int32, x: Float, onLight: Bool) -> ref<inkText> {
    let box = this.root.GetSize();
    return MapUi.Text(this.root, text, size, onLight ? MapUi.Dark() : MapUi.TextColor(), x, 0.0, box.X - x, box.Y);
  }

  public func SetPicked(picked: Bool) {
    this.dark.SetVisible(!picked);
    this.light.SetVisible(picked);
  }

  public func IsPicked() -> Bool {
    return this.light.IsVisible();
  }

  protected cb func OnRelease(e: ref<inkPointerEvent>) -> Bool {
    if IsDefined(this.chrome) {
      this.chrome.OnTile(this);
    }
    return true;
  }

  protected cb func OnHoverOver(e: ref<inkPointerEvent>) -> Bool {
    if IsDefined(this.chrome) {
      this.chrome.OnHover(true);
    }
    return true;
  }

  protected cb func OnHoverOut(e: ref<inkPointerEvent>) -> Bool {
    if IsDefined(this.chrome) {
      this.chrome.OnHover(false);
    }
    return true;
  }
}

module Vantorel.Tests.Factions.Civil

import Vantorel.Jobs.*

// The job page on a bare canvas, as the optics hub will host it.
@addMethod(VantorelCivilSystem)
public func TestCivilHost() -> ref<inkCanvas> {
  let canvas = new inkCanvas();
  canvas.SetSize(new Vector2(1120.0, 860.0));
  VantorelCivilApp.Build(this, canvas);
  return canvas;
}

@addMethod(VantorelCivilSystem)
public func TestCivilPage() -> ref<VantorelCivilApp> {
  return this.app;
}

// What the mechanic typed into the page's fields.
@addMethod(VantorelCivilApp)
public func TestCivilType(client: String, price: String) {
  this.clientInput.SetText(client);
  this.priceInput.SetText(price);
}

// "command|title|caption" of the hint shown; empty without one.
@addMethod(VantorelCivilSystem)
public func TestCivilHint() -> String {
  if !IsDefined(this.action) || !this.hint.IsOn() {
    return "";
  }
  return this.action.command + "|" + this.hint.Title() + "|" + this.hint.Caption();
}

// The job pins on the map, "id:x y z" each (one decimal), in order.
@addMethod(VantorelCivilSystem)
public func TestCivilPins() -> String {
  let text = "";
  for pin in GameInstance.GetMappinSystem(this.GetGameInstance()).GetMappins() {
    if Equals(pin.GetVariant(), gamedataMappinVariant.CPO_PingGoHereVariant) && pin.IsActive() && pin.IsVisibleThroughWalls() {
      let at = pin.GetWorldPosition();
      text += (StrLen(text) > 0 ? ";" : "") + IntToString(Cast<Int32>(pin.GetNewMappinID().value)) + ":" + FloatToStringPrec(at.X, 1) + " " + FloatToStringPrec(at.Y, 1) + " " + FloatToStringPrec(at.Z, 1);
    }
  }
  return text;
}

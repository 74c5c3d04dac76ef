module Vantorel.Jobs

import Vantorel.Characters.CCStyle
import Vantorel.Rp.UiStyle

// The emergency-call page that the optics hub hosts in its content area: the service (NCPD or
// Trauma Team), what happened, and the call sent as "/911 text" or "/tt text".
public class VantorelEmergencyApp extends IScriptable {
  private let game: GameInstance;
  private let service: String;
  private let police: ref<inkText>;
  private let medic: ref<inkText>;
  private let what: ref<HubTextInput>;
  private let status: ref<inkText>;

  public static func Build(game: GameInstance, content: ref<inkCanvas>) -> ref<VantorelEmergencyApp> {
    let app = new VantorelEmergencyApp();
    app.game = game;
    app.Draw(content);
    app.Choose("911");
    return app;
  }

  // "911" or "tt"; anything else is the police.
  public func Choose(service: String) {
    this.service = Equals(service, "tt") ? "tt" : "911";
    let police = Equals(this.service, "911");
    this.police.SetText((police ? "> " : "") + "NCPD  ·  911");
    this.police.SetTintColor(police ? UiStyle.Yellow() : UiStyle.Cyan());
    this.medic.SetText((police ? "" : "> ") + "TRAUMA TEAM");
    this.medic.SetTintColor(police ? UiStyle.Cyan() : UiStyle.Yellow());
  }

  // A call needs at least 3 bytes of description.
  public func Send() {
    let text = VantorelMenuText.Trim(this.what.GetText());
    if StrLen(text) < 3 {
      this.status.SetText("Опишите, что случилось");
      return;
    }
    VantorelJobsSystem.Get(this.game).Send("/" + this.service + " " + text);
    this.what.SetText("");
    this.status.SetText(Equals(this.service, "tt") ? "Вызов Trauma Team отправлен" : "Вызов NCPD отправлен");
  }

  protected cb func OnPolice(evt: ref<inkPointerEvent>) -> Bool {
    this.Choose("911");
    return true;
  }

  protected cb func OnMedic(evt: ref<inkPointerEvent>) -> Bool {
    this.Choose("tt");
    return true;
  }

  protected cb func OnSend(evt: ref<inkPointerEvent>) -> Bool {
    this.Send();
    return true;
  }

  private func Draw(content: ref<inkCanvas>) {
    this.police = this.Choice(content, n"service911", 40.0, n"OnPolice");
    this.medic = this.Choice(content, n"servicett", 560.0, n"OnMedic");
    CCStyle.Place(UiStyle.Text(content, "ЧТО СЛУЧИЛОСЬ", 30, UiStyle.Red(), n"Semi-Bold"), 40.0, 150.0, 1000.0, 44.0);
    this.what = CCStyle.Input(content, n"what", "Коротко: что и где", 120, 1000.0);
    this.what.GetRootWidget().SetMargin(new inkMargin(40.0, 210.0, 0.0, 0.0));
    let send = UiStyle.Text(content, "> ОТПРАВИТЬ ВЫЗОВ", 36, UiStyle.Yellow(), n"Semi-Bold");
    send.SetName(n"send");
    send.SetInteractive(true);
    send.RegisterToCallback(n"OnRelease", this, n"OnSend");
    CCStyle.Place(send, 40.0, 340.0, 600.0, 56.0);
    let note = UiStyle.Plain(content, "Ваша позиция уйдёт диспетчеру, на смене увидят метку на карте.", 26, UiStyle.Grey());
    note.SetWrapping(true, 1000.0);
    CCStyle.Place(note, 40.0, 420.0, 1000.0, 80.0);
    this.status = UiStyle.Plain(content, "", 30, UiStyle.Yellow());
    this.status.SetName(n"callstatus");
    CCStyle.Place(this.status, 40.0, 520.0, 1000.0, 44.0);
  }

  private func Choice(content: ref<inkCanvas>, name: CName, x: Float, callback: CName) -> ref<inkText> {
    let choice = UiStyle.Text(content, "", 36, UiStyle.Cyan(), n"Semi-Bold");
    choice.SetName(name);
    choice.SetInteractive(true);
    choice.RegisterToCallback(n"OnRelease", this, callback);
    CCStyle.Place(choice, x, 40.0, 480.0, 60.0);
    return choice;
  }
}

module Vantorel.Jobs

import Vantorel.Characters.CCStyle
import Vantorel.Inventory.VantorelInventoryPage
import Vantorel.Rp.UiStyle

// The job page of the optics hub, drawn into the content canvas that the hub gives it: the jobs
// with their levels, the chosen job's description, the actions of the current job and stage, and
// the taxi service.
public class VantorelCivilApp {
  private let system: wref<VantorelCivilSystem>;
  private let content: wref<inkCompoundWidget>;
  private let root: ref<inkCanvas>;
  private let buttons: array<ref<VantorelCivilButton>>;
  private let clientInput: ref<HubTextInput>;
  private let priceInput: ref<HubTextInput>;
  // The job whose description shows.
  public let chosen: String;

  // Opening the page chooses the current job (else the courier's) and asks the server for news.
  public static func Build(system: ref<VantorelCivilSystem>, content: ref<inkCompoundWidget>) -> ref<VantorelCivilApp> {
    let app = new VantorelCivilApp();
    app.system = system;
    app.content = content;
    app.chosen = StrLen(system.job) > 0 ? system.job : "courier";
    system.SetApp(app);
    system.Send("/civ");
    app.Redraw();
    return app;
  }

  public func Redraw() {
    let system = this.system;
    let content = this.content;
    if !IsDefined(system) || !IsDefined(content) {
      return;
    }
    if IsDefined(this.root) {
      content.RemoveChild(this.root);
    }
    ArrayClear(this.buttons);
    this.root = UiStyle.Canvas(content, 0.0, 0.0, 1120.0, 860.0);
    this.root.SetName(n"VantorelCivilApp");
    this.Head(system);
    let i = 0;
    for job in VantorelCivilTexts.Jobs() {
      this.Row(system, job, 60.0 + 92.0 * Cast<Float>(i));
      i += 1;
    }
    this.Chosen(system);
    this.Actions(system);
    this.TaxiPanel(system);
  }

  // A click on one of the page's buttons.
  public func OnButton(button: ref<VantorelCivilButton>) {
    let system = this.system;
    if !IsDefined(system) {
      return;
    }
    GameInstance.GetAudioSystem(system.GetGameInstance()).Play(n"ui_menu_onpress");
    if StrBeginsWith(button.key, "row:") {
      this.chosen = StrMid(button.key, 4, StrLen(button.key) - 4);
    } else {
      let command = Equals(button.key, "offer") ? this.Offer() : button.command;
      if StrLen(command) > 0 {
        system.Send(command);
      }
    }
    this.Redraw();
  }

  // "/civ repair ID price" from the fields; nothing while either is not a plain number.
  private func Offer() -> String {
    let client = this.clientInput.GetText();
    let price = this.priceInput.GetText();
    if !VantorelInventoryPage.Digits(client) || !VantorelInventoryPage.Digits(price) {
      return "";
    }
    return "/civ repair " + client + " " + price;
  }

  private func Head(system: ref<VantorelCivilSystem>) {
    let working = StrLen(system.job) > 0;
    let text = working ? "Текущая работа: " + VantorelCivilTexts.JobName(system.job) : "Вы не трудоустроены";
    CCStyle.Place(UiStyle.Text(this.root, text, 36, working ? UiStyle.Yellow() : UiStyle.Grey(), n"Semi-Bold"), 0.0, 0.0, 1120.0, 48.0);
  }

  private func Row(system: ref<VantorelCivilSystem>, job: String, y: Float) {
    let row = this.Button("row:" + job, "", 0.0, y, 400.0, 80.0);
    let picked = Equals(job, this.chosen);
    CCStyle.Cell(row, n"cell_bg", picked ? UiStyle.DarkRed() : UiStyle.Ink(), 0.6);
    let name = (Equals(job, system.job) ? "> " : "") + VantorelCivilTexts.JobName(job);
    CCStyle.Place(UiStyle.Text(row, name, 30, picked ? UiStyle.Yellow() : UiStyle.Cyan(), n"Semi-Bold"), 16.0, 4.0, 370.0, 40.0);
    let skill = system.SkillOf(job);
    let level = IsDefined(skill) ? "Уровень " + IntToString(skill.level) + "  ·  +" + IntToString(skill.bonus) + "%" : "Уровень 1";
    CCStyle.Place(UiStyle.Plain(row, level, 24, UiStyle.Grey()), 16.0, 44.0, 370.0, 30.0);
  }

  private func Chosen(system: ref<VantorelCivilSystem>) {
    CCStyle.Place(UiStyle.Text(this.root, VantorelCivilTexts.JobName(this.chosen), 32, UiStyle.Yellow(), n"Semi-Bold"), 440.0, 60.0, 680.0, 44.0);
    let description = UiStyle.Plain(this.root, VantorelCivilTexts.Description(this.chosen), 24, CCStyle.White());
    description.SetWrapping(true, 660.0);
    CCStyle.Place(description, 440.0, 110.0, 680.0, 150.0);
    CCStyle.Place(UiStyle.Plain(this.root, VantorelCivilApp.Experience(system.SkillOf(this.chosen)), 24, UiStyle.Cyan()), 440.0, 270.0, 680.0, 32.0);
  }

  private static func Experience(skill: ref<VantorelCivilSkill>) -> String {
    if !IsDefined(skill) {
      return "Опыт 0";
    }
    let next = skill.next > skill.xp ? " из " + IntToString(skill.next) : "";
    return "Опыт " + IntToString(skill.xp) + next + "  ·  надбавка к оплате +" + IntToString(skill.bonus) + "%";
  }

  private func Actions(system: ref<VantorelCivilSystem>) {
    let y = 320.0;
    if StrLen(system.job) == 0 {
      this.Action("take", "УСТРОИТЬСЯ", "/civ take " + this.chosen, y);
      CCStyle.Place(UiStyle.Plain(this.root, "Устроиться можно только в Центре занятости", 22, UiStyle.Grey()), 440.0, y + 66.0, 680.0, 30.0);
      return;
    }
    switch system.job {
      case "courier":
        if system.stage == 0 {
          this.Action("order", "ВЗЯТЬ ЗАКАЗ", "/civ order", y);
          y += 66.0;
        }
        break;
      case "taxi":
        y = this.TaxiActions(system, y);
        break;
      case "mechanic":
        this.clientInput = this.Field(n"civ_client", "ID клиента", 8, this.clientInput, 440.0, y);
        this.priceInput = this.Field(n"civ_price", "Цена", 6, this.priceInput, 680.0, y);
        this.Action("offer", "ПРЕДЛОЖИТЬ", "", y + 66.0);
        y += 132.0;
        break;
    }
    CCStyle.Place(UiStyle.Plain(this.root, system.label, 22, UiStyle.Grey()), 440.0, y, 680.0, 30.0);
    this.Action("quit", "УВОЛИТЬСЯ", "/civ quit", y + 40.0);
  }

  private func TaxiActions(system: ref<VantorelCivilSystem>, y: Float) -> Float {
    let calls = ArraySize(system.calls);
    if system.stage == 0 && calls > 0 {
      this.Action("accept", "ПРИНЯТЬ ВЫЗОВ (" + IntToString(calls) + ")", "/civ accept " + system.calls[0].id, y);
      y += 66.0;
    }
    if system.stage == 0 && calls == 0 {
      CCStyle.Place(UiStyle.Text(this.root, "ВЫЗОВОВ НЕТ", 26, UiStyle.Grey(), n"Medium"), 440.0, y, 400.0, 56.0);
      y += 66.0;
    }
    if system.stage == 1 {
      this.Action("meter", "ВКЛЮЧИТЬ СЧЁТЧИК", "/civ meter", y);
      y += 66.0;
    }
    if system.stage == 2 {
      this.Action("bill", "СЧЁТ", "/civ bill", y);
      y += 66.0;
    }
    this.Action("car", "НОВАЯ МАШИНА", "/civ car", y);
    return y + 66.0;
  }

  private func TaxiPanel(system: ref<VantorelCivilSystem>) {
    let panel = UiStyle.Canvas(this.root, 0.0, 440.0, 400.0, 300.0);
    CCStyle.Cell(panel, n"cell_bg", UiStyle.Ink(), 0.6);
    CCStyle.Place(UiStyle.Text(panel, "ТАКСИ DELAMAIN", 28, UiStyle.Yellow(), n"Semi-Bold"), 16.0, 8.0, 370.0, 40.0);
    let ordered = system.taxiState != 0;
    let text = ordered ? system.taxiText : "Вызовите машину к своей позиции, оплата по счётчику";
    let line = UiStyle.Plain(panel, text, 22, CCStyle.White());
    line.SetWrapping(true, 360.0);
    CCStyle.Place(line, 16.0, 56.0, 370.0, 80.0);
    if ordered {
      CCStyle.Place(UiStyle.Plain(panel, system.meter, 22, UiStyle.Cyan()), 16.0, 140.0, 370.0, 30.0);
      this.ButtonIn(panel, "taxicancel", "ОТМЕНИТЬ", "/taxi cancel", 16.0, 200.0);
    } else {
      this.ButtonIn(panel, "taxi", "ВЫЗВАТЬ ТАКСИ", "/taxi", 16.0, 200.0);
    }
  }

  private func Action(key: String, text: String, command: String, y: Float) {
    this.ButtonIn(this.root, key, text, command, 440.0, y);
  }

  private func ButtonIn(parent: ref<inkCompoundWidget>, key: String, text: String, command: String, x: Float, y: Float) {
    let button = VantorelCivilButton.Create(this, parent, key, command, x, y, 360.0, 56.0);
    ArrayPush(this.buttons, button);
    CCStyle.Cell(button.root, n"cell_fg", UiStyle.Cyan(), 0.9);
    let caption = UiStyle.Text(button.root, text, 26, UiStyle.Cyan(), n"Semi-Bold");
    caption.SetHorizontalAlignment(textHorizontalAlignment.Center);
    CCStyle.Place(caption, 0.0, 0.0, 360.0, 56.0);
  }

  private func Button(key: String, command: String, x: Float, y: Float, w: Float, h: Float) -> ref<inkCanvas> {
    let button = VantorelCivilButton.Create(this, this.root, key, command, x, y, w, h);
    ArrayPush(this.buttons, button);
    return button.root;
  }

  // A field keeps what was typed across redraws.
  private func Field(name: CName, hint: String, length: Int32, old: ref<HubTextInput>, x: Float, y: Float) -> ref<HubTextInput> {
    let input = CCStyle.Input(this.root, name, hint, length, 220.0);
    input.SetText(IsDefined(old) ? old.GetText() : "");
    CCStyle.Place(input.GetRootWidget(), x, y, 220.0, 56.0);
    return input;
  }
}

// A clickable part of the job page: its key names it ("row:" + job for a job row) and the
// command it sends.
public class VantorelCivilButton {
  public let root: ref<inkCanvas>;
  public let key: String;
  public let command: String;
  private let app: wref<VantorelCivilApp>;

  public static func Create(app: ref<VantorelCivilApp>, parent: ref<inkCompoundWidget>, key: String, command: String, x: Float, y: Float, w: Float, h: Float) -> ref<VantorelCivilButton> {
    let button = new VantorelCivilButton();
    button.app = app;
    button.key = key;
    button.command = command;
    button.root = UiStyle.Canvas(parent, x, y, w, h);
    button.root.SetName(StringToName("civ:" + key));
    button.root.SetInteractive(true);
    button.root.RegisterToCallback(n"OnRelease", button, n"OnRelease");
    return button;
  }

  protected cb func OnRelease(e: ref<inkPointerEvent>) -> Bool {
    if IsDefined(this.app) {
      this.app.OnButton(this);
    }
    return true;
  }
}

module Vantorel.Characters

// The creation form of the character screen: the steps, the names and the body on step 1, the
// origin on step 2, Back and Next, and the rules of the step.
public class VantorelCharacterForm extends IScriptable {
  public let root: ref<inkCanvas>;
  private let system: wref<VantorelCharacterSystem>;
  private let screen: wref<VantorelCharacterScreen>;
  private let steps: array<ref<inkText>>;
  private let namePage: ref<inkCanvas>;
  private let originPage: ref<inkCanvas>;
  private let nameInput: ref<HubTextInput>;
  private let surnameInput: ref<HubTextInput>;
  private let storyInput: ref<HubTextInput>;
  private let bodies: array<ref<VantorelChoiceCard>>;
  private let origins: array<ref<VantorelChoiceCard>>;
  private let status: ref<inkText>;
  private let nextButton: ref<SimpleButton>;
  private let rules: ref<inkText>;
  // The step the inputs were last filled for; 0 while the form is closed.
  private let filledStep: Int32;

  public static func Create(parent: ref<inkCompoundWidget>, screen: ref<VantorelCharacterScreen>, system: ref<VantorelCharacterSystem>) -> ref<VantorelCharacterForm> {
    let form = new VantorelCharacterForm();
    form.screen = screen;
    form.system = system;
    form.Build(parent);
    return form;
  }

  public static func NameHint() -> String {
    return "Имя и фамилия: от 2 до 20 букв, без ников и цифр. Их видят другие игроки.\nДо трёх персонажей на один аккаунт Steam.";
  }

  public static func OriginHint() -> String {
    return "Происхождение видно в досье персонажа.\n«Продолжить» откроет редактор внешности игры: лицо, причёска, кожа, глаза, татуировки, импланты. «Принять» в редакторе создаёт персонажа.";
  }

  private func Build(parent: ref<inkCompoundWidget>) {
    this.root = new inkCanvas();
    this.root.SetName(n"formpage");
    this.root.Reparent(parent);
    CCStyle.Place(this.root, 0.0, 0.0, 3840.0, 2160.0);
    let names = ["Имя", "Происхождение", "Внешность"];
    let i = 0;
    while i < 3 {
      let step = CCStyle.Text(this.root, IntToString(i + 1) + ". " + names[i], 44, CCStyle.Grey(), n"Medium");
      step.SetName(StringToName("step" + IntToString(i + 1)));
      CCStyle.Place(step, 160.0 + 540.0 * Cast<Float>(i), 370.0, 500.0, 60.0);
      ArrayPush(this.steps, step);
      i += 1;
    }
    this.BuildNamePage();
    this.BuildOriginPage();
    this.status = CCStyle.Text(this.root, "", 40, CCStyle.Red(), n"Medium");
    this.status.SetName(n"formstatus");
    CCStyle.Place(this.status, 160.0, 1720.0, 1320.0, 120.0);
    this.status.SetWrapping(true, 1320.0);
    let back = CCStyle.Button(this.root, n"back", "Назад", 400.0);
    back.GetRootWidget().SetMargin(new inkMargin(160.0, 1880.0, 0.0, 0.0));
    back.RegisterToCallback(n"OnRelease", this, n"OnBack");
    this.nextButton = CCStyle.Button(this.root, n"next", "Далее", 400.0);
    this.nextButton.GetRootWidget().SetMargin(new inkMargin(1080.0, 1880.0, 0.0, 0.0));
    this.nextButton.RegisterToCallback(n"OnRelease", this, n"OnNext");
    let panel = new inkCanvas();
    panel.SetName(n"rules");
    panel.Reparent(this.root);
    CCStyle.Place(panel, 2280.0, 1240.0, 1400.0, 760.0);
    CCStyle.Cell(panel, n"cell_bg", CCStyle.Ink(), 0.85);
    CCStyle.Cell(panel, n"cell_fg", CCStyle.Red(), 1.0);
    CCStyle.Place(CCStyle.Text(panel, "Правила города", 48, CCStyle.Red(), n"Semi-Bold"), 50.0, 30.0, 1300.0, 60.0);
    this.rules = CCStyle.Text(panel, "", 40, CCStyle.White(), n"Medium");
    this.rules.SetName(n"rulestext");
    CCStyle.Place(this.rules, 50.0, 120.0, 1300.0, 600.0);
    this.rules.SetWrapping(true, 1300.0);
  }

  private func BuildNamePage() {
    this.namePage = new inkCanvas();
    this.namePage.SetName(n"namestep");
    this.namePage.Reparent(this.root);
    CCStyle.Place(this.namePage, 0.0, 0.0, 1640.0, 2160.0);
    this.nameInput = this.AddInput(n"name", "Имя", 20, 160.0, 500.0, 640.0);
    this.surnameInput = this.AddInput(n"surname", "Фамилия", 20, 840.0, 500.0, 640.0);
    this.storyInput = this.AddInput(n"backstory", "Кем был ваш персонаж до этого дня", 200, 160.0, 640.0, 1320.0);
    CCStyle.Place(CCStyle.Text(this.namePage, "Тип тела", 44, CCStyle.Grey(), n"Medium"), 160.0, 800.0, 1320.0, 60.0);
    ArrayPush(this.bodies, VantorelChoiceCard.Create(this.namePage, this, "body", "m", "Мужское", 160.0, 880.0, 520.0, 100.0));
    ArrayPush(this.bodies, VantorelChoiceCard.Create(this.namePage, this, "body", "f", "Женское", 720.0, 880.0, 520.0, 100.0));
  }

  private func AddInput(name: CName, hint: String, limit: Int32, x: Float, y: Float, width: Float) -> ref<HubTextInput> {
    let input = CCStyle.Input(this.namePage, name, hint, limit, width);
    input.GetRootWidget().SetMargin(new inkMargin(x, y, 0.0, 0.0));
    return input;
  }

  // The origins in rows of four, each with its icon from the mod's atlas.
  private func BuildOriginPage() {
    this.originPage = new inkCanvas();
    this.originPage.SetName(n"originstep");
    this.originPage.Reparent(this.root);
    CCStyle.Place(this.originPage, 0.0, 0.0, 1640.0, 2160.0);
    let codes = VantorelOrigins.Codes();
    let titles = VantorelOrigins.Titles();
    let i = 0;
    while i < ArraySize(codes) {
      let x = 160.0 + 330.0 * Cast<Float>(i % 4);
      let y = 500.0 + 300.0 * Cast<Float>(i / 4);
      let card = VantorelChoiceCard.Create(this.originPage, this, "origin", codes[i], titles[i], x, y, 300.0, 280.0);
      card.AddIcon(r"vantorel\\ui\\origins\\vantorel_origins.inkatlas", StringToName("origin_" + codes[i]));
      ArrayPush(this.origins, card);
      i += 1;
    }
  }

  public func Refresh() {
    let system = this.system;
    if !IsDefined(system) {
      return;
    }
    if !system.formOpen {
      this.filledStep = 0;
      return;
    }
    let step = Max(system.formStep, 1);
    if step != this.filledStep {
      this.nameInput.SetText(system.draftName);
      this.surnameInput.SetText(system.draftSurname);
      this.storyInput.SetText(system.draftBackstory);
      this.filledStep = step;
    }
    let i = 0;
    while i < ArraySize(this.steps) {
      this.steps[i].SetTintColor(i + 1 == step ? CCStyle.Yellow() : i + 1 < step ? CCStyle.White() : CCStyle.Grey());
      i += 1;
    }
    this.namePage.SetVisible(step == 1);
    this.originPage.SetVisible(step >= 2);
    this.Mark(this.bodies, system.draftFemale ? "f" : "m");
    this.Mark(this.origins, system.draftOrigin);
    this.status.SetText(system.lastError);
    this.nextButton.SetText(step == 1 ? "Далее" : "Продолжить");
    this.rules.SetText(step == 1 ? VantorelCharacterForm.NameHint() : VantorelCharacterForm.OriginHint());
  }

  private func Mark(cards: array<ref<VantorelChoiceCard>>, value: String) {
    for card in cards {
      card.SetChosen(Equals(card.GetValue(), value));
    }
  }

  public func Choose(card: ref<VantorelChoiceCard>) {
    let system = this.system;
    if !IsDefined(system) {
      return;
    }
    if Equals(card.GetKind(), "body") {
      system.draftFemale = Equals(card.GetValue(), "f");
    } else {
      system.draftOrigin = card.GetValue();
      system.lastError = "";
    }
    this.screen.Refresh();
  }

  // The typed names and backstory go to the draft before a step changes.
  private func TakeInputs(system: ref<VantorelCharacterSystem>) {
    if system.formStep > 1 {
      return;
    }
    system.draftName = this.nameInput.GetText();
    system.draftSurname = this.surnameInput.GetText();
    system.draftBackstory = this.storyInput.GetText();
  }

  protected cb func OnBack(evt: ref<inkPointerEvent>) -> Bool {
    let system = this.system;
    if IsDefined(system) {
      this.TakeInputs(system);
      system.WizardBack();
      this.screen.Refresh();
    }
    return true;
  }

  protected cb func OnNext(evt: ref<inkPointerEvent>) -> Bool {
    let system = this.system;
    if IsDefined(system) {
      this.TakeInputs(system);
      system.WizardNext();
      this.screen.Refresh();
    }
    return true;
  }
}

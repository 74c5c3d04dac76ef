module Vantorel.Characters

// The list page of the character screen: three slot cards, the turn zone, the status, the
// buttons and the dossier of the chosen character.
public class VantorelCharacterList extends IScriptable {
  public let root: ref<inkCanvas>;
  private let system: wref<VantorelCharacterSystem>;
  private let screen: wref<VantorelCharacterScreen>;
  private let slots: array<ref<CCSlot>>;
  private let status: ref<inkText>;
  private let createButton: ref<SimpleButton>;
  private let deleteButton: ref<SimpleButton>;
  private let playButton: ref<SimpleButton>;
  private let dossier: ref<inkCanvas>;
  private let dossierName: ref<inkText>;
  private let dossierMeta: ref<inkText>;
  private let dossierStory: ref<inkText>;
  private let emptyTexts: ref<inkCanvas>;
  private let chosen: Int32;
  // The card of a character created before this screen opened is chosen once the list shows it.
  private let pickCreated: Bool;

  public static func Create(parent: ref<inkCompoundWidget>, screen: ref<VantorelCharacterScreen>, system: ref<VantorelCharacterSystem>) -> ref<VantorelCharacterList> {
    let list = new VantorelCharacterList();
    list.screen = screen;
    list.system = system;
    list.pickCreated = true;
    list.Build(parent, screen);
    return list;
  }

  private func Build(parent: ref<inkCompoundWidget>, screen: ref<VantorelCharacterScreen>) {
    this.root = new inkCanvas();
    this.root.SetName(n"listpage");
    this.root.Reparent(parent);
    CCStyle.Place(this.root, 0.0, 0.0, 3840.0, 2160.0);
    CCStyle.Place(CCStyle.Text(this.root, "Ваши персонажи", 44, CCStyle.Grey(), n"Medium"), 160.0, 380.0, 1320.0, 50.0);
    let i = 0;
    while i < 3 {
      ArrayPush(this.slots, CCSlot.Create(this.root, this, i, 450.0 + 270.0 * Cast<Float>(i)));
      i += 1;
    }
    let zone = new inkCanvas();
    zone.SetName(n"turnzone");
    zone.SetInteractive(true);
    zone.Reparent(this.root);
    CCStyle.Place(zone, 1700.0, 200.0, 560.0, 1800.0);
    let hint = CCStyle.Text(zone, "Зажмите левую кнопку мыши и ведите, чтобы повернуть персонажа", 36, CCStyle.Grey(), n"Medium");
    CCStyle.Place(hint, 0.0, 1700.0, 560.0, 100.0);
    hint.SetWrapping(true, 560.0);
    screen.WatchTurnZone(zone);
    this.status = CCStyle.Text(this.root, "", 44, CCStyle.Red(), n"Medium");
    this.status.SetName(n"status");
    CCStyle.Place(this.status, 160.0, 1300.0, 1320.0, 60.0);
    this.createButton = this.AddButton(n"create", "Создать", 160.0, n"OnCreate");
    this.deleteButton = this.AddButton(n"delete", "Удалить", 600.0, n"OnDelete");
    this.playButton = this.AddButton(n"play", "Играть", 1040.0, n"OnPlay");
    this.BuildDossier();
  }

  private func AddButton(name: CName, text: String, x: Float, handler: CName) -> ref<SimpleButton> {
    let button = CCStyle.Button(this.root, name, text, 400.0);
    button.GetRootWidget().SetMargin(new inkMargin(x, 1880.0, 0.0, 0.0));
    button.RegisterToCallback(n"OnRelease", this, handler);
    return button;
  }

  private func BuildDossier() {
    this.dossier = new inkCanvas();
    this.dossier.SetName(n"dossier");
    this.dossier.Reparent(this.root);
    CCStyle.Place(this.dossier, 2280.0, 1240.0, 1400.0, 760.0);
    CCStyle.Cell(this.dossier, n"cell_bg", CCStyle.Ink(), 0.85);
    CCStyle.Cell(this.dossier, n"cell_fg", CCStyle.Red(), 1.0);
    CCStyle.Place(CCStyle.Text(this.dossier, "Досье", 48, CCStyle.Red(), n"Semi-Bold"), 50.0, 30.0, 1300.0, 60.0);
    this.dossierName = CCStyle.Text(this.dossier, "", 92, CCStyle.White(), n"Semi-Bold");
    this.dossierName.SetName(n"dossiername");
    CCStyle.Place(this.dossierName, 50.0, 110.0, 1300.0, 110.0);
    this.dossierMeta = CCStyle.Text(this.dossier, "", 40, CCStyle.Cyan(), n"Medium");
    this.dossierMeta.SetName(n"dossiermeta");
    CCStyle.Place(this.dossierMeta, 50.0, 240.0, 1300.0, 50.0);
    this.dossierStory = CCStyle.Text(this.dossier, "", 40, CCStyle.Grey(), n"Medium");
    this.dossierStory.SetName(n"dossierstory");
    CCStyle.Place(this.dossierStory, 50.0, 320.0, 1300.0, 400.0);
    this.dossierStory.SetWrapping(true, 1300.0);
    this.emptyTexts = new inkCanvas();
    this.emptyTexts.SetName(n"empty");
    this.emptyTexts.Reparent(this.dossier);
    CCStyle.Place(this.emptyTexts, 50.0, 110.0, 1300.0, 600.0);
    CCStyle.Place(CCStyle.Text(this.emptyTexts, "Нет персонажей", 92, CCStyle.White(), n"Semi-Bold"), 0.0, 0.0, 1300.0, 110.0);
    CCStyle.Place(CCStyle.Text(this.emptyTexts, "Создайте своего первого жителя Найт-Сити", 44, CCStyle.Cyan(), n"Medium"), 0.0, 130.0, 1300.0, 60.0);
    let rules = CCStyle.Text(this.emptyTexts, "Имя и фамилия видны другим игрокам. Внешность настраивается в редакторе игры и сохраняется на сервере.", 40, CCStyle.Grey(), n"Medium");
    CCStyle.Place(rules, 0.0, 220.0, 1300.0, 200.0);
    rules.SetWrapping(true, 1300.0);
  }

  public func Refresh() {
    let system = this.system;
    if !IsDefined(system) {
      return;
    }
    let characters = system.GetCharacters();
    let count = ArraySize(characters);
    this.ChooseCreated(system, characters);
    if this.chosen >= count {
      this.chosen = 0;
    }
    let i = 0;
    while i < ArraySize(this.slots) {
      let card = this.slots[i];
      card.root.SetVisible(i < system.GetMaxSlots());
      if i < count {
        card.ShowCharacter(characters[i]);
      } else {
        card.ShowEmpty();
      }
      card.Paint(i == this.chosen && i < count);
      i += 1;
    }
    let character = this.Chosen();
    this.createButton.SetDisabled(count >= system.GetMaxSlots());
    this.deleteButton.SetDisabled(!IsDefined(character));
    this.playButton.SetDisabled(!IsDefined(character));
    this.deleteButton.SetText(IsDefined(character) && system.IsDeleteArmed(character.id) ? "Точно удалить?" : "Удалить");
    this.ShowStatus(system);
    this.ShowDossier(character);
  }

  private func ChooseCreated(system: ref<VantorelCharacterSystem>, characters: array<ref<VantorelCharacter>>) {
    let created = system.lastCreated;
    if !this.pickCreated || ArraySize(characters) == 0 {
      return;
    }
    this.pickCreated = false;
    if !IsDefined(created) {
      return;
    }
    let i = 0;
    while i < ArraySize(characters) {
      if characters[i].id == created.id {
        this.chosen = i;
      }
      i += 1;
    }
  }

  // The last refusal or an armed delete's warning in red; else, after a creation, the new
  // character's public id in cyan.
  private func ShowStatus(system: ref<VantorelCharacterSystem>) {
    let alert = Equals(system.lastError, "") ? system.DeleteWarning() : system.lastError;
    if !Equals(alert, "") {
      this.status.SetText(alert);
      this.status.SetTintColor(CCStyle.Red());
    } else if IsDefined(system.lastCreated) {
      this.status.SetText("Персонаж создан. Ваш ID: " + system.lastCreated.PublicIdText());
      this.status.SetTintColor(CCStyle.Cyan());
    } else {
      this.status.SetText("");
    }
  }

  private func ShowDossier(character: ref<VantorelCharacter>) {
    let shown = IsDefined(character);
    this.dossierName.SetVisible(shown);
    this.dossierMeta.SetVisible(shown);
    this.dossierStory.SetVisible(shown);
    this.emptyTexts.SetVisible(!shown);
    if !shown {
      return;
    }
    this.dossierName.SetText(character.FullName());
    let body = character.IsFemale() ? "Женское тело" : "Мужское тело";
    this.dossierMeta.SetText("ID " + character.PublicIdText() + "   " + VantorelOrigins.Title(character.origin) + "   " + body);
    this.dossierStory.SetText(Equals(character.backstory, "") ? "Прошлое этого человека пока никому не известно." : character.backstory);
  }

  private func Chosen() -> ref<VantorelCharacter> {
    let system = this.system;
    if !IsDefined(system) {
      return null;
    }
    let characters = system.GetCharacters();
    return this.chosen >= 0 && this.chosen < ArraySize(characters) ? characters[this.chosen] : null;
  }

  // A character's card is chosen and shown; an empty one opens the form on the draft as it is.
  public func Pick(slot: Int32) {
    let system = this.system;
    if !IsDefined(system) {
      return;
    }
    let characters = system.GetCharacters();
    if slot < ArraySize(characters) {
      this.chosen = slot;
      system.DisarmDelete();
      system.lastError = "";
      system.PreviewCharacter(characters[slot]);
    } else if ArraySize(characters) < system.GetMaxSlots() {
      system.formOpen = true;
    }
    this.screen.Refresh();
  }

  protected cb func OnCreate(evt: ref<inkPointerEvent>) -> Bool {
    let system = this.system;
    if IsDefined(system) && !this.createButton.IsDisabled() && system.NewCharacter() {
      this.screen.Refresh();
    }
    return true;
  }

  protected cb func OnDelete(evt: ref<inkPointerEvent>) -> Bool {
    let system = this.system;
    let character = this.Chosen();
    if IsDefined(system) && IsDefined(character) {
      system.RequestDelete(character.id);
      this.screen.Refresh();
    }
    return true;
  }

  protected cb func OnPlay(evt: ref<inkPointerEvent>) -> Bool {
    let system = this.system;
    let character = this.Chosen();
    if IsDefined(system) && IsDefined(character) {
      system.RequestSelect(character.id);
    }
    return true;
  }
}

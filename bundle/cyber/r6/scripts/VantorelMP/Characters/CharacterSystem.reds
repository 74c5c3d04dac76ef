module Vantorel.Characters

import Vantorel.Network.Managers.NetworkGameSystem
import Vantorel.Network.Managers.VantorelAvatarCapture
import Vantorel.Camera.VantorelThirdPersonSystem
import Vantorel.Story.VantorelLoadingVolume
import Vantorel.Rp.VantorelRpScreen
import Vantorel.WebUI.*
import Vantorel.World.VantorelNumbers
import Vantorel.Inventory.VantorelInventory

// The character session: the first receiver of the server's character texts, the account's
// characters, the character screen, the creation wizard and the choice of the character to play.
public class VantorelCharacterSystem extends ScriptableSystem {
  private let characters: array<ref<VantorelCharacter>>;
  private let maxSlots: Int32;
  private let selected: ref<VantorelCharacter>;
  // The character the screens show.
  private let shown: ref<VantorelCharacter>;
  private let screen: ref<VantorelCharacterScreen>;
  // The web twin above the empty ink popup; null while the ink screen draws itself.
  private let page: ref<VantorelCharacterPage>;
  // The page did not answer once: the ink screen serves the rest of the session.
  private let webGaveUp: Bool;
  // The preview figure's turn, in degrees.
  private let previewYaw: Float;
  private let waitingList: Bool;
  private let listReceived: Bool;
  private let screenShown: Bool;
  private let gaveUp: Bool;
  private let inEditor: Bool;
  private let openAttempts: Int32;
  // A 1-based slot to play as soon as the list and a screen exist; 0 for none.
  private let autoplaySlot: Int32;
  // The id whose deletion the next press confirms; -1 for none.
  private let deleteArmed: Int32;
  private let stageActive: Bool;
  // 0 the saved look is pending, 1 it is on the player, 2 the player keeps the base look.
  private let lookState: Int32;
  // Engine time until which the game's own notices stay away.
  private let quietUntil: Float;

  // The creation wizard's draft, shared by both screens.
  public let draftName: String;
  public let draftSurname: String;
  public let draftFemale: Bool;
  public let draftBackstory: String;
  public let draftAppearance: String;
  public let draftOrigin: String;
  // 1 name, 2 origin, 3 editor.
  public let formStep: Int32;
  public let formOpen: Bool;
  // A CREATE is under way.
  public let draftCreating: Bool;
  public let lastError: String;
  public let lastCreated: ref<VantorelCharacter>;

  // The web twin's list view: the chosen card, an armed delete and the status line.
  public let webSlot: Int32;
  public let webConfirm: Bool;
  public let webStatus: String;
  public let webNeutral: Bool;

  public static func Get(game: GameInstance) -> ref<VantorelCharacterSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Characters.VantorelCharacterSystem") as VantorelCharacterSystem;
  }

  // For the game's notice hooks: a fresh start is under way.
  public static func QuietNow(game: GameInstance) -> Bool {
    if !VantorelMP_IsActive() {
      return false;
    }
    let system = VantorelCharacterSystem.Get(game);
    return IsDefined(system) && system.IsQuiet();
  }

  private func OnAttach() {
    this.maxSlots = 3;
    this.deleteArmed = -1;
    this.formStep = 1;
    if VantorelMP_IsActive() {
      GameInstance.GetCallbackSystem(this.GetGameInstance()).RegisterCallback(n"Input/Key", this, n"OnKey");
    }
  }

  // Server texts: the walking style and autoplay, then each feature's own, then the answers
  // about characters.
  public func OnPacket(line: String) {
    if StrBeginsWith(line, "WALK|") {
      this.OnWalk(StrMid(line, 5, StrLen(line)));
      return;
    }
    if StrBeginsWith(line, "AUTOPLAY|") {
      this.autoplaySlot = VantorelCharacter.Number(StrMid(line, 9, StrLen(line)), 1);
      this.TryAutoplay();
      return;
    }
    if VantorelCharacterRoutes.ToFeatures(this.GetGameInstance(), line) {
      return;
    }
    this.OnAnswer(VantorelCharacterAnswer.Parse(line));
  }

  // The optics hub keeps its own walk setting: it has no way yet to be told of a new style.
  private func OnWalk(style: String) {
    let net = GameInstance.GetNetworkGameSystem();
    if IsDefined(net) {
      net.SetSlowWalk(Equals(style, "normal"));
    }
  }

  private func OnAnswer(answer: ref<VantorelCharacterAnswer>) {
    if !IsDefined(answer) {
      return;
    }
    if Equals(answer.kind, "LIST") {
      this.OnList(answer.MaxSlots(), answer.Characters());
    } else if Equals(answer.kind, "ERROR") {
      this.OnError(answer.Message());
    } else if Equals(answer.kind, "CREATED") {
      this.OnCreated(answer.Character());
    } else if Equals(answer.kind, "SELECTED") {
      this.OnSelected(answer.Character());
    }
  }

  private func OnList(maxSlots: Int32, characters: array<ref<VantorelCharacter>>) {
    this.maxSlots = maxSlots;
    this.characters = characters;
    this.waitingList = false;
    this.listReceived = true;
    if this.draftCreating {
      this.draftCreating = false;
      this.formOpen = false;
      this.ResetDraft();
    }
    if !IsDefined(this.shown) && ArraySize(characters) > 0 {
      this.PreviewCharacter(characters[0]);
    }
    if IsDefined(this.page) && !this.formOpen {
      this.PrepareWebList();
    }
    this.ShowScreen();
    this.TryAutoplay();
  }

  private func OnError(message: String) {
    this.lastError = message;
    this.webStatus = message;
    this.webNeutral = false;
    if this.draftCreating {
      this.draftCreating = false;
      this.formStep = 1;
      this.formOpen = true;
    }
    this.ShowScreen();
  }

  private func OnCreated(character: ref<VantorelCharacter>) {
    if !IsDefined(character) {
      return;
    }
    this.lastCreated = character;
    this.PreviewCharacter(character);
    this.Notify("Персонаж создан. Ваш ID: " + character.PublicIdText(), 6.0);
  }

  private func OnSelected(character: ref<VantorelCharacter>) {
    if !IsDefined(character) {
      return;
    }
    this.selected = character;
    this.CloseScreen();
    this.LeaveStage();
    this.lookState = 0;
    let net = GameInstance.GetNetworkGameSystem();
    if !Equals(character.appearance, "") && IsDefined(net) && net.LookRestore() {
      this.StartLookPass();
    } else {
      this.lookState = Equals(character.appearance, "") ? 1 : 2;
    }
    VantorelStoryGuard.Start(this.GetGameInstance());
    this.Notify("Добро пожаловать в Найт-Сити, " + character.FullName(), 5.0);
  }

  private func TryAutoplay() {
    let slot = this.autoplaySlot;
    if slot <= 0 {
      return;
    }
    if this.IsPlaying() {
      this.autoplaySlot = 0;
      return;
    }
    if !this.listReceived || !IsDefined(this.screen) {
      return;
    }
    this.autoplaySlot = 0;
    if slot > ArraySize(this.characters) {
      this.Log("autoplay slot " + IntToString(slot) + " is beyond the list of " + IntToString(ArraySize(this.characters)) + ", dropped");
      return;
    }
    this.RequestSelect(this.characters[slot - 1].id);
  }

  // Opening the screen: the spawned player waits 1.5 s for it; once a character plays, a later
  // spawn only restores the volume.
  public func OnPlayerSpawned() {
    this.Schedule(n"volume", 15.0);
    if this.IsPlaying() {
      return;
    }
    this.openAttempts = 0;
    this.gaveUp = false;
    this.Schedule(n"open", 1.5);
  }

  private func TryOpen() {
    if this.IsPlaying() || this.inEditor {
      return;
    }
    let game = this.GetGameInstance();
    let net = GameInstance.GetNetworkGameSystem();
    let popups = CustomPopupManager.Get(game);
    if !IsDefined(net) || !net.FullyConnected || !IsDefined(GetPlayer(game)) || !IsDefined(popups) || !popups.IsInitialized() {
      this.openAttempts += 1;
      if this.openAttempts % 10 == 1 {
        this.Log("waiting for the session, the player and the popups, attempt " + IntToString(this.openAttempts));
      }
      if this.openAttempts >= 120 {
        this.Log("gave up waiting, no character screen");
        return;
      }
      this.Schedule(n"open", 0.5);
      return;
    }
    if !IsDefined(this.screen) {
      this.OpenScreen();
      this.Schedule(n"watchdog", 15.0);
      this.EnterStage();
    }
    this.RequestList();
  }

  // A screen that did not show, or a list that did not come: the player enters with the first
  // character rather than stand on the stage.
  private func Watchdog() {
    if this.IsPlaying() || this.inEditor || this.gaveUp {
      return;
    }
    if this.screenShown && this.listReceived {
      return;
    }
    this.gaveUp = true;
    this.Log("the character screen did not show or the list did not come, entering with the first character");
    this.CloseScreen();
    this.LeaveStage();
    if ArraySize(this.characters) > 0 {
      this.RequestSelect(this.characters[0].id);
    }
    this.Notify("Экран персонажа не открылся. Перезайдите на сервер, если не видите себя в городе", 8.0);
  }

  // The ink popup, drawn by itself or left empty under the web twin when the page can serve:
  // the popup keeps the game's input away from the world either way.
  private func OpenScreen() {
    this.screen = VantorelCharacterScreen.Create(this);
    this.screenShown = false;
    this.deleteArmed = -1;
    if this.WebAllowed() {
      this.OpenWeb();
    }
    GameInstance.GetUISystem(this.GetGameInstance()).QueueEvent(ShowCustomPopupEvent.Create(this.screen));
  }

  private func WebAllowed() -> Bool {
    let net = GameInstance.GetNetworkGameSystem();
    return IsDefined(net) && net.ConfigNumber("webui", 1.0) > 0.5 && !this.webGaveUp && VantorelUI_IsReady();
  }

  private func OpenWeb() {
    this.webConfirm = false;
    if this.formOpen {
      this.formStep = Max(this.formStep, 1);
    } else {
      this.PrepareWebList();
    }
    this.page = VantorelCharacterPage.Open(this);
  }

  // The card of the character just created, else the chosen one while it is still in the list.
  private func PrepareWebList() {
    let i = 0;
    while IsDefined(this.lastCreated) && i < ArraySize(this.characters) {
      if this.characters[i].id == this.lastCreated.id {
        this.webSlot = i;
      }
      i += 1;
    }
    if this.webSlot < 0 || this.webSlot >= ArraySize(this.characters) {
      this.webSlot = 0;
    }
    this.webStatus = "";
    this.webNeutral = false;
  }

  // The page did not say it was shown: the ink screen takes over a second later, for the rest
  // of the session.
  public func OnWebUnanswered() {
    this.webGaveUp = true;
    this.Log("the character page did not answer, the ink screen takes over");
    this.CloseScreen();
    this.Schedule(n"open", 1.0);
  }

  public func IsWebScreen() -> Bool {
    return IsDefined(this.page);
  }

  private func CloseScreen() {
    let screen = this.screen;
    this.screen = null;
    this.screenShown = false;
    this.ClosePage();
    if IsDefined(screen) {
      screen.Dismiss();
    }
  }

  private func ClosePage() {
    let page = this.page;
    this.page = null;
    if IsDefined(page) {
      page.Close();
    }
  }

  // The open screen draws the new state: the page gets it, or the ink popup redraws.
  private func ShowScreen() {
    if IsDefined(this.page) {
      this.page.Data();
    } else if IsDefined(this.screen) {
      this.screen.Refresh();
    }
  }

  public func OnScreenShown(screen: ref<VantorelCharacterScreen>) {
    if this.screen == screen {
      this.screenShown = true;
    }
  }

  public func OnScreenClosed(screen: ref<VantorelCharacterScreen>) {
    this.MirrorScreenGone();
    if this.screen == screen {
      this.screen = null;
      this.screenShown = false;
      this.ClosePage();
    }
  }

  // The stage behind the screen: the player waits on a city vista, invulnerable, with the
  // preview figure; see StageFlow.reds.
  public func EnterStage() {
    if this.stageActive {
      return;
    }
    this.StartStage();
  }

  // The chosen character goes to a street spawn point after a fresh start.
  public func LeaveStage() {
    if !this.stageActive {
      return;
    }
    this.EndStage();
  }

  // The chosen character starts anew, with the server's items and a fresh character's
  // progression; the game's notices of it stay away for 5 s.
  private func FreshStart() {
    this.quietUntil = this.Now() + 5.0;
    VantorelInventory.Wipe(this.GetGameInstance());
    VantorelResetProgression(this.GetGameInstance());
  }

  // The character the screens show; a figure on the stage is rebuilt for one with a saved look.
  public func PreviewCharacter(character: ref<VantorelCharacter>) {
    this.shown = character;
    if this.previewOn && IsDefined(character) && (!Equals(character.appearance, "") || !Equals(character.body, "")) {
      this.Schedule(n"previewrebuild", 1.5);
    }
  }

  public func GetShown() -> ref<VantorelCharacter> {
    return this.shown;
  }

  // The preview figure turns with the player's drag.
  public func RotatePreview(degrees: Float) {
    this.previewYaw += degrees;
    this.TurnFigure(degrees);
  }

  public func PreviewYaw() -> Float {
    return this.previewYaw;
  }

  // The saved look goes back on the player through the game's editor, hidden, once he stands.
  private func StartLookPass() {
    this.lookState = 0;
    this.BeginLookWait();
  }

  // The wizard's last step, the game's appearance editor.
  public func OpenMirror() {
    this.formStep = 3;
    this.BeginMirror();
  }

  // The editor was not entered 4 s after the request: the character gets the base look.
  private func EditorCheck() {
    if !this.inEditor || this.lookMirror || this.mirrorEntered || this.Now() - this.mirrorAskedAt < 3.9 {
      return;
    }
    this.inEditor = false;
    this.mirrorRequested = false;
    this.draftAppearance = "";
    this.RequestCreate();
    this.Notify("Редактор внешности не открылся, персонаж создан с базовой внешностью", 6.0);
    this.TryOpen();
  }

  // "New": an empty draft in an open form, while the account has a free slot.
  public func NewCharacter() -> Bool {
    if ArraySize(this.characters) >= this.maxSlots {
      return false;
    }
    this.ResetDraft();
    this.formOpen = true;
    return true;
  }

  public func ResetDraft() {
    this.draftName = "";
    this.draftSurname = "";
    this.draftFemale = false;
    this.draftBackstory = "";
    this.draftAppearance = "";
    this.draftOrigin = "";
    this.formStep = 1;
    this.lastError = "";
  }

  // The wizard's Next: the names on step 1, the origin on step 2 (which opens the editor).
  public func WizardNext() -> Bool {
    if this.formStep <= 1 {
      if !VantorelCharacterRules.NameFits(this.draftName) || !VantorelCharacterRules.NameFits(this.draftSurname) {
        this.lastError = VantorelCharacterRules.NameError();
        return false;
      }
      this.lastError = "";
      this.formStep = 2;
      return true;
    }
    if !VantorelOrigins.IsOrigin(this.draftOrigin) {
      this.lastError = VantorelCharacterRules.OriginError();
      return false;
    }
    this.lastError = "";
    this.OpenMirror();
    return true;
  }

  // The wizard's Back: one step back, or to the list from step 1.
  public func WizardBack() {
    if this.formStep <= 1 {
      this.formOpen = false;
      return;
    }
    this.formStep -= 1;
  }

  public func RequestList() {
    this.waitingList = true;
    this.Send("LIST");
  }

  public func RequestCreate() {
    let game = this.GetGameInstance();
    let net = GameInstance.GetNetworkGameSystem();
    let player = GetPlayer(game);
    let body = "";
    if IsDefined(net) && IsDefined(player) {
      body = VantorelAvatarCapture.CaptureLook(net, player);
      if Equals(body, "") {
        body = VantorelAvatarCapture.Capture(net, player);
      }
    }
    this.draftCreating = true;
    this.Send(VantorelCharacterRules.CreateText(this.draftName, this.draftSurname, this.draftFemale, this.draftBackstory,
      this.Framed("appearance", this.draftAppearance), this.draftOrigin, this.Framed("body", body)));
  }

  // A field with a separator inside would break the CREATE record: it goes empty instead.
  private func Framed(what: String, field: String) -> String {
    if VantorelCharacterRules.Framable(field) {
      return field;
    }
    this.Log("the " + what + " holds a field or record separator and is sent empty");
    return "";
  }

  // The first press only arms the deletion; a second press on the same character sends it. A
  // record whose id was no number (-1, the value of no armed delete) names nothing to delete.
  public func RequestDelete(id: Int32) -> Bool {
    if id < 0 {
      return false;
    }
    if this.deleteArmed != id {
      this.deleteArmed = id;
      this.lastError = "Удаление нельзя отменить";
      return false;
    }
    this.deleteArmed = -1;
    this.lastError = "";
    this.Send("DELETE|" + IntToString(id));
    return true;
  }

  // Another character chosen: a delete armed for the earlier one must be armed again.
  public func DisarmDelete() {
    if this.deleteArmed == -1 {
      return;
    }
    this.deleteArmed = -1;
    this.lastError = "";
  }

  public func IsDeleteArmed(id: Int32) -> Bool {
    return this.deleteArmed == id;
  }

  public func RequestSelect(id: Int32) {
    this.Send("SELECT|" + IntToString(id));
  }

  public func IsPlaying() -> Bool {
    return IsDefined(this.selected);
  }

  // The character being played; null while none is.
  public func GetSelected() -> ref<VantorelCharacter> {
    return this.selected;
  }

  public func GetCharacters() -> array<ref<VantorelCharacter>> {
    return this.characters;
  }

  public func GetMaxSlots() -> Int32 {
    return this.maxSlots;
  }

  public func IsListReceived() -> Bool {
    return this.listReceived;
  }

  public func IsQuiet() -> Bool {
    return this.Now() < this.quietUntil;
  }

  // Whether the player's look can be read: 0 not yet, 1 the live look, 2 the stored one.
  public func LookState() -> Int32 {
    return this.lookState;
  }

  // The character stage or its preview figure is on.
  public func IsOnStage() -> Bool {
    return this.stageActive || this.previewOn;
  }

  public func IsInMirror() -> Bool {
    return this.inEditor;
  }

  public func IsLookMirror() -> Bool {
    return this.lookMirror;
  }

  // A page command of this system's group: the whole event name and the payload. The list's
  // commands act only while the form is closed, the form's only while it is open. Each accepted
  // press clicks, except typing, turning and Back; each change is sent back to the page.
  public func OnWeb(event: String, payload: String) {
    let list = !this.formOpen;
    if Equals(event, "chars:shown") {
      if IsDefined(this.page) {
        this.page.Acknowledge();
      }
      return;
    }
    if Equals(event, "chars:turn") {
      // Only a plain number: "nan" or "inf" would spin the figure away.
      if VantorelNumbers.IsNumber(payload) {
        this.RotatePreview(StringToFloat(payload) * 0.6);
      }
      return;
    }
    if Equals(event, "chars:quit") {
      this.Press();
      let net = GameInstance.GetNetworkGameSystem();
      if IsDefined(net) {
        net.QuitGame();
      }
      return;
    }
    if list && Equals(event, "chars:pick") {
      this.WebPick(VantorelCharacter.Number(payload, -1));
    } else if list && Equals(event, "chars:play") {
      this.WebPlay(VantorelCharacter.Number(payload, -1));
    } else if list && Equals(event, "chars:delete") {
      this.WebDelete(VantorelCharacter.Number(payload, -1));
    } else if !list && Equals(event, "chars:draft") {
      this.TakeDraft(payload);
      this.ShowScreen();
    } else if !list && Equals(event, "chars:body") {
      this.Press();
      this.draftFemale = Equals(payload, "f");
      this.ShowScreen();
    } else if !list && Equals(event, "chars:origin") && VantorelOrigins.IsOrigin(payload) {
      this.Press();
      this.draftOrigin = payload;
      this.lastError = "";
      this.ShowScreen();
    } else if !list && Equals(event, "chars:back") {
      this.WizardBack();
      this.ShowScreen();
    } else if !list && Equals(event, "chars:next") {
      this.Press();
      this.WizardNext();
      this.ShowScreen();
    }
  }

  // A character card is chosen; an empty one opens the form while the account has a free slot,
  // and with none only redraws.
  private func WebPick(slot: Int32) {
    if slot < 0 {
      return;
    }
    if slot >= ArraySize(this.characters) {
      if ArraySize(this.characters) < this.maxSlots {
        this.Press();
        this.formOpen = true;
        this.formStep = Max(this.formStep, 1);
      }
      this.ShowScreen();
      return;
    }
    this.Press();
    this.webSlot = slot;
    this.webConfirm = false;
    this.DisarmDelete();
    this.webStatus = "";
    this.webNeutral = false;
    this.PreviewCharacter(this.characters[slot]);
    this.ShowScreen();
  }

  private func WebPlay(slot: Int32) {
    if slot < 0 || slot >= ArraySize(this.characters) {
      return;
    }
    this.Press();
    this.webStatus = "Вход в город…";
    this.webNeutral = true;
    this.RequestSelect(this.characters[slot].id);
    this.ShowScreen();
  }

  // The first press arms the card (a press on another card moves the arm); a second press on
  // the armed card deletes.
  private func WebDelete(slot: Int32) {
    if slot < 0 || slot >= ArraySize(this.characters) {
      return;
    }
    this.Press();
    let character = this.characters[slot];
    if this.RequestDelete(character.id) {
      this.webConfirm = false;
      this.webStatus = "";
    } else {
      this.webSlot = slot;
      this.webConfirm = true;
      this.webStatus = "Удаление нельзя отменить";
      this.PreviewCharacter(character);
    }
    this.webNeutral = false;
    this.ShowScreen();
  }

  private func Press() {
    GameInstance.GetAudioSystem(this.GetGameInstance()).Play(n"ui_menu_onpress");
  }

  // The page's draft: the name and the surname on the first two lines, the backstory (its own
  // line breaks kept) after them.
  private func TakeDraft(text: String) {
    let lines = StrSplit(text, "\n");
    let count = ArraySize(lines);
    this.draftName = count > 0 ? lines[0] : "";
    this.draftSurname = count > 1 ? lines[1] : "";
    let backstory = "";
    let i = 2;
    while i < count {
      backstory = i == 2 ? lines[i] : backstory + "\n" + lines[i];
      i += 1;
    }
    this.draftBackstory = backstory;
  }

  public func Log(text: String) {
    let net = GameInstance.GetNetworkGameSystem();
    if IsDefined(net) {
      net.Log("[chars] " + text);
    }
  }

  public func Notify(text: String, seconds: Float) {
    VantorelRpScreen.Message(this.GetGameInstance(), text, seconds);
  }

  // F9 writes where the player stands, for placing the stage's points.
  private cb func OnKey(evt: ref<KeyInputEvent>) {
    if !Equals(evt.GetAction(), EInputAction.IACT_Release) || !Equals(evt.GetKey(), EInputKey.IK_F9) {
      return;
    }
    let player = GetPlayer(this.GetGameInstance());
    if !IsDefined(player) {
      return;
    }
    let at = player.GetWorldPosition();
    let yaw = VantorelRpScreen.Yaw(player);
    this.Log("player at " + FloatToStringPrec(at.X, 3) + " " + FloatToStringPrec(at.Y, 3) + " " + FloatToStringPrec(at.Z, 3) + ", heading " + FloatToStringPrec(yaw, 1));
    this.Notify("Координаты записаны в лог: " + FloatToStringPrec(at.X, 1) + " " + FloatToStringPrec(at.Y, 1) + " " + FloatToStringPrec(at.Z, 1), 3.0);
  }

  public func Schedule(action: CName, delay: Float) {
    let timer = new VantorelCharacterDelay();
    timer.system = this;
    timer.action = action;
    let game = this.GetGameInstance();
    if Equals(action, n"copydress") || Equals(action, n"copymorph") {
      NetworkGameSystem.Later(game, timer, delay);
      return;
    }
    GameInstance.GetDelaySystem(game).DelayCallback(timer, delay, false);
  }

  public func OnDelay(action: CName) {
    if Equals(action, n"open") {
      this.TryOpen();
    } else if Equals(action, n"watchdog") {
      this.Watchdog();
    } else if Equals(action, n"volume") {
      VantorelLoadingVolume.RestoreIfMuted();
    } else if Equals(action, n"editorcheck") {
      this.EditorCheck();
    } else if Equals(action, n"stageprobe") {
      this.ProbeStage();
    } else if Equals(action, n"previewon") {
      this.PreviewOn();
    } else if Equals(action, n"camparent") {
      this.TakeCameraParent();
    } else if Equals(action, n"camframe") {
      this.CameraFrame();
    } else if Equals(action, n"copydress") {
      this.DressFigure();
    } else if Equals(action, n"copymorph") {
      this.MorphFigure();
    } else if Equals(action, n"previewrebuild") {
      this.RebuildFigure();
    } else if Equals(action, n"mirroropen") {
      this.RequestMirror();
    } else if Equals(action, n"mirrorfallback") {
      this.MirrorFallback();
    } else if Equals(action, n"mirrordirect") {
      this.OpenMirrorDirect();
    } else if Equals(action, n"reopen") {
      this.ReopenAfterMirror();
    } else if Equals(action, n"lookwait") {
      this.LookWaitStep();
    } else if Equals(action, n"lookpass") {
      this.LookPass();
    } else if Equals(action, n"lookguard") {
      this.LookGuard();
    } else if Equals(action, n"lookcapture") {
      this.CaptureRestoredLook();
    } else if Equals(action, n"benchview") {
      this.ShowBenchView();
    }
  }

  private func Send(text: String) {
    let net = GameInstance.GetNetworkGameSystem();
    if IsDefined(net) {
      net.SendCharacterPacket(text);
    }
  }

  private func Now() -> Float {
    return VantorelRpScreen.Now(this.GetGameInstance());
  }
}

module Vantorel.Characters

import Vantorel.Network.Managers.NetworkGameSystem
import Vantorel.Story.VantorelLoadingVolume
import Vantorel.Rp.VantorelRpScreen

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

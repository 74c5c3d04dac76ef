module Vantorel.World

// A door sync call that came from one of the game's worker threads, run on the game thread.
// Kinds: 1 register, 2 unregister, 3 a mode 1 line, 4 a mode 2 line, 5 a local change, 6 an
// automatic close.
public class VantorelDoorCall extends DelayCallback {
  public let sync: wref<VantorelDoorSync>;
  public let kind: Int32;
  public let door: ref<Door>;
  public let ps: ref<DoorControllerPS>;
  public let text: String;
  public let open: Bool;

  public static func OfDoor(sync: ref<VantorelDoorSync>, kind: Int32, door: ref<Door>, text: String) -> ref<VantorelDoorCall> {
    let call = VantorelDoorCall.Make(sync, kind);
    call.door = door;
    call.text = text;
    return call;
  }

  public static func Packet(sync: ref<VantorelDoorSync>, kind: Int32, key: String, open: Bool) -> ref<VantorelDoorCall> {
    let call = VantorelDoorCall.Make(sync, kind);
    call.text = key;
    call.open = open;
    return call;
  }

  // `open` here: whether the player's own toggle made the change.
  public static func Local(sync: ref<VantorelDoorSync>, ps: ref<DoorControllerPS>, byPlayer: Bool) -> ref<VantorelDoorCall> {
    let call = VantorelDoorCall.Make(sync, 5);
    call.ps = ps;
    call.open = byPlayer;
    return call;
  }

  public func Call() {
    let sync = this.sync;
    if !IsDefined(sync) {
      return;
    }
    switch this.kind {
      case 1:
        sync.Register(this.door);
        break;
      case 2:
        sync.Unregister(this.door);
        break;
      case 3:
        sync.OnPacket(this.text, this.open);
        break;
      case 4:
        sync.OnPacket2(this.text, this.open);
        break;
      case 5:
        // The change is told as the door stands now: a later one on the worker replaced it.
        this.ps.m_vantorelLocal = false;
        sync.OnLocalChange(this.ps, this.ps.IsOpen(), this.open);
        break;
      default:
        sync.NoteAutoClose(this.door, this.text);
    }
  }

  private static func Make(sync: ref<VantorelDoorSync>, kind: Int32) -> ref<VantorelDoorCall> {
    let call = new VantorelDoorCall();
    call.sync = sync;
    call.kind = kind;
    return call;
  }
}

// How an entity is built, as the scripts read it: its components' bindings, the character customization system's state and options, and the
// event that hides or shows an entity.

public native class entITransformBinding extends IScriptable {
  native let bindName: CName;
}

// Bound to a slot of the parent's skeleton.
public native class entHardTransformBinding extends entITransformBinding {
  native let slotName: CName;
}

public native class entSkinningBinding extends entITransformBinding {}

// The part of the body an option shapes.
enum gameuiCharacterCustomizationBodyPart {
  Head = 0,
  Body = 1,
  Arms = 2,
}

public native class gameuiCharacterCustomizationInfo extends IScriptable {
  native let name: CName;
}

// An appearance option names the definitions of its customization resource, a morph option its
// morphs; the current index is -1 when none is chosen. An option without info is none the editor
// shows.
public native class CharacterCustomizationOption extends IScriptable {
  native let info: ref<gameuiCharacterCustomizationInfo>;
  native let editable: Bool;
  native let isActive: Bool;
  native let bodyPart: gameuiCharacterCustomizationBodyPart;
  public final native func GetName() -> CName;
  public final native func IsMorph() -> Bool;
  public final native func GetResourceHash() -> Uint64;
  public final native func GetCurrentIndex() -> Int32;
  public final native func GetNames() -> array<CName>;
}

public native class CharacterCustomizationSystem extends IGameSystem {
  // The player's finished customization; null before the player was customized.
  public final native func GetState() -> ref<IScriptable>;
  public final native func IsMale() -> Bool;
  // Group 0 head, 1 body, 2 arms.
  public final native func GetOptions(group: Int32) -> array<ref<CharacterCustomizationOption>>;
  // The options of the groups asked for, head, body and arms in that order.
  public final native func GetUnitedOptions(head: Bool, body: Bool, arms: Bool) -> array<ref<CharacterCustomizationOption>>;
  // Chooses the option's name of that index; an index beyond its names changes nothing.
  public final native func ApplyChangeToOption(option: ref<CharacterCustomizationOption>, newIndex: Uint32);
  // Keeps the player as he is instead of rebuilding him from the editor's state.
  public final native func CancelFinalizedStateUpdate();
}

// Queued on an entity: hides it or shows it again.
public native class EntityVisibilityEvent extends Event {
  native let visible: Bool;
}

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

// An appearance option names the definitions of its customization resource, a morph option its
// morphs; the current index is -1 when none is chosen.
public native class CharacterCustomizationOption extends IScriptable {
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
}

// Queued on an entity: hides it or shows it again.
public native class EntityVisibilityEvent extends Event {
  native let visible: Bool;
}

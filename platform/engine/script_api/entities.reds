// Entities as the engine registers them: Entity, GameObject, the puppets and the items they
// hold, with the ids that name entities and items, and the components that the scripts reach.

public native struct EntityID {
  native let hash: Uint64;
  public static native func IsDefined(id: EntityID) -> Bool;
  public static native func GetHash(id: EntityID) -> Uint64;
  // The id as a log line shows it: the hash in decimal.
  public static native func ToDebugString(id: EntityID) -> String;
}

public native struct ItemID {
  // The item's record.
  public static native func GetTDBID(itemID: ItemID) -> TweakDBID;
  // A new item of the record.
  public static native func FromTDBID(record: TweakDBID) -> ItemID;
  // False for the empty id.
  public static native func IsValid(itemID: ItemID) -> Bool;
}

public native class Entity extends IScriptable {
  public final native func GetEntityID() -> EntityID;
  public final native func GetWorldPosition() -> Vector4;
  public final native func GetWorldOrientation() -> Quaternion;
  public final native func GetLinearVelocity() -> Vector4;
  // Whether the entity is in the world (spawned and streamed in).
  public final native func IsAttached() -> Bool;
  // The engine raises the event on the entity at the next frame: each of its callbacks
  // ("cb func") whose one parameter takes the event's class.
  public final native func QueueEvent(evt: ref<Event>);
  // The template the entity was built from.
  public final native func GetTemplatePath() -> ResRef;
}

public native class GameObject extends Entity {
  // Raised by the engine as the object attaches to the world and as it leaves it.
  protected cb func OnGameAttached() -> Bool {
    return true;
  }
  protected cb func OnDetach() -> Bool {
    return true;
  }
  // True for the local player's puppet.
  public final native func IsPlayer() -> Bool;
  public final native func GetAnimationControllerComponent() -> ref<AnimationControllerComponent>;
  public final native func GetSlotComponent() -> ref<SlotComponent>;
  // Whether the player's scanner shows the object; every object may be scanned here.
  public func ShouldShowScanner() -> Bool {
    return true;
  }
  private let attitudeAgent: ref<AttitudeAgent>;
  private let timeDilationProfile: String;
  // The time dilation profile the object asked for; "" for none.
  public final func GetTimeDilationProfile() -> String {
    return this.timeDilationProfile;
  }
  public final func SetTimeDilationProfile(profile: String) {
    this.timeDilationProfile = profile;
  }
  // A voice line by its name, spoken by the object.
  public static func PlayVoiceOver(self: ref<GameObject>, voName: CName, debugInitialContext: CName) {
    GameObjectAudio.PlaySound(self, voName);
  }
  public final func GetAttitudeAgent() -> ref<AttitudeAgent> {
    if !IsDefined(this.attitudeAgent) {
      this.attitudeAgent = new AttitudeAgent();
      this.attitudeAgent.owner = this.GetEntityID();
    }
    return this.attitudeAgent;
  }
}

public native class gamePuppet extends GameObject {}

public native class ScriptedPuppet extends gamePuppet {
  // A dead character is looted like a container, highlighted and outlined as loot.
  public func IsContainer() -> Bool {
    return this.IsDead();
  }
  public func GetDefaultHighlight() -> ref<FocusForcedHighlightData> {
    if !this.IsDead() {
      return null;
    }
    let highlight = new FocusForcedHighlightData();
    highlight.outlineType = EFocusOutlineType.ITEM;
    return highlight;
  }
  public func GetCurrentOutline() -> EFocusOutlineType {
    return this.IsDead() ? EFocusOutlineType.ITEM : EFocusOutlineType.INVALID;
  }
  public final native func IsDead() -> Bool;
  public final native func GetAIControllerComponent() -> ref<AIHumanComponent>;
  public final native func GetPuppetStateBlackboard() -> ref<IBlackboard>;
  public final native func Kill(instigator: ref<GameObject>, skipNpcDeathAnim: Bool, disableNPCRagdoll: Bool);
  // The item the puppet holds in its right hand; null for empty hands.
  public final native func GetActiveWeapon() -> ref<WeaponObject>;
  public final native func EnableCollision(on: Bool);
  private let senses: ref<SenseComponent>;
  private let targetTracker: ref<TargetTrackerComponent>;
  private let reactions: ref<ReactionManagerComponent>;
  private let ragdoll: ref<RagdollComponent>;
  private let hitReactions: ref<HitReactionComponent>;
  public final func GetHitReactionComponent() -> ref<HitReactionComponent> {
    if !IsDefined(this.hitReactions) {
      this.hitReactions = new HitReactionComponent();
      this.hitReactions.owner = this;
    }
    return this.hitReactions;
  }
  public final func GetSensesComponent() -> ref<SenseComponent> {
    if !IsDefined(this.senses) {
      this.senses = new SenseComponent();
    }
    return this.senses;
  }
  public final func GetTargetTrackerComponent() -> ref<TargetTrackerComponent> {
    if !IsDefined(this.targetTracker) {
      this.targetTracker = new TargetTrackerComponent();
    }
    return this.targetTracker;
  }
  public final func GetStimReactionComponent() -> ref<ReactionManagerComponent> {
    if !IsDefined(this.reactions) {
      this.reactions = new ReactionManagerComponent();
      this.reactions.owner = this;
    }
    return this.reactions;
  }
  public final func GetRagdollComponent() -> ref<RagdollComponent> {
    if !IsDefined(this.ragdoll) {
      this.ragdoll = new RagdollComponent();
    }
    return this.ragdoll;
  }
  // After the game applied the damage to the health pool (here the stand-in applies it).
  protected cb func OnDamageReceived(evt: ref<gameDamageReceivedEvent>) -> Bool {
    let pools = GameInstance.GetStatPoolsSystem(GetGameInstance());
    let id = ToStatsObjectID(this.GetEntityID());
    let health = pools.GetStatPoolValue(id, gamedataStatPoolType.Health, true);
    pools.RequestSettingStatPoolValue(id, gamedataStatPoolType.Health, MaxF(0.0, health - evt.totalDamageReceived), null, true);
    return true;
  }  // What a character leaves to loot (npc_loot.reds): its death, the items added to it, the
  // quality shown of its loot, its loot interaction, the player taking everything and the
  // character dropping what it holds.
  private let incapacitated: Bool;
  private let lootInteraction: Bool;
  protected cb func OnDeath(evt: ref<gameDeathEvent>) -> Bool {
    this.UpdateLootInteraction();
    return true;
  }
  protected cb func OnItemAddedEvent(evt: ref<ItemAddedEvent>) -> Bool {
    this.UpdateLootInteraction();
    return true;
  }
  public final func IsIncapacitated() -> Bool {
    return this.incapacitated;
  }
  protected final func SetIncapacitated() {
    this.incapacitated = true;
  }
  // Neither dead nor incapacitated.
  public final func IsActive() -> Bool {
    return !this.IsDead() && !this.incapacitated;
  }
  // Whether the body holds anything worth showing as loot.
  protected func EvaluateLootQuality() -> Bool {
    let items: array<ref<gameItemData>>;
    GameInstance.GetTransactionSystem(GetGameInstance()).GetItemList(this, items);
    return ArraySize(items) > 0;
  }
  // An inactive body with items can be looted.
  protected func UpdateLootInteraction() {
    this.lootInteraction = !this.IsActive() && this.EvaluateLootQuality();
  }
  public final func IsLootInteractionOn() -> Bool {
    return this.lootInteraction;
  }
  public final func SetLootInteraction(on: Bool) {
    this.lootInteraction = on;
  }
  // The player takes everything the body holds.
  protected func LootAllItems() {
    let game = GetGameInstance();
    let transactions = GameInstance.GetTransactionSystem(game);
    let items: array<ref<gameItemData>>;
    transactions.GetItemList(this, items);
    for item in items {
      transactions.RemoveItem(this, item.GetID(), item.GetQuantity());
      transactions.GiveItem(GetPlayer(game), item.GetID(), item.GetQuantity());
    }
    this.UpdateLootInteraction();
  }
  // The weapon in the hand falls to the ground; false with empty hands.
  protected func DropHeldItems() -> Bool {
    return GameInstance.GetTransactionSystem(GetGameInstance()).RemoveItemFromSlot(this, t"AttachmentSlots.WeaponRight");
  }
}

public importonly native class PlayerPuppet extends ScriptedPuppet {
  // Raised by the engine once the spawned player is shown.
  protected cb func OnMakePlayerVisibleAfterSpawn(evt: ref<EndGracePeriodAfterSpawn>) -> Bool {
    return true;
  }
  protected cb func OnGameAttached() -> Bool {
    return super.OnGameAttached();
  }
  protected cb func OnDetach() -> Bool {
    return super.OnDetach();
  }
  protected cb func OnHit(evt: ref<gameHitEvent>) -> Bool {
    return true;
  }
  // The player's input, getting into and out of vehicles, and items put on and taken off.
  protected cb func OnAction(action: ref<ListenerAction>, consumer: ref<ListenerActionConsumer>) -> Bool {
    return false;
  }
  protected cb func OnMountingEvent(evt: ref<MountingEvent>) -> Bool {
    return true;
  }
  protected cb func OnUnmountingEvent(evt: ref<UnmountingEvent>) -> Bool {
    return true;
  }
  protected func OnItemEquipped(slot: TweakDBID, item: ItemID) {}
  protected func OnItemUnequipped(slot: TweakDBID, item: ItemID) {}
}

public native class NPCPuppet extends ScriptedPuppet {
  public final native func SetStance(stance: gamedataNPCStanceState);
  // The scanner's data chunks for the NPC; true when there are some to show.
  public func CompileScannerChunks() -> Bool {
    return true;
  }
  private let highLevelState: gamedataNPCHighLevelState;
  private let ragdolling: Bool;
  private let reactionPreset: CName;
  public final func GetHighLevelStateFromBlackboard() -> gamedataNPCHighLevelState {
    return this.highLevelState;
  }
  public final func ChangeHighLevelState(state: gamedataNPCHighLevelState) {
    this.highLevelState = state;
  }
  public final func IsRagdolling() -> Bool {
    return this.ragdolling;
  }
  // The mapping of the last preset swap; none before one.
  public final func GetReactionPresetMapping() -> CName {
    return this.reactionPreset;
  }
  protected cb func OnReactionPresetSwap(evt: ref<ReactionPresetSwapEvent>) -> Bool {
    this.reactionPreset = evt.mappingName;
    return true;
  }
  protected cb func OnRagdollDisable(evt: ref<RagdollDisableEvent>) -> Bool {
    this.ragdolling = false;
    return true;
  }
  protected cb func OnRagdollForce(evt: ref<RagdollForceEvent>) -> Bool {
    if this.GetRagdollComponent().IsEnabled() {
      this.ragdolling = true;
    }
    return true;
  }
  protected cb func OnHit(evt: ref<gameHitEvent>) -> Bool {
    return true;
  }
  protected func OnIncapacitated() {
    this.SetIncapacitated();
    this.UpdateLootInteraction();
  }
}

public native class ItemObject extends GameObject {
  private let lootHighlighted: Bool;
  // The empty id for an item lying in the world.
  public final native func GetItemID() -> ItemID;
  // The drop that holds the item; null for an item on its own.
  public final native func GetConnectedItemDrop() -> ref<gameItemDropObject>;
  // An item of a drop is looted as its drop is.
  public func DeterminGameplayRole() -> EGameplayRole {
    return IsDefined(this.GetConnectedItemDrop()) ? EGameplayRole.Loot : EGameplayRole.None;
  }
  public func IsContainer() -> Bool {
    return IsDefined(this.GetConnectedItemDrop());
  }
  public func GetDefaultHighlight() -> ref<FocusForcedHighlightData> {
    let highlight = new FocusForcedHighlightData();
    highlight.outlineType = EFocusOutlineType.ITEM;
    return highlight;
  }
  public func GetCurrentOutline() -> EFocusOutlineType {
    return EFocusOutlineType.ITEM;
  }
  public func ToggleLootHighlight(enable: Bool) {
    this.lootHighlighted = enable;
  }
  public func IsLootHighlighted() -> Bool {
    return this.lootHighlighted;
  }
}

public native class WeaponObject extends ItemObject {
  // The weapon's own AI shot from a start point in a direction.
  public final native func ShootStraight(start: Vector4, direction: Vector4);
}

public native class IComponent extends IScriptable {}

public native class SlotComponent extends IComponent {
  // The slot's world position with W 1; zero (W 0) when the slot is missing.
  public final native func GetSlotWorldPosition(slotName: CName) -> Vector4;
}

enum gamedataNPCStanceState {
  Cover = 0,
  Crouch = 1,
  Stand = 2,
  Swim = 3,
  Vehicle = 4,
  VehicleWindow = 5,
}

// The events of what a character or a container gets to loot (item_drops.h, attachment_slots.h,
// ai_controller.h); the characters' own loot methods are theirs (entities.reds).

public native class gameDeathEvent extends Event {}

// An item reached a character or a container.
public native class ItemAddedEvent extends Event {
  native let itemID: ItemID;
}

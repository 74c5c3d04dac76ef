module Vantorel.World

// Map pin ids to what belongs to them, in a table of open addressing: a pin controller's update
// looks its pin up on every frame, and a walk over hundreds of pins per pin made the open map crawl.
// The table stays at most half full, so that a search always meets a free slot.
public class VantorelMapPinIndex {
  private let keys: array<Uint64>;
  private let items: array<ref<IScriptable>>;
  private let used: array<Bool>;
  private let count: Int32;

  public func Find(id: NewMappinID) -> ref<IScriptable> {
    let at = this.Slot(id.value);
    return at >= 0 && this.used[at] ? this.items[at] : null;
  }

  // Replaces what the id had.
  public func Put(id: NewMappinID, item: ref<IScriptable>) {
    if (this.count + 1) * 2 > ArraySize(this.keys) {
      this.Grow();
    }
    let at = this.Slot(id.value);
    if !this.used[at] {
      this.used[at] = true;
      this.keys[at] = id.value;
      this.count += 1;
    }
    this.items[at] = item;
  }

  // The entries after the freed slot that could not sit at their own slot move back into it, so
  // that no search stops early at the gap.
  public func Drop(id: NewMappinID) {
    let gap = this.Slot(id.value);
    if gap < 0 || !this.used[gap] {
      return;
    }
    this.Free(gap);
    this.count -= 1;
    let size = ArraySize(this.keys);
    let next = (gap + 1) % size;
    while this.used[next] {
      let home = this.Home(this.keys[next]);
      let stays = gap <= next ? gap < home && home <= next : gap < home || home <= next;
      if !stays {
        this.keys[gap] = this.keys[next];
        this.items[gap] = this.items[next];
        this.used[gap] = true;
        this.Free(next);
        gap = next;
      }
      next = (next + 1) % size;
    }
  }

  public func Clear() {
    ArrayClear(this.keys);
    ArrayClear(this.items);
    ArrayClear(this.used);
    this.count = 0;
  }

  // The id's slot, or the free slot where it would go; -1 while the table is empty.
  private func Slot(value: Uint64) -> Int32 {
    let size = ArraySize(this.keys);
    if size == 0 {
      return -1;
    }
    let at = this.Home(value);
    while this.used[at] && this.keys[at] != value {
      at = (at + 1) % size;
    }
    return at;
  }

  private func Home(value: Uint64) -> Int32 {
    return Cast<Int32>(value % Cast<Uint64>(ArraySize(this.keys)));
  }

  private func Free(at: Int32) {
    this.used[at] = false;
    this.items[at] = null;
  }

  private func Grow() {
    let keys = this.keys;
    let items = this.items;
    let used = this.used;
    let size = Max(16, ArraySize(keys) * 2);
    this.Clear();
    ArrayResize(this.keys, size);
    ArrayResize(this.items, size);
    ArrayResize(this.used, size);
    let i = 0;
    while i < ArraySize(keys) {
      if used[i] {
        let at = this.Slot(keys[i]);
        this.used[at] = true;
        this.keys[at] = keys[i];
        this.items[at] = items[i];
        this.count += 1;
      }
      i += 1;
    }
  }
}

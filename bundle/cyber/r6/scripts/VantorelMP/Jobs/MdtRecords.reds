module Vantorel.Jobs

// One server record of the terminal, its fields split at "|" keeping empty ones.
public class VantorelMdtRecord {
  public let fields: array<String>;

  // Null when the record has fewer fields than its kind needs.
  public static func Read(text: String, least: Int32) -> ref<VantorelMdtRecord> {
    let fields = StrSplit(text, "|");
    if ArraySize(fields) < least {
      return null;
    }
    let record = new VantorelMdtRecord();
    record.fields = fields;
    return record;
  }

  public func Field(index: Int32) -> String {
    return index < ArraySize(this.fields) ? this.fields[index] : "";
  }

  public func Number(index: Int32) -> Int32 {
    return StringToInt(this.Field(index));
  }

  public func Flag(index: Int32) -> Bool {
    return Equals(this.Field(index), "1");
  }
}

// What the server last said for each of the terminal's views.
public class VantorelMdtData {
  // Wanted: public id, name, level, reason.
  public let wanted: array<ref<VantorelMdtRecord>>;
  // Calls: id, kind, caller, text, age (s), taken by, mine, x, y, z.
  public let calls: array<ref<VantorelMdtRecord>>;
  // The search answer: the person (public id, name, faction, rank, wanted level, reason, online,
  // in a cell, matches) and the entries (kind, time, amount, reason, officer, paid).
  public let searched: Bool;
  public let person: ref<VantorelMdtRecord>;
  public let entries: array<ref<VantorelMdtRecord>>;
  // Fines: time, public id, name, amount, reason, officer, paid.
  public let fines: array<ref<VantorelMdtRecord>>;
  // Roster: public id, name, rank number, rank name, state, last seen.
  public let rosterKnown: Bool;
  public let factionName: String;
  public let ownRank: String;
  public let rosterLeader: Bool;
  public let members: array<ref<VantorelMdtRecord>>;
  // Ranks: rank number, rank name, salary.
  public let ranks: array<ref<VantorelMdtRecord>>;
  // Stash: "S", index, item id, qty; own items: "P", uid, item id, qty.
  public let stashKnown: Bool;
  public let stashName: String;
  public let treasury: String;
  public let stashLeader: Bool;
  public let stash: array<ref<VantorelMdtRecord>>;
  public let own: array<ref<VantorelMdtRecord>>;

  // Takes a terminal text; the tab whose view it feeds, empty for a text that is none of them.
  public func Take(text: String) -> String {
    let head = VantorelMenuText.Head(text);
    let records = VantorelMenuText.Records(text);
    if Equals(head, "MDT|WANTED") {
      this.wanted = VantorelMdtData.ReadAll(records, 4);
      return "wanted";
    }
    if Equals(head, "MDT|CALLS") {
      this.calls = VantorelMdtData.ReadAll(records, 10);
      return "calls";
    }
    if Equals(head, "MDT|FINES") {
      this.fines = VantorelMdtData.ReadAll(records, 7);
      return "fines";
    }
    if Equals(head, "MDT|PERSON") {
      this.TakePerson(records);
      return "base";
    }
    if Equals(head, "FAC|RANKS") {
      this.ranks = VantorelMdtData.ReadAll(records, 3);
      return "faction";
    }
    if StrBeginsWith(head, "FAC|ROSTER") {
      let fields = StrSplit(head, "|");
      this.rosterKnown = true;
      this.factionName = ArraySize(fields) > 2 ? fields[2] : "";
      this.ownRank = ArraySize(fields) > 3 ? fields[3] : "";
      this.rosterLeader = ArraySize(fields) > 4 && Equals(fields[4], "1");
      this.members = VantorelMdtData.ReadAll(records, 6);
      return "faction";
    }
    if StrBeginsWith(head, "STASH|") {
      this.TakeStash(head, records);
      return "stash";
    }
    return "";
  }

  public func FindCall(id: String) -> ref<VantorelMdtRecord> {
    for call in this.calls {
      if Equals(call.Field(0), id) {
        return call;
      }
    }
    return null;
  }

  public func FindMember(id: String) -> ref<VantorelMdtRecord> {
    for member in this.members {
      if Equals(member.Field(0), id) {
        return member;
      }
    }
    return null;
  }

  public func FindStash(index: String) -> ref<VantorelMdtRecord> {
    return VantorelMdtData.FindIn(this.stash, index);
  }

  public func FindOwn(uid: String) -> ref<VantorelMdtRecord> {
    return VantorelMdtData.FindIn(this.own, uid);
  }

  private func TakePerson(records: array<String>) {
    this.searched = true;
    this.person = ArraySize(records) > 0 ? VantorelMdtRecord.Read(records[0], 9) : null;
    ArrayClear(this.entries);
    let i = 1;
    while IsDefined(this.person) && i < ArraySize(records) {
      let entry = VantorelMdtRecord.Read(records[i], 6);
      if IsDefined(entry) {
        ArrayPush(this.entries, entry);
      }
      i += 1;
    }
  }

  private func TakeStash(head: String, records: array<String>) {
    let fields = StrSplit(head, "|");
    this.stashKnown = true;
    this.stashName = ArraySize(fields) > 1 ? fields[1] : "";
    this.treasury = ArraySize(fields) > 2 ? fields[2] : "0";
    this.stashLeader = ArraySize(fields) > 3 && Equals(fields[3], "1");
    ArrayClear(this.stash);
    ArrayClear(this.own);
    for text in records {
      let record = VantorelMdtRecord.Read(text, 4);
      if IsDefined(record) && Equals(record.Field(0), "S") {
        ArrayPush(this.stash, record);
      } else {
        if IsDefined(record) && Equals(record.Field(0), "P") {
          ArrayPush(this.own, record);
        }
      }
    }
  }

  private static func ReadAll(texts: array<String>, least: Int32) -> array<ref<VantorelMdtRecord>> {
    let records: array<ref<VantorelMdtRecord>>;
    for text in texts {
      let record = VantorelMdtRecord.Read(text, least);
      if IsDefined(record) {
        ArrayPush(records, record);
      }
    }
    return records;
  }

  // A stash or own-item record by its index or uid (the field after the letter).
  private static func FindIn(records: array<ref<VantorelMdtRecord>>, key: String) -> ref<VantorelMdtRecord> {
    for record in records {
      if Equals(record.Field(1), key) {
        return record;
      }
    }
    return null;
  }
}

module Vantorel.Jobs

// The server's NEAR answer: the players near the asker, for an invitation or the player menu.
@addMethod(VantorelJobsSystem)
private func OnNear(text: String) {
  let players = VantorelJobsNear.Read(text);
  let now = this.Now();
  if this.inviteUntil > now {
    this.inviteUntil = 0.0;
    this.InviteFrom(players);
    return;
  }
  if this.menuUntil <= now {
    this.Log("[jobs] NEAR answer not asked for");
    return;
  }
  this.menuUntil = 0.0;
  let player = GetPlayer(this.GetGameInstance());
  if !IsDefined(player) {
    return;
  }
  let view = GameInstance.GetCameraSystem(this.GetGameInstance()).GetActiveCameraForward();
  let own = Quaternion.GetForward(player.GetWorldOrientation());
  let target = VantorelNearTarget.Choose(players, player.GetWorldPosition(), view, own);
  if !IsDefined(target) {
    this.AtNobody();
    return;
  }
  let way = this.InTheWay();
  if StrLen(way) > 0 {
    this.Log("[jobs] player menu: " + way);
    return;
  }
  this.HideHint();
  this.menus.OpenPlayerMenu(target, this.kind, this.onDuty);
}

// The nearest player without a faction within 100 m: the server's list is already the asker's
// neighbourhood.
@addMethod(VantorelJobsSystem)
private func InviteFrom(players: array<ref<VantorelNearPlayer>>) {
  let player = GetPlayer(this.GetGameInstance());
  if !IsDefined(player) {
    return;
  }
  let feet = player.GetWorldPosition();
  let best: ref<VantorelNearPlayer>;
  let bestDistance = 100.0;
  for near in players {
    let distance = Vector4.Distance(near.position, feet);
    if StrLen(near.faction) == 0 && distance < bestDistance {
      best = near;
      bestDistance = distance;
    }
  }
  if !IsDefined(best) {
    this.Notify("Рядом нет игроков без фракции (до 4 м)", 4.0);
    return;
  }
  if StrContains(best.publicId, " ") {
    this.Log("[jobs] invitee id with a blank");
    return;
  }
  this.Send("/invite " + best.publicId);
}

// G at nobody: the own car's lock, then an officer's impound of the car nearby.
@addMethod(VantorelJobsSystem)
private func AtNobody() {
  if VantorelJobsLinks.TryCarLock(this.GetGameInstance()) {
    return;
  }
  if this.onDuty && Equals(this.kind, "police") {
    this.Send("/impound_near");
    return;
  }
  this.Notify("Посмотрите на игрока рядом (до 3 м) или подойдите к своей машине", 3.0);
}

public abstract class VantorelJobsNear {
  // "NEAR~id|name|x|y|z|cuffed|dragged|dead|wanted|faction~…"; records of fewer than 9 fields
  // are skipped, the faction may be missing.
  public static func Read(text: String) -> array<ref<VantorelNearPlayer>> {
    let players: array<ref<VantorelNearPlayer>>;
    for record in VantorelJobsText.Records(text) {
      let fields = StrSplit(record, "|");
      if ArraySize(fields) >= 9 {
        let near = new VantorelNearPlayer();
        near.publicId = fields[0];
        near.name = fields[1];
        near.position = VantorelJobsText.Position(fields, 2);
        near.cuffed = Equals(fields[5], "1");
        near.dragged = Equals(fields[6], "1");
        near.dead = Equals(fields[7], "1");
        near.wanted = VantorelJobsText.Whole(fields, 8, 0);
        near.faction = VantorelJobsText.At(fields, 9);
        ArrayPush(players, near);
      }
    }
    return players;
  }
}

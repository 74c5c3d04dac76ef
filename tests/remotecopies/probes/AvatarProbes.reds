module Vantorel.Tests.Avatars

import Vantorel.Network.Managers.*

// The avatar bodies' entries as one text ("kind name hash hash2 app bind slot chunks", entries
// separated by ";"), and the local player's captures.
public func TestParsedBody(body: String) -> String {
  let text = "";
  for part in VantorelAvatarBody.Parse(body) {
    let entry = part.kind + " " + part.name + " " + IntToString(part.hash) + " " + IntToString(part.hash2) + " " + part.app + " " + part.bind + " " + part.slot + " " + IntToString(part.chunks);
    text = Equals(text, "") ? entry : text + ";" + entry;
  }
  return text;
}

public func TestCapture() -> String {
  return VantorelAvatarCapture.Capture(GameInstance.GetNetworkGameSystem(), GetPlayer(GetGameInstance()));
}

public func TestCaptureLook() -> String {
  return VantorelAvatarCapture.CaptureLook(GameInstance.GetNetworkGameSystem(), GetPlayer(GetGameInstance()));
}

public func TestBodyParts(netId: String) -> Int32 {
  let profile = VantorelRemoteSync.Get(GetGameInstance()).FindProfile(netId);
  return IsDefined(profile) ? ArraySize(profile.bodyParts) : -1;
}

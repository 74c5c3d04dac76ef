module Vantorel.Tests.Characters

import Vantorel.Turf.VantorelTurfSystem
import Vantorel.Jobs.*
import Vantorel.Vehicles.VantorelVehicleSystem
import Vantorel.World.VantorelPlacesSystem
import Vantorel.Shops.VantorelShopSystem
import Vantorel.Rp.VantorelRpSystem
import Vantorel.Characters.*

// The feature systems that the character system routes to: each notes the text that reaches it
// and takes it when the test names that feature.
public static native func TestTakingFeature() -> String;

public func TestRoute(feature: String, text: String) -> Bool {
  Note(feature + " " + text);
  return Equals(TestTakingFeature(), feature);
}

@wrapMethod(VantorelTurfSystem)
public func OnPacket(text: String) -> Bool {
  return TestRoute("turf", text) || wrappedMethod(text);
}

@wrapMethod(VantorelCivilSystem)
public func OnPacket(text: String) -> Bool {
  return TestRoute("civil", text) || wrappedMethod(text);
}

@wrapMethod(VantorelVehicleSystem)
public func OnPacket(text: String) -> Bool {
  return TestRoute("vehicles", text) || wrappedMethod(text);
}

@wrapMethod(VantorelPlacesSystem)
public func OnPacket(text: String) -> Bool {
  return TestRoute("places", text) || wrappedMethod(text);
}

@wrapMethod(VantorelShopSystem)
public func OnPacket(text: String) -> Bool {
  return TestRoute("shops", text) || wrappedMethod(text);
}

@wrapMethod(VantorelWardrobeSystem)
public func OnPacket(text: String) -> Bool {
  return TestRoute("wardrobe", text) || wrappedMethod(text);
}

@wrapMethod(VantorelJobsSystem)
public func OnPacket(text: String) -> Bool {
  return TestRoute("jobs", text) || wrappedMethod(text);
}

@wrapMethod(VantorelRpSystem)
public func OnPacket(text: String) -> Bool {
  return TestRoute("rp", text) || wrappedMethod(text);
}

// The journal's tracked entry, as a story would leave it.
public func TestTrackQuest() {
  GameInstance.GetJournalManager(GetGameInstance()).TrackEntry(new gameJournalQuest());
}

public func TestQuestTracked() -> Bool {
  return IsDefined(GameInstance.GetJournalManager(GetGameInstance()).GetTrackedEntry());
}

// The character system's list, one at a time.
public func TestCharacterCount() -> Int32 {
  return ArraySize(VantorelCharacterSystem.Get(GetGameInstance()).GetCharacters());
}

public func TestCharacterAt(index: Int32) -> ref<VantorelCharacter> {
  let characters = VantorelCharacterSystem.Get(GetGameInstance()).GetCharacters();
  return characters[index];
}

public func TestOriginCount() -> Int32 {
  return ArraySize(VantorelOrigins.Codes());
}

module Vantorel.Story

// The story does not reach a player in a session: no quest calls ring and the journal tracks
// nothing and shows no quest notices.

// A quest call rings in its incoming or start phase unless the player placed it.
public func VantorelIsQuestCall(request: ref<TriggerCallRequest>) -> Bool {
  let phase = request.callPhase;
  if !Equals(phase, questPhoneCallPhase.IncomingCall) && !Equals(phase, questPhoneCallPhase.StartCall) {
    return false;
  }
  if request.isPlayerTriggered {
    return false;
  }
  return !Equals(request.caller, n"player") && !Equals(request.caller, n"Player");
}

@wrapMethod(PhoneSystem)
protected func OnTriggerCall(request: ref<TriggerCallRequest>) {
  if VantorelMP_IsActive() && VantorelIsQuestCall(request) {
    return;
  }
  wrappedMethod(request);
}

public func VantorelUntrackJournal(game: GameInstance) {
  let journal = GameInstance.GetJournalManager(game);
  if IsDefined(journal) && IsDefined(journal.GetTrackedEntry()) {
    journal.UntrackEntry();
  }
}

@wrapMethod(JournalNotificationQueue)
protected cb func OnJournalUpdate(entryHash: Uint32, className: CName) -> Bool {
  if VantorelMP_IsActive() && Equals(className, n"gameJournalQuest") {
    VantorelUntrackJournal(GetGameInstance());
    return true;
  }
  return wrappedMethod(entryHash, className);
}

@wrapMethod(JournalNotificationQueue)
protected cb func OnPlayerAttach(playerPuppet: ref<GameObject>) -> Bool {
  let result = wrappedMethod(playerPuppet);
  if VantorelMP_IsActive() {
    VantorelUntrackJournal(GetGameInstance());
  }
  return result;
}

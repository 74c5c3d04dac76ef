module Vantorel.World

// There is no story: the facts that the story sets as it opens the districts and the flats are set
// as the player enters the world.
public class VantorelInteriorsFacts extends ScriptableSystem {
  private func OnPlayerAttach(request: ref<PlayerAttachRequest>) {
    if !VantorelMP_IsActive() {
      return;
    }
    let quests = GameInstance.GetQuestsSystem(this.GetGameInstance());
    this.Set(quests, n"watson_prolog_lock", 0);
    this.Set(quests, n"watson_prolog_unlock", 1);
    this.Set(quests, n"apartments_unlocked", 1);
    this.Set(quests, n"dlc6_apart_cct_dtn_purchased", 1);
    this.Set(quests, n"dlc6_apart_hey_gle_purchased", 1);
    this.Set(quests, n"dlc6_apart_wat_nid_purchased", 1);
    this.Set(quests, n"dlc6_apart_wbr_jpn_purchased", 1);
  }

  private func Set(quests: ref<QuestsSystem>, fact: CName, value: Int32) {
    if quests.GetFact(fact) == value {
      return;
    }
    quests.SetFact(fact, value);
    VantorelInteriors.Log("fact " + NameToString(fact) + " = " + IntToString(value));
  }
}

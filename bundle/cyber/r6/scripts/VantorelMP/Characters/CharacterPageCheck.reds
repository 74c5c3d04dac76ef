module Vantorel.Characters

// The web twin's 0.5 s check. It belongs to one twin: a closed twin's checks end with it, so a
// screen opened again soon after does not get two chains of checks.
public class VantorelCharacterPageCheck extends DelayCallback {
  public let page: wref<VantorelCharacterPage>;

  public func Call() {
    let page = this.page;
    if IsDefined(page) {
      page.Check();
    }
  }
}

module VantorelHUD

// The HUD additions under the game's health bar: the money row. It shows the server's cash and
// bank once the RP system has them, and until then the cash the player carries, read once a
// second.
public class VantorelHUDSystem extends ScriptableSystem {
  private let row: ref<VantorelMoneyRow>;
  private let known: Bool;
  private let cash: Int64;
  private let bank: Int64;
  private let visible: Bool;
  private let localCash: Int32;
  private let polling: Bool;

  public static func Get(game: GameInstance) -> ref<VantorelHUDSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"VantorelHUD.VantorelHUDSystem") as VantorelHUDSystem;
  }

  private func OnAttach() {
    this.visible = true;
    this.localCash = -1;
  }

  public func AttachMoneyRow(row: ref<VantorelMoneyRow>) {
    this.row = row;
    this.localCash = -1;
    this.ReadLocalCash();
    if !this.polling {
      this.polling = true;
      this.ArmPoll();
    }
  }

  // The server's balance; the RP system sends it.
  public func SetMoney(cash: Int64, bank: Int64) {
    this.cash = cash;
    this.bank = bank;
    this.known = true;
    this.Show();
  }

  public func HideMoney() {
    this.known = false;
    this.Show();
  }

  public func SetVisible(visible: Bool) {
    this.visible = visible;
    this.Show();
  }

  public func IsVisible() -> Bool {
    return this.visible;
  }

  // Kept for callers that report the session; the row shows none of it.
  public func SetServerInfo(name: String, address: String) {}
  public func SetPing(milliseconds: Int32) {}
  public func SetOnline(players: Int32) {}

  // False once the row's panel is gone, which ends the polling.
  public func Poll() -> Bool {
    if !IsDefined(this.row) || !this.row.IsAlive() {
      this.polling = false;
      return false;
    }
    if !this.known {
      this.ReadLocalCash();
    }
    return true;
  }

  private func ArmPoll() {
    let poll = new VantorelMoneyPoll();
    poll.system = this;
    GameInstance.GetDelaySystem(this.GetGameInstance()).DelayCallback(poll, 1.0, false);
  }

  private func ReadLocalCash() {
    let game = this.GetGameInstance();
    let player = GetPlayer(game);
    let transactions = GameInstance.GetTransactionSystem(game);
    if !IsDefined(player) || !IsDefined(transactions) {
      return;
    }
    let read = transactions.GetItemQuantity(player, MarketSystem.Money());
    if read == this.localCash {
      return;
    }
    this.localCash = read;
    this.Show();
  }

  private func Show() {
    if !IsDefined(this.row) {
      return;
    }
    let shown = this.known || this.localCash >= 0;
    if this.known {
      this.row.Show(this.cash, this.bank, true);
    } else {
      this.row.Show(Cast<Int64>(Max(0, this.localCash)), Cast<Int64>(0), false);
    }
    this.row.SetVisible(shown && this.visible);
  }
}

// The money poll; it holds the system weakly, so a detached system stops it.
public class VantorelMoneyPoll extends DelayCallback {
  public let system: wref<VantorelHUDSystem>;

  public func Call() {
    if !IsDefined(this.system) || !this.system.Poll() {
      return;
    }
    GameInstance.GetDelaySystem(this.system.GetGameInstance()).DelayCallback(this, 1.0, false);
  }
}

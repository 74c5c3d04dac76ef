module Vantorel.Network.Managers

// The bench's command table: the line's second field names the command, the third is its main
// argument. Each command lives with its kind: the camera and the double, the player, the car,
// the screens and the other systems.
@addMethod(VantorelTestBench)
private func Run(player: ref<PlayerPuppet>, fields: array<String>) {
  let value = VantorelTestBench.Number(fields, 2, 0.0);
  switch fields[1] {
    case "tpp":
    case "shot":
    case "seat":
    case "view":
    case "crouch":
    case "hold":
    case "wrap":
      this.RunDouble(player, fields[1], fields, value);
      break;
    case "tp":
    case "face":
    case "time":
    case "weapon":
    case "walk":
    case "gait":
    case "run":
    case "turn":
    case "act":
    case "trv":
      this.RunPlayer(player, fields[1], fields, value);
      break;
    case "car":
    case "key":
    case "cam":
    case "exit":
    case "hunt":
    case "trace":
    case "aim":
    case "drop":
      this.RunCar(player, fields[1], fields, value);
      break;
    default:
      this.RunOther(fields[1], fields);
  }
}

@addMethod(VantorelTestBench)
private func RunOther(command: String, fields: array<String>) {
  switch command {
    case "ui":
      this.OpenScreen(VantorelTestBench.Field(fields, 2));
      break;
    case "inv":
      this.OpenHubMenu();
      break;
    case "close":
      GameInstance.GetUISystem(this.GetGameInstance()).QueueEvent(new ForceCloseHubMenuEvent());
      break;
    case "lua":
      this.OfferLua(VantorelTestBench.Field(fields, 2));
      break;
    case "door":
      this.DoorLine(fields);
      break;
    case "doors":
      this.DoorsBench(fields);
      break;
    default:
      this.Log("unknown command " + command);
  }
}

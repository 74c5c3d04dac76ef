module Vantorel.Jobs

import Vantorel.Rp.VantorelRpScreen
import Vantorel.World.VantorelNumbers

// The civil jobs' fixed texts and the number forms the tracker and the page share.
public abstract class VantorelCivilTexts {
  // The jobs in the page's order.
  public static func Jobs() -> array<String> {
    return ["courier", "taxi", "trash", "mechanic"];
  }

  public static func JobName(job: String) -> String {
    switch job {
      case "courier": return "Курьер Delamain";
      case "taxi": return "Таксист";
      case "trash": return "Уборщик улиц";
      case "mechanic": return "Механик";
    }
    return "Без работы";
  }

  public static func Description(job: String) -> String {
    switch job {
      case "courier": return "Доставка посылок и еды по городу. Возьмите заказ, заберите посылку на точке и отвезите в другой район. Оплата по расстоянию, за быструю доставку бонус +25%, за опоздание половина.";
      case "taxi": return "Служебная машина Delamain на смену. Жители вызывают такси из оптики, вы принимаете вызов, включаете счётчик, когда пассажир сел, и выставляете счёт в конце поездки.";
      case "trash": return "Уборка улиц у точки сбора. Мешки отмечены на карте, соберите все и сдайте на точку. Фиксированная оплата за каждый мешок.";
      case "mechanic": return "Ремонт машин жителей. Подойдите к клиенту у его машины и предложите цену, после оплаты машина полностью восстанавливается.";
    }
    return "";
  }

  // "n м" below a kilometre, else "x.x км".
  public static func Distance(metres: Float) -> String {
    if metres >= 1000.0 {
      return FloatToStringPrec(metres / 1000.0, 1) + " км";
    }
    return IntToString(RoundF(metres)) + " м";
  }

  // "m:ss".
  public static func Clock(seconds: Int32) -> String {
    let rest = seconds % 60;
    return IntToString(seconds / 60) + ":" + VantorelRpScreen.TwoDigits(rest);
  }

  // The taxi meter: the kilometres with one decimal and the fare.
  public static func Meter(metres: String, fare: String) -> String {
    return FloatToStringPrec(StringToFloat(metres) / 1000.0, 1) + " км  ·  €$ " + fare;
  }

  // A server's point; a part that is no finite number is 0.
  public static func Point(x: String, y: String, z: String) -> Vector4 {
    return new Vector4(VantorelNumbers.Finite(x), VantorelNumbers.Finite(y), VantorelNumbers.Finite(z), 1.0);
  }

  // The non-empty parts joined by the tracker's separator.
  public static func Joined(parts: array<String>) -> String {
    let text = "";
    for part in parts {
      if StrLen(part) > 0 {
        text += (StrLen(text) > 0 ? "  ·  " : "") + part;
      }
    }
    return text;
  }
}

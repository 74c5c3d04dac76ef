module Vantorel.Vehicles

import Vantorel.Rp.VantorelRpSystem
import Vantorel.WebUI.VantorelJson

// One row of an open garage list.
public class VantorelGarageCar {
  public let uid: String;
  public let record: String;
  public let plate: String;
  // "imp" for an impounded car.
  public let kind: String;
  // Percent; below 0 when the server tells none.
  public let fuel: Float;
  // The fine or the parking fee; 0 for none.
  public let price: Int64;
}

// The cars kept at a point, as "VEH|GARAGE|…" lists them, with the page menu's texts.
public class VantorelGarageList {
  public let id: String;
  public let title: String;
  public let used: Int32;
  public let slots: Int32;
  public let rows: array<ref<VantorelGarageCar>>;
  public let labels: array<String>;
  // Some row costs money: the list ends with the payment row.
  public let paid: Bool;
  // "bank" or "cash".
  public let pay: String;

  // Null for a head of fewer than 6 fields; rows of fewer than 6 are skipped.
  public static func Parse(text: String, cars: ref<VantorelVehicleSystem>) -> ref<VantorelGarageList> {
    let records = StrSplit(text, "~");
    let head = StrSplit(records[0], "|");
    if ArraySize(head) < 6 {
      return null;
    }
    let list = new VantorelGarageList();
    list.id = head[2];
    list.title = head[3];
    list.used = StringToInt(head[4]);
    list.slots = StringToInt(head[5]);
    list.pay = "bank";
    let i = 1;
    while i < ArraySize(records) {
      let fields = StrSplit(records[i], "|");
      if ArraySize(fields) >= 6 {
        let row = new VantorelGarageCar();
        row.uid = fields[0];
        row.record = fields[1];
        row.plate = fields[2];
        row.kind = fields[3];
        row.fuel = StrLen(fields[4]) > 0 ? StringToFloat(fields[4]) : -1.0;
        row.price = VantorelRpSystem.ParseMoney(fields[5]);
        ArrayPush(list.rows, row);
        ArrayPush(list.labels, VantorelGarageList.Label(row, cars.CarName(row.record)));
        list.paid = list.paid || row.price > Cast<Int64>(0);
      }
      i += 1;
    }
    return list;
  }

  public static func Label(row: ref<VantorelGarageCar>, name: String) -> String {
    let label = name + " · " + row.plate;
    if Equals(row.kind, "imp") {
      return label + ", штраф €$ " + VantorelVehicleSystem.Money(row.price);
    }
    if row.price > Cast<Int64>(0) {
      return label + ", стоянка €$ " + VantorelVehicleSystem.Money(row.price);
    }
    if row.fuel >= 0.0 {
      return label + ", топливо " + IntToString(RoundF(row.fuel)) + "%";
    }
    return label;
  }

  public func Items() -> array<String> {
    let items = this.labels;
    if this.paid {
      ArrayPush(items, Equals(this.pay, "cash") ? "Оплата: наличные" : "Оплата: банк");
    }
    return items;
  }

  public func Lines() -> array<String> {
    let lines: array<String>;
    if this.slots > 0 {
      ArrayPush(lines, "Занято мест: " + IntToString(this.used) + " из " + IntToString(this.slots));
    }
    ArrayPush(lines, ArraySize(this.rows) == 0 ? "Здесь нет ваших машин" : "Выберите машину: она появится у выезда, вы сразу за рулём");
    return lines;
  }

  public func TogglePay() {
    this.pay = Equals(this.pay, "bank") ? "cash" : "bank";
  }

  public func OpenJson() -> String {
    return "{\"owner\":\"garage\",\"title\":" + VantorelJson.Quote(this.title) + ",\"tech\":\"\",\"lines\":" + VantorelJson.List(this.Lines())
      + ",\"items\":" + VantorelJson.List(this.Items()) + "}";
  }

  public func ItemsJson() -> String {
    return "{\"owner\":\"garage\",\"items\":" + VantorelJson.List(this.Items()) + "}";
  }
}

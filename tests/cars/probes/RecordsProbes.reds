module Vantorel.Tests.Cars.Records

import Vantorel.Vehicles.*

// Everything the database says of a record, in one line:
// known|name|maker|mass|hp|layout|years|info|top|turn|rpm|paint|bike.
@addMethod(VantorelVehicleSystem)
public func TestRecordsFacts(name: String) -> String {
  let record = TDBID.Create(name);
  return TestRecordsYes(VantorelCarRecord.IsKnown(record)) + "|" + VantorelCarRecord.DisplayName(record) + "|"
    + VantorelCarRecord.Maker(record) + "|" + FloatToStringPrec(VantorelCarRecord.Mass(record), 1) + "|"
    + FloatToStringPrec(VantorelCarRecord.Horsepower(record), 1) + "|" + VantorelCarRecord.Layout(record) + "|"
    + VantorelCarRecord.Years(record) + "|" + VantorelCarRecord.Info(record) + "|"
    + FloatToStringPrec(VantorelCarRecord.TopSpeed(record), 1) + "|" + FloatToStringPrec(VantorelCarRecord.WheelTurn(record), 1) + "|"
    + FloatToStringPrec(VantorelCarRecord.MaxRpm(record), 1) + "|" + TestRecordsYes(VantorelCarRecord.CanRepaint(record)) + "|"
    + TestRecordsYes(VantorelCarRecord.IsBike(record));
}

public static func TestRecordsYes(value: Bool) -> String {
  return value ? "yes" : "no";
}

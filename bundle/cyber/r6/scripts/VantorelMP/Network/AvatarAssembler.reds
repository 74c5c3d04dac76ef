module Vantorel.Network.Managers

// The plug-in's assembler of remote avatars from their part plans.
public native class VantorelAvatarAssembler extends IScriptable {
  public static native func Instance() -> ref<VantorelAvatarAssembler>;
  public static native func SetPlan(appearance: CName, body: String);
  public static native func ClearPlan(appearance: CName);
  public static native func SetMorphMode(mode: Int32);
  public static native func Assembled(appearance: CName) -> Int32;
  public native func OnAssemble(event: ref<IScriptable>);
}

// Codeware's reflection of the game's functions (reflection.h): a global function found by its
// name at run time, for a function of the plug-in that an older plug-in lacks.

public native class ReflectionStaticFunc extends IScriptable {
  // Runs the function without arguments; the empty variant when it cannot.
  public final native func Call() -> Variant;
}

public abstract native class Reflection extends IScriptable {
  // None when there is no such function.
  public static native func GetGlobalFunction(name: CName) -> ref<ReflectionStaticFunc>;
}

// The number a variant holds; 0 when it holds none.
public static native func FromVariant(value: Variant) -> Int32;

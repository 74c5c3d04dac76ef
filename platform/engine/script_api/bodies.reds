// Bodies kept out of the world's way: the parts of a puppet that scripts switch off one by one,
// and an entity's meshes hidden for now (the player's own body and weapon behind the camera's
// double), shown again on request.

@addMethod(ScriptedPuppet)
public final native func EnableAICollider(on: Bool);

@addMethod(ScriptedPuppet)
public final native func EnableHitShapes(on: Bool);

// Whether the player's aim and the game's targeting find the puppet.
@addMethod(ScriptedPuppet)
public final native func EnableTargeting(on: Bool);

// The pushes that keep crowds and the player apart.
@addMethod(ScriptedPuppet)
public final native func EnableRepellers(on: Bool);

@addMethod(ScriptedPuppet)
public final native func EnableColliders(on: Bool);

@addMethod(ScriptedPuppet)
public final native func ShowNamePlate(on: Bool);

@addMethod(Entity)
public final native func TemporaryHide(hide: Bool);

@addMethod(Entity)
public final native func IsTemporarilyHidden() -> Bool;

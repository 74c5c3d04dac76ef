// The HUD's entries ("crosshair", "input_hint", ...) as the UI system shows them: an entry follows
// the gameplay tier unless a script forces it.

enum worlduiEntryVisibility {
  ForceHide = 0,
  ForceShow = 1,
  TierVisibility = 2,
}

@addMethod(UISystem)
public final native func SetHudEntryForcedVisibility(hudEntryName: CName, visibility: worlduiEntryVisibility);

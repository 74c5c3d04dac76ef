module Vantorel.Bench.ChatHud

import Vantorel.Rp.VantorelRpSystem

// The RP core without its chat and the HUD page's bridge; the rest of its work stays, so the
// same frames show what the two add.
@replaceMethod(VantorelRpSystem)
private func OnAttach() {}

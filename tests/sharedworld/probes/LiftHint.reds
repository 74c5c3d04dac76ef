module Vantorel.Tests.Lifts

import Vantorel.Jobs.VantorelJobHint

// The interaction hint is a seam: the lift tests hear what it is asked to show.
@wrapMethod(VantorelJobHint)
public func Show(text: String, caption: String) {
  Note("hint " + text + " / " + caption);
  wrappedMethod(text, caption);
}

@wrapMethod(VantorelJobHint)
public func Hide() {
  Note("hint hidden");
  wrappedMethod();
}

module Vantorel.Rp

import Vantorel.Characters.CCStyle

// A short speech bubble over a speaker's head, placed each frame where the speaker's point falls
// on the screen. It shows only for a speaker near enough, not right above the player, in front of
// the camera and on the screen, and fades out over its last half second.
public class VantorelChatBubble {
  // The speaker's network id; a new bubble of the same speaker replaces this one.
  public let speaker: String;
  // 2.05 m above the speaker's reported position.
  public let pos: Vector4;
  // Simulation time at which it goes.
  public let until: Float;
  public let widget: ref<inkCanvas>;
  // Its first frame was traced.
  public let traced: Bool;
  private let shadow: ref<inkText>;
  private let line: ref<inkText>;
  // What the widget was last given, so that a frame that changes nothing sets nothing.
  private let shown: Bool;
  private let opacity: Float;
  private let x: Float;
  private let y: Float;

  public static func Create(parent: ref<inkCompoundWidget>, speaker: String, at: Vector4, text: String, channel: CName, until: Float) -> ref<VantorelChatBubble> {
    let bubble = new VantorelChatBubble();
    bubble.speaker = speaker;
    bubble.pos = new Vector4(at.X, at.Y, at.Z + 2.05, 1.0);
    bubble.until = until;
    bubble.widget = new inkCanvas();
    bubble.widget.SetName(n"bubble");
    bubble.widget.SetSize(new Vector2(1200.0, 44.0));
    bubble.widget.SetAnchorPoint(new Vector2(0.5, 1.0));
    bubble.widget.SetVisible(false);
    bubble.opacity = 1.0;
    bubble.widget.Reparent(parent);
    bubble.shadow = VantorelChatBubble.Line(bubble.widget, text, UiStyle.Ink());
    bubble.shadow.SetOpacity(0.85);
    bubble.shadow.SetTranslation(new Vector2(2.0, 2.0));
    bubble.line = VantorelChatBubble.Line(bubble.widget, text, VantorelChat.Color(channel));
    return bubble;
  }

  // The speaker said something new: the same widgets carry it, as a bubble of its own would.
  public func Renew(at: Vector4, text: String, channel: CName, until: Float) {
    this.pos = new Vector4(at.X, at.Y, at.Z + 2.05, 1.0);
    this.until = until;
    this.traced = false;
    this.shadow.SetText(text);
    this.line.SetText(text);
    this.line.SetTintColor(VantorelChat.Color(channel));
  }

  // Where the player and the camera are now; `screen` is the canvas size. Returns the trace of
  // the bubble's first frame, else an empty text.
  public func Place(player: Vector4, camera: ref<CameraSystem>, eye: Vector4, forward: Vector4, screen: Vector2, now: Float) -> String {
    let distance = Vector4.Distance(player, this.pos);
    let flat = Vector4.Distance2D(player, this.pos);
    let ahead = Vector4.Dot(new Vector4(this.pos.X - eye.X, this.pos.Y - eye.Y, this.pos.Z - eye.Z, 0.0), forward);
    let projected = camera.ProjectPoint(this.pos);
    let shown = distance < 45.0 && flat > 0.8 && ahead > 0.0 && AbsF(projected.X) <= 1.1 && AbsF(projected.Y) <= 1.1;
    if shown != this.shown {
      this.shown = shown;
      this.widget.SetVisible(shown);
    }
    if shown {
      let x = (projected.X + 1.0) / 2.0 * screen.X;
      let y = (1.0 - projected.Y) / 2.0 * screen.Y;
      if x != this.x || y != this.y {
        this.x = x;
        this.y = y;
        this.widget.SetMargin(new inkMargin(x, y, 0.0, 0.0));
      }
      let opacity = ClampF((this.until - now) / 0.5, 0.0, 1.0);
      if opacity != this.opacity {
        this.opacity = opacity;
        this.widget.SetOpacity(opacity);
      }
    }
    if this.traced {
      return "";
    }
    this.traced = true;
    return "bubble " + this.speaker + ": " + FloatToStringPrec(distance, 1) + " m, flat " + FloatToStringPrec(flat, 1) + " m, ahead "
      + FloatToStringPrec(ahead, 1) + ", screen " + FloatToStringPrec(projected.X, 2) + " " + FloatToStringPrec(projected.Y, 2)
      + ", canvas " + FloatToStringPrec(screen.X, 0) + "x" + FloatToStringPrec(screen.Y, 0);
  }

  private static func Line(parent: ref<inkCanvas>, text: String, color: HDRColor) -> ref<inkText> {
    let line = CCStyle.Text(parent, text, 30, color, n"Semi-Bold");
    line.SetHorizontalAlignment(textHorizontalAlignment.Center);
    CCStyle.Place(line, 0.0, 0.0, 1200.0, 44.0);
    return line;
  }
}

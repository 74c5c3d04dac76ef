module Vantorel.Rp

import Vantorel.Characters.CCStyle

// One chat line drawn as a row, the same in the HUD log and in the box: the ping marker, the
// channel icon, the quote of the answered line and the line itself with the staff badge. Every
// text has a black copy under it; a line not drawn before slides in and flickers.
public abstract class VantorelChatRow {
  public static func Build(parent: ref<inkCompoundWidget>, line: ref<VantorelChatLine>, width: Float, name: CName) -> ref<inkCanvas> {
    let row = new inkCanvas();
    row.SetName(name);
    row.SetFitToContent(true);
    row.SetMargin(new inkMargin(0.0, 3.0, 0.0, 3.0));
    row.Reparent(parent);
    let content = new inkHorizontalPanel();
    content.Reparent(row);
    if line.ping {
      let marker = CCStyle.Rect(content, CCStyle.Red(), 1.0);
      marker.SetName(n"ping");
      marker.SetSize(new Vector2(6.0, 36.0));
    }
    let color = VantorelChat.Color(line.channel);
    let icon = GlUi.Icon(content, VantorelChat.Icon(line.channel), 30.0, color);
    icon.SetMargin(new inkMargin(8.0, 4.0, 12.0, 0.0));
    let column = new inkVerticalPanel();
    column.Reparent(content);
    if StrLen(line.reply) > 0 {
      VantorelChatRow.Shadowed(column, "↳ " + line.reply, 24, CCStyle.Grey(), n"Regular", 0.0);
    }
    let main = new inkHorizontalPanel();
    main.Reparent(column);
    let textWidth = width - 60.0;
    if StrLen(line.badge) > 0 {
      VantorelChatRow.Badge(main, line.badge);
      textWidth -= 74.0;
    }
    VantorelChatRow.Shadowed(main, line.text, 32, color, VantorelChat.Style(line.channel), textWidth);
    if line.fresh {
      GlUi.Move(row, new Vector2(-18.0, 0.0), new Vector2(0.0, 0.0), 0.18, 0.0);
      GlUi.Flicker(row, 0.35, 1.0, 0.09);
    }
    return row;
  }

  // The coloured text over its black copy moved by (2, 2); a wrap width of 0 does not wrap.
  private static func Shadowed(parent: ref<inkCompoundWidget>, text: String, size: Int32, color: HDRColor, style: CName, wrap: Float) -> ref<inkText> {
    let holder = new inkCanvas();
    holder.SetFitToContent(true);
    holder.Reparent(parent);
    let shadow = CCStyle.Text(holder, text, size, UiStyle.Ink(), style);
    shadow.SetOpacity(0.85);
    shadow.SetTranslation(new Vector2(2.0, 2.0));
    let shown = CCStyle.Text(holder, text, size, color, style);
    if wrap > 0.0 {
      shadow.SetWrapping(true, wrap);
      shown.SetWrapping(true, wrap);
    }
    return shown;
  }

  private static func Badge(parent: ref<inkCompoundWidget>, text: String) {
    let badge = new inkCanvas();
    badge.SetSize(new Vector2(64.0, 30.0));
    badge.SetMargin(new inkMargin(0.0, 0.0, 10.0, 0.0));
    badge.Reparent(parent);
    CCStyle.Rect(badge, CCStyle.Cyan(), 1.0).SetAnchor(inkEAnchor.Fill);
    let label = CCStyle.Text(badge, text, 22, CCStyle.Ink(), n"Bold");
    label.SetHorizontalAlignment(textHorizontalAlignment.Center);
    CCStyle.Place(label, 0.0, 0.0, 64.0, 30.0);
  }
}

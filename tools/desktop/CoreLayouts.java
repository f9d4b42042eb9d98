import java.awt.Rectangle;
import java.util.ArrayList;
import java.util.List;

/**
 * Reads the layouts the core hands out (ViewLayouts, filled by the core
 * through the host's factory methods) into the boxes the panes draw.
 */
final class CoreLayouts {
  /** The format of the bol view, and of the track view in a track view's layouts. */
  static final int BOXES = 0;

  private CoreLayouts() {}

  /**
   * One box per rectangle of format `format`, element by element; the box
   * of an element's first rectangle carries its caption. A box names its
   * element by number (the cell of a bol view, what the core reports
   * sounding).
   */
  static List<BolLayout.Box> boxes(ViewLayout layout, int format) {
    List<BolLayout.Box> boxes = new ArrayList<>();
    if (layout == null) return boxes;
    for (ViewElement element : layout.elements) {
      ViewElementFormat shape = element.formats.get(format);
      if (shape == null) continue;
      boolean first = true;
      for (ViewRect rect : shape.rects) {
        // A rectangle the host would draw inside out is not drawn at all.
        if (rect.right < rect.left || rect.bottom < rect.top) continue;
        Rectangle box = new Rectangle(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        boxes.add(new BolLayout.Box(element.number, box, caption(element), first));
        first = false;
      }
    }
    return boxes;
  }

  /** The layouts of `layouts`, an empty list for none; entries may be null (a track without an arrangement). */
  static List<ViewLayout> of(ViewLayouts layouts) {
    return layouts == null ? List.of() : new ArrayList<>(layouts.layouts);
  }

  /**
   * The cell's alias when it has one; else the name of the item it plays,
   * which the core puts first in a bol-view tooltip ("<Folder\\Dha> ...");
   * else its stroke sign.
   */
  static String caption(ViewElement element) {
    if (element.romanCaption != null && !element.romanCaption.isEmpty()) return element.romanCaption;
    String named = itemName(element);
    if (!named.isEmpty()) return named;
    return element.strokeSign != null && element.strokeSign.text != null ? element.strokeSign.text : "";
  }

  private static String itemName(ViewElement element) {
    for (ViewElementFormat format : element.formats.values()) {
      for (ViewRect rect : format.rects) {
        String tip = rect.toolTip;
        if (tip == null || !tip.startsWith("<")) continue;
        int end = tip.indexOf('>');
        if (end < 0) continue;
        String path = tip.substring(1, end);
        return path.substring(path.lastIndexOf('\\') + 1);
      }
    }
    return "";
  }
}

import java.awt.Rectangle;
import java.util.List;

/**
 * What the bol view draws, in the core's layout units (x in pixels for the
 * given width, lines 40 units apart with the cell in the lower 20): one box
 * per piece of a cell on a line, and the tala marks above the beats they
 * fall on. The view only scales it; it never asks the core itself.
 */
record BolLayout(String item, List<Box> boxes, List<Mark> marks, int lines) {
  static final int MARGIN = 10;
  static final int LINE_PITCH = 40;
  static final int TOP = 20;

  /** One piece of cell `cell`; `first` is the piece that carries its caption. */
  record Box(int cell, Rectangle rect, String caption, boolean first) {}

  /** A tala mark ("X", a tali number, "0") at x above line `line`. */
  record Mark(int line, int x, String text, boolean sam) {}

  static final BolLayout EMPTY = new BolLayout(null, List.of(), List.of(), 0);

  int cellCount() {
    int count = 0;
    for (Box box : boxes) count = Math.max(count, box.cell() + 1);
    return count;
  }
}

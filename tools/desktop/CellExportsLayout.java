import java.awt.Rectangle;
import java.util.ArrayList;
import java.util.List;

/**
 * The bol view's geometry computed from the cell exports: each cell's width
 * in beats, the cycle's beats per row and wrap, cut into lines the way the
 * core lays a sequence out (a line holds `wrap` beats, the last line of a row
 * what is left of the row; a cell crossing a line end is drawn in pieces).
 */
final class CellExportsLayout implements BolLayoutSource {
  static final int MARGIN = 10;
  static final int LINE_PITCH = 40;
  static final int TOP = 20;
  // More cells than this is not a sequence anyone types; it guards the loop
  // against a core that never answers "no such cell".
  private static final int MAX_CELLS = 1 << 16;

  @Override
  public BolLayout layout(int width) {
    String item = PerformanceManager.GetCurrentItem();
    if (item == null || !PerformanceManager.isSequence(item)) return BolLayout.EMPTY;
    int beatsPerRow = PerformanceManager.GetNrOfBeats(item);
    int wrap = PerformanceManager.GetWrapAt(item);
    if (beatsPerRow <= 0 || wrap <= 0) return BolLayout.EMPTY;
    Geometry geometry = new Geometry(beatsPerRow, wrap, Math.max(width - 2 * MARGIN, 1));

    List<BolLayout.Box> boxes = new ArrayList<>();
    Fraction start = Fraction.ZERO;
    for (int cell = 0; cell < MAX_CELLS; ++cell) {
      String path = PerformanceManager.GetAncestorPath(cell);
      if (path.isEmpty()) break;
      int[] w = PerformanceManager.GetCellWidth(cell, cell);
      if (w.length != 2 || w[1] <= 0) break;
      Fraction length = new Fraction(w[0], w[1]);
      geometry.addPieces(boxes, cell, caption(cell, path), start, length);
      start = start.plus(length);
    }

    String[] marks = TalaMarks.marks(PerformanceManager.GetSequenceCycle(item), PerformanceManager.GetItemName(item),
        beatsPerRow);
    int sam = Math.floorMod(PerformanceManager.GetSam(item) - 1, beatsPerRow);
    List<BolLayout.Mark> placed = new ArrayList<>();
    for (long beat = 0; Fraction.of(beat).compareTo(start) < 0; ++beat) {
      int inRow = (int) (beat % beatsPerRow);
      String mark = marks[Math.floorMod(inRow - sam, beatsPerRow)];
      if (mark == null) continue;
      Geometry.Place at = geometry.place(Fraction.of(beat));
      placed.add(new BolLayout.Mark(at.line(), geometry.x(at.offset()), mark, inRow == sam));
    }
    return new BolLayout(item, boxes, placed, geometry.lineOf(start));
  }

  // A cell's own alias if it has one, else the name of what it plays.
  private static String caption(int cell, String path) {
    String alias = PerformanceManager.GetCellAlias(cell);
    if (!alias.isEmpty()) return alias;
    int cut = Math.max(path.lastIndexOf('\\'), path.lastIndexOf(':'));
    return path.substring(cut + 1);
  }

  /** Lines of one sequence: beats per row, beats per line, pixels per line. */
  private record Geometry(int beatsPerRow, int wrap, int pixels) {
    record Place(int line, Fraction offset, Fraction room) {}

    int linesPerRow() {
      return (beatsPerRow + wrap - 1) / wrap;
    }

    /** The line a beat position lies on, its offset in it and the beats the line has left. */
    Place place(Fraction position) {
      long row = Math.floorDiv(position.num(), position.den() * beatsPerRow);
      Fraction inRow = position.minus(Fraction.of(row * beatsPerRow));
      long j = inRow.floor() / wrap;
      Fraction offset = inRow.minus(Fraction.of(j * wrap));
      long lineBeats = Math.min(wrap, beatsPerRow - j * wrap);
      return new Place((int) (row * linesPerRow() + j), offset, Fraction.of(lineBeats).minus(offset));
    }

    int lineOf(Fraction end) {
      return end.isPositive() ? place(end).line() + (place(end).offset().isPositive() ? 1 : 0) : 0;
    }

    int x(Fraction offset) {
      return MARGIN + (int) (offset.toDouble() * pixels / wrap);
    }

    void addPieces(List<BolLayout.Box> boxes, int cell, String caption, Fraction start, Fraction length) {
      Fraction at = start;
      Fraction left = length;
      boolean first = true;
      while (left.isPositive()) {
        Place place = place(at);
        Fraction piece = left.min(place.room());
        int top = LINE_PITCH * place.line() + TOP;
        Rectangle rect = new Rectangle(x(place.offset()), top, 0, LINE_PITCH - TOP);
        rect.width = x(place.offset().plus(piece)) - rect.x;
        boxes.add(new BolLayout.Box(cell, rect, caption, first));
        first = false;
        at = at.plus(piece);
        left = left.minus(piece);
      }
    }
  }
}

import java.awt.Rectangle;
import java.util.ArrayList;
import java.util.List;

/**
 * The bol view's geometry as the core lays it out (RefreshLayouts of the
 * bol view): the rectangles of each cell, cut at the line ends, and their
 * captions. Refreshing also hands the core the layout it finds sounding
 * cells in. The tala marks come from TalaMarks, placed on the whole beats by
 * the same rule the core places cells by.
 */
final class CoreBolLayout implements BolLayoutSource {
  private static final int BOL_VIEW = 1;

  @Override
  public BolLayout layout(int width) {
    String item = PerformanceManager.GetCurrentItem();
    if (item == null || !PerformanceManager.isSequence(item)) return BolLayout.EMPTY;
    List<ViewLayout> layouts = CoreLayouts.of(PerformanceManager.RefreshLayouts(BOL_VIEW, 0, width));
    if (layouts.isEmpty() || layouts.get(0) == null) return BolLayout.EMPTY;
    List<BolLayout.Box> boxes = CoreLayouts.boxes(layouts.get(0), CoreLayouts.BOXES);
    int lines = 0;
    for (BolLayout.Box box : boxes) lines = Math.max(lines, lineOf(box.rect()) + 1);
    int cells = layouts.get(0).elements.size();
    return new BolLayout(item, boxes, marks(item, cells, width), lines);
  }

  /** The line a rectangle of the core's bol view lies on. */
  static int lineOf(Rectangle rect) {
    return Math.max(rect.y - BolLayout.TOP, 0) / BolLayout.LINE_PITCH;
  }

  private static List<BolLayout.Mark> marks(String item, int cells, int width) {
    List<BolLayout.Mark> placed = new ArrayList<>();
    int beatsPerRow = PerformanceManager.GetNrOfBeats(item);
    int wrap = PerformanceManager.GetWrapAt(item);
    int[] total = cells > 0 ? PerformanceManager.GetCellWidth(0, cells - 1) : new int[0];
    if (beatsPerRow <= 0 || wrap <= 0 || total.length != 2 || total[0] <= 0 || total[1] <= 0) return placed;
    String[] marks = TalaMarks.marks(PerformanceManager.GetSequenceCycle(item), PerformanceManager.GetItemName(item),
        beatsPerRow);
    int sam = Math.floorMod(PerformanceManager.GetSam(item) - 1, beatsPerRow);
    long pixels = Math.max(width - 2 * BolLayout.MARGIN, 1);
    long linesPerRow = (beatsPerRow + wrap - 1) / wrap;
    // Whole beats before the end of the last cell: beat * den < num.
    for (long beat = 0; beat * total[1] < total[0]; ++beat) {
      int inRow = (int) (beat % beatsPerRow);
      String mark = marks[Math.floorMod(inRow - sam, beatsPerRow)];
      if (mark == null) continue;
      long line = beat / beatsPerRow * linesPerRow + inRow / wrap;
      long offset = inRow % wrap;
      if (line > Integer.MAX_VALUE) break;
      placed.add(new BolLayout.Mark((int) line, BolLayout.MARGIN + (int) (offset * pixels / wrap), mark, inRow == sam));
    }
    return placed;
  }
}

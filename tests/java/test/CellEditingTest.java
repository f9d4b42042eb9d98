import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.MethodOrderer;
import org.junit.jupiter.api.Order;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestMethodOrder;

/**
 * A user edits a new cycle of the bundled Tabla base in the bol view: creates
 * it, types a theka, splits and merges a beat, changes a cell's stroke,
 * resizes cells, appends a row, saves, and finds it all again after a new
 * start. Every duration the view reads is checked exactly after each step.
 * The cycle is deleted again at the end, so the other tests find the base as
 * it was.
 */
@TestMethodOrder(MethodOrderer.OrderAnnotation.class)
class CellEditingTest {
  private static final Path DIR = Path.of(System.getProperty("user.dir"));
  private static final Path TABLA = DIR.resolve("Bases").resolve("Tabla.vnb");
  private static final String SEP = "\u00a7";
  private static final String NAME = "CellEditingTheka";
  // The name of the silence, the base's default item.
  private static final String SILENCE = "-";
  private static final List<String> THEKA = List.of("Dha", "Dhin", "Dhin", "Dha", "Dha", "Dhin", "Dhin", "Dha",
      "Dha", "Tin", "Tin", "Ta", "Ta", "Dhin", "Dhin", "Dha");
  private static final CoreSession core = new CoreSession();
  private static byte[] tablaBefore;
  private static int emphasisOfDhin;

  @BeforeAll
  static void start() throws IOException {
    tablaBefore = Files.readAllBytes(TABLA);
    core.start("Tabla.vnb", 1);
    PerformanceManager.SetCurrentBase("Tabla");
  }

  @AfterAll
  static void cleanUp() throws IOException {
    String cycle = cycleHandle();
    if (cycle != null) {
      assertEquals("", PerformanceManager.DeleteItem(cycle));
      PerformanceManager.SetCurrentBase("Tabla");
      assertTrue(PerformanceManager.SaveCurrentBase());
      // Without the cycle the base is the file it was.
      assertArrayEquals(tablaBefore, Files.readAllBytes(TABLA));
    }
    core.end();
  }

  static String thekasFolder() {
    BasesTest.Entry all = BasesTest.named(BasesTest.entries(PerformanceManager.GetRootFolders("Tabla")), "All");
    return BasesTest.named(BasesTest.entries(PerformanceManager.GetSubFolders("Tabla", all.handle())), "Thekas")
        .handle();
  }

  static String cycleHandle() {
    for (BasesTest.Entry entry : BasesTest.entries(PerformanceManager.GetItems("Tabla", thekasFolder()))) {
      if (entry.name().equals(NAME)) return entry.handle();
    }
    return null;
  }

  // The bol a cell of the current cycle plays.
  static String bolOfCell(int cell, String name) {
    String bol = PerformanceManager.GetAncestor(cell);
    assertEquals(name, PerformanceManager.GetItemName(bol));
    return bol;
  }

  static void assertDuration(int first, int last, int numerator, int denominator) {
    assertArrayEquals(new int[] {numerator, denominator}, PerformanceManager.GetCellWidth(first, last),
        "cells " + first + " to " + last);
  }

  /** Every cell lasts `beats[i]` (numerator, denominator pairs) and the whole the sum. */
  static void assertCells(List<String> bols, int[][] widths, int totalNumerator, int totalDenominator) {
    assertEquals(bols, BasesTest.cellsOfCurrentItem());
    for (int i = 0; i < widths.length; ++i) assertDuration(i, i, widths[i][0], widths[i][1]);
    assertDuration(0, bols.size() - 1, totalNumerator, totalDenominator);
  }

  static int[][] oneBeatEach(int count) {
    int[][] widths = new int[count][];
    for (int i = 0; i < count; ++i) widths[i] = new int[] {1, 1};
    return widths;
  }

  static List<String> strokesOf(String multiStroke) {
    List<String> strokes = new ArrayList<>();
    for (String stroke : PerformanceManager.GetSingleStrokes(multiStroke).split(SEP)) {
      if (!stroke.isEmpty()) strokes.add(stroke);
    }
    return strokes;
  }

  static List<Integer> emphasesOf(String multiStroke) {
    List<Integer> emphases = new ArrayList<>();
    for (String stroke : strokesOf(multiStroke)) emphases.add(PerformanceManager.GetSingleStrokeEmphasis(stroke));
    return emphases;
  }

  // The cells after the whole scenario: the theka, cells 8 to 11 half a beat
  // each, and a second row of silences.
  static List<String> finalBols() {
    List<String> bols = new ArrayList<>(THEKA);
    bols.addAll(Collections.nCopies(16, SILENCE));
    return bols;
  }

  static int[][] finalWidths() {
    int[][] widths = oneBeatEach(32);
    for (int i = 8; i <= 11; ++i) widths[i] = new int[] {1, 2};
    return widths;
  }

  @Test
  @Order(1)
  void aUserComposesAThekaCellByCell() {
    assertEquals(null, cycleHandle(), "a cycle left over from an earlier run");
    String tabla = PerformanceManager.GetInstrument("Tabla");
    String cycle = PerformanceManager.AddSequence(tabla, thekasFolder(), NAME, "typed in a test", 16, 16, 1, 1);
    assertNotEquals("0", cycle);
    assertEquals(cycle, PerformanceManager.GetCurrentItem());
    assertEquals(thekasFolder(), PerformanceManager.GetCurrentFolder());
    assertEquals(16, PerformanceManager.GetNrOfBeats(cycle));
    assertEquals(1, PerformanceManager.GetNrOfRows(cycle));
    assertEquals(16, PerformanceManager.GetWrapAt(cycle));
    assertEquals(1, PerformanceManager.GetSam(cycle));
    assertCells(Collections.nCopies(16, SILENCE), oneBeatEach(16), 16, 1);

    assertTrue(PerformanceManager.UpdateCells(0, 15, String.join(" ", THEKA)));
    assertCells(THEKA, oneBeatEach(16), 16, 1);
    assertTrue(PerformanceManager.GetCurrentBaseDirtyFlag());

    // Beat 5 into three thirds: the sequence still lasts 16 beats.
    assertArrayEquals(new int[] {4}, PerformanceManager.GetBoundCells(4));
    assertTrue(PerformanceManager.SplitCells(new int[] {4}, 3));
    List<String> split = new ArrayList<>(THEKA);
    split.add(4, "Dha");
    split.add(4, "Dha");
    int[][] thirds = oneBeatEach(18);
    for (int i = 4; i <= 6; ++i) thirds[i] = new int[] {1, 3};
    assertCells(split, thirds, 16, 1);
    assertDuration(4, 6, 1, 1);

    // And merged back into one beat.
    assertTrue(PerformanceManager.MergeCells(4, 6));
    assertCells(THEKA, oneBeatEach(16), 16, 1);

    // The second cell strikes its strokes louder; the bol itself and the
    // other cells that play it are unchanged.
    String dhin = PerformanceManager.GetMultiStroke(bolOfCell(1, "Dhin"));
    List<Integer> before = emphasesOf(dhin);
    assertFalse(before.isEmpty());
    emphasisOfDhin = before.get(0);
    String own = PerformanceManager.GetMultiStroke(1);
    assertNotEquals("0", own);
    assertNotEquals(dhin, own);
    PerformanceManager.SetCellStrokesEmphasis(1, emphasisOfDhin + 17);
    assertEquals(Collections.nCopies(before.size(), emphasisOfDhin + 17),
        emphasesOf(PerformanceManager.GetMultiStroke(1)));
    assertEquals(before, emphasesOf(dhin));
    assertEquals(before, emphasesOf(PerformanceManager.GetMultiStroke(2)));
    PerformanceManager.RemoveUselessSpecifics(2);
    assertCells(THEKA, oneBeatEach(16), 16, 1);

    // Cells 9 to 12 become two beats together, half a beat each.
    assertTrue(PerformanceManager.CellWidth(8, 11, 4, 2));
    int[][] resized = oneBeatEach(16);
    for (int i = 8; i <= 11; ++i) resized[i] = new int[] {1, 2};
    assertCells(THEKA, resized, 14, 1);
    assertDuration(8, 11, 2, 1);

    // A second row of sixteen one-beat silences; the cells before keep
    // their durations.
    assertTrue(PerformanceManager.AppendRows(1));
    assertEquals(2, PerformanceManager.GetNrOfRows(cycle));
    assertCells(finalBols(), finalWidths(), 30, 1);

    assertTrue(PerformanceManager.SaveCurrentBase());
    assertFalse(PerformanceManager.GetCurrentBaseDirtyFlag());
  }

  @Test
  @Order(2)
  void theSavedCycleComesBackTheSameAfterANewStart() {
    BasesTest.restart();
    PerformanceManager.SetCurrentBase("Tabla");
    String cycle = cycleHandle();
    assertTrue(cycle != null, "the saved cycle is listed again");
    PerformanceManager.SetCurrentItem(null, cycle);
    assertEquals("All:Thekas\\" + NAME, PerformanceManager.GetSelectedItemPath());
    assertEquals(16, PerformanceManager.GetNrOfBeats(cycle));
    assertEquals(2, PerformanceManager.GetNrOfRows(cycle));
    assertCells(finalBols(), finalWidths(), 30, 1);

    String dhin = PerformanceManager.GetMultiStroke(bolOfCell(1, "Dhin"));
    int strokes = strokesOf(dhin).size();
    assertEquals(Collections.nCopies(strokes, emphasisOfDhin + 17), emphasesOf(PerformanceManager.GetMultiStroke(1)));
    assertEquals(Collections.nCopies(strokes, emphasisOfDhin), emphasesOf(PerformanceManager.GetMultiStroke(2)));
    PerformanceManager.RemoveUselessSpecifics(2);
    assertFalse(PerformanceManager.GetCurrentBaseDirtyFlag());
  }

  @Test
  @Order(3)
  void refusedOperationsChangeNothing() throws IOException {
    String cycle = cycleHandle();
    PerformanceManager.SetCurrentItem(null, cycle);
    PerformanceManager.SetCurrentBase("Tabla");
    assertTrue(PerformanceManager.SaveCurrentBase());
    byte[] before = Files.readAllBytes(TABLA);

    // Durations of zero or less, or no fraction at all.
    assertFalse(PerformanceManager.CellWidth(0, 0, 0, 1));
    assertFalse(PerformanceManager.CellWidth(0, 0, -1, 1));
    assertFalse(PerformanceManager.CellWidth(0, 0, 1, -1));
    assertFalse(PerformanceManager.CellWidth(0, 0, 1, 0));
    assertFalse(PerformanceManager.CellWidth(0, 0, Integer.MIN_VALUE, -1));
    // Ranges and selections that name no cells, or name them out of order.
    assertFalse(PerformanceManager.CellWidth(3, 2, 1, 1));
    assertFalse(PerformanceManager.CellWidth(0, 32, 1, 1));
    assertFalse(PerformanceManager.CellWidth(-1, 0, 1, 1));
    assertFalse(PerformanceManager.MergeCells(3, 2));
    assertFalse(PerformanceManager.MergeCells(0, -1));
    assertFalse(PerformanceManager.UpdateCells(5, 40, "Dha"));
    assertFalse(PerformanceManager.UpdateCells(-2, 3, "Dha"));
    assertFalse(PerformanceManager.InsertCells(-1, 1));
    assertFalse(PerformanceManager.InsertCells(33, 1));
    for (int[] cells : new int[][] {{}, {3, 2}, {2, 2}, {-1}, {32}, {0, 40}}) {
      assertFalse(PerformanceManager.DeleteCells(cells));
      assertFalse(PerformanceManager.SplitCells(cells, 2));
    }
    assertFalse(PerformanceManager.DeleteCells(null));
    assertFalse(PerformanceManager.SplitCells(null, 2));
    int[] every = new int[32];
    for (int i = 0; i < every.length; ++i) every[i] = i;
    assertFalse(PerformanceManager.DeleteCells(every));
    PerformanceManager.RestoreCells(new int[] {5, 5});
    PerformanceManager.PropagateCells(new int[] {-7});
    // Counts and sizes below 1.
    assertFalse(PerformanceManager.InsertCells(0, 0));
    assertFalse(PerformanceManager.InsertCells(0, -3));
    assertFalse(PerformanceManager.SplitCells(new int[] {1}, 0));
    assertFalse(PerformanceManager.SplitCells(new int[] {1}, -2));
    assertFalse(PerformanceManager.SplitCells(new int[] {1}, 1 << 20));
    assertFalse(PerformanceManager.AppendRows(0));
    assertFalse(PerformanceManager.AppendRows(-1));
    assertFalse(PerformanceManager.AppendRows(1 << 20));
    PerformanceManager.SetNrOfBeats(cycle, 0);
    PerformanceManager.SetNrOfRows(cycle, -1);
    PerformanceManager.SetWrapAt(cycle, 0);
    String tabla = PerformanceManager.GetInstrument("Tabla");
    assertEquals("0", PerformanceManager.AddSequence(tabla, thekasFolder(), "Refused", "", 0, 16, 1, 1));
    assertEquals("0", PerformanceManager.AddSequence(tabla, thekasFolder(), "Refused", "", 16, -16, 1, 1));
    assertEquals("0", PerformanceManager.AddSequence(tabla, thekasFolder(), "Refused", "", 16, 16, 0, 1));
    assertEquals("0", PerformanceManager.AddSequence(tabla, thekasFolder(), "Refused", "", 60000, 16, 60000, 1));
    // Reads that name no cells answer the neutral values.
    assertArrayEquals(new int[] {0, 0}, PerformanceManager.GetCellWidth(-1, 0));
    assertArrayEquals(new int[] {0, 0}, PerformanceManager.GetCellWidth(4, 3));
    assertArrayEquals(new int[0], PerformanceManager.GetBoundCells(32));
    assertEquals("0", PerformanceManager.GetMultiStroke(-1));
    assertEquals("", PerformanceManager.GetCellComments(99));
    // A stroke the multi-stroke does not hold is not removed.
    String own = PerformanceManager.GetMultiStroke(1);
    String elsewhere = strokesOf(PerformanceManager.GetMultiStroke(bolOfCell(0, "Dha"))).get(0);
    assertFalse(PerformanceManager.RemoveSingleStroke(own, elsewhere));
    assertFalse(PerformanceManager.RemoveSingleStroke(own, null));

    assertEquals(cycle, PerformanceManager.GetCurrentItem());
    assertFalse(PerformanceManager.GetCurrentBaseDirtyFlag());
    assertEquals(16, PerformanceManager.GetNrOfBeats(cycle));
    assertEquals(16, PerformanceManager.GetWrapAt(cycle));
    assertEquals(2, PerformanceManager.GetNrOfRows(cycle));
    assertCells(finalBols(), finalWidths(), 30, 1);
    assertTrue(PerformanceManager.SaveCurrentBase());
    assertArrayEquals(before, Files.readAllBytes(TABLA));
  }

  @Test
  @Order(4)
  void removingAStrokeMarksTheBaseDirty() {
    PerformanceManager.SetCurrentItem(null, cycleHandle());
    PerformanceManager.SetCurrentBase("Tabla");
    assertTrue(PerformanceManager.SaveCurrentBase());
    String own = PerformanceManager.GetMultiStroke(1);
    List<String> strokes = strokesOf(own);
    assertTrue(PerformanceManager.RemoveSingleStroke(own, strokes.get(0)));
    assertEquals(strokes.size() - 1, strokesOf(own).size());
    assertTrue(PerformanceManager.GetCurrentBaseDirtyFlag());

    assertTrue(PerformanceManager.SaveCurrentBase());
    String added = PerformanceManager.AddSingleStroke(own, "Right Hand : Na", 70, 0, 0, "");
    assertNotEquals("0", added);
    assertEquals("Right Hand : Na", PerformanceManager.GetSingleStrokeName(added));
    assertEquals(70, PerformanceManager.GetSingleStrokeEmphasis(added));
    assertTrue(PerformanceManager.GetCurrentBaseDirtyFlag());
  }

  @Test
  @Order(5)
  void aNewBolStartsWithoutStrokesAndTakesThoseAdded() {
    String tabla = PerformanceManager.GetInstrument("Tabla");
    String styles = PerformanceManager.GetAllStrokeStyles(tabla);
    assertTrue(styles.isEmpty() || styles.endsWith(SEP), styles);
    String strokes = PerformanceManager.AddStroke(tabla, thekasFolder(), "CellEditingBol", "CB", "", "new bol");
    assertNotEquals("0", strokes);
    String bol = PerformanceManager.GetCurrentItem();
    assertEquals("CellEditingBol", PerformanceManager.GetItemName(bol));
    assertEquals("CB", PerformanceManager.GetItemAlias(bol));
    assertEquals(thekasFolder(), PerformanceManager.GetCurrentFolder());
    assertEquals(strokes, PerformanceManager.GetMultiStroke(bol));
    assertEquals("", PerformanceManager.GetSingleStrokes(strokes));
    String na = PerformanceManager.AddSingleStroke(strokes, "Right Hand : Na", 64, 0, 0, "");
    assertEquals(List.of(na), strokesOf(strokes));
    assertEquals("0", PerformanceManager.AddSingleStroke(strokes, "No Hand : Nothing", 64, 0, 0, ""));
    PerformanceManager.RemoveAllSingleStrokes(strokes);
    assertEquals("", PerformanceManager.GetSingleStrokes(strokes));
    assertEquals("", PerformanceManager.DeleteItem(bol));
  }
}

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * What the host sees light up while the current item plays: after the bol
 * view of the bundled Teentaal is laid out, every note of a pass reports its
 * element of that view, in order, and the performance ends with
 * stopPerformance. The audio goes to the null sink (VELA_AUDIO_DRIVER=null),
 * which plays at the audio clock's pace.
 */
class HighlightingTest {
  private static final CoreSession core = new CoreSession();

  @BeforeAll
  static void start() {
    core.start("Tabla.vnb", 1);
  }

  @AfterAll
  static void cleanUp() throws IOException {
    PerformanceManager.StopAllPlayback();
    core.end();
  }

  /** The element of each note rectangle of the layout, in order. */
  private static List<Integer> rectElements(ViewLayout layout) {
    List<Integer> elements = new ArrayList<>();
    for (ViewElement element : layout.elements) {
      for (int i = 0; i < element.formats.get(1).rects.size(); ++i) elements.add(element.number);
    }
    return elements;
  }

  /** Plays the current item once from `startCell` and returns the elements reported until its end. */
  private static List<Integer> playedElements(int startCell) throws InterruptedException {
    PerformanceManager.StopAllPlayback();
    Nudra.clear();
    PerformanceManager.PlayCurrentItem(1, startCell);
    assertEquals("", PlaybackProbe.failure());
    for (int i = 0; i < 600 && !Nudra.received().contains("stop"); ++i) Thread.sleep(50);
    List<String> received = Nudra.received();
    assertEquals("stop", received.isEmpty() ? "" : received.get(received.size() - 1), received.toString());
    List<Integer> elements = new ArrayList<>();
    for (String what : received) {
      if (what.equals("stop")) continue;
      String[] parts = what.split(" ");
      assertEquals("element", parts[0], what);
      assertEquals("0", parts[1], what);  // the bol view's only layout
      elements.add(Integer.parseInt(parts[2]));
    }
    return elements;
  }

  @Test
  void everyNoteOfTeentaalLightsItsElementInOrderFromAnyStartCell() throws InterruptedException {
    LayoutsTest.teentaal();
    PerformanceManager.SetCurrentBPM(480);  // two seconds a pass
    ViewLayouts view = PerformanceManager.RefreshLayouts(1, 0, 620);
    assertNotNull(view);
    List<Integer> rects = rectElements(view.layouts.get(0));
    assertEquals(28, rects.size());

    // From the sam (start cell -1) and from cell 0 the pass is the view's order.
    assertEquals(rects, playedElements(-1));
    assertEquals(rects, playedElements(0));

    // From cell 5 the pass plays cells 5 to 15, then 0 to 4: the notes are
    // counted from cell 5, past the note rectangles of cells 0 to 4.
    int before = (int) rects.stream().filter(e -> e < 5).count();
    assertTrue(before > 5, "Teentaal's first cells hold strokes of two notes");
    List<Integer> fromFive = new ArrayList<>(rects.subList(before, rects.size()));
    fromFive.addAll(rects.subList(0, before));
    assertEquals(fromFive, playedElements(5));

    // The override ends with the performance: the next play starts at the sam again.
    assertEquals(rects, playedElements(-1));
  }
}

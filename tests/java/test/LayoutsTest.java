import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * The layouts the host draws, built as host objects by the core under
 * -Xcheck:jni (ctest fails on any JNI warning): the bol view of the bundled
 * Teentaal, the track view of a composition of three tracks, the practice
 * views of a practice part, and a bol view of 4,096 cells.
 */
class LayoutsTest {
  private static final Path DIR = Path.of(System.getProperty("user.dir"));
  private static final Path PART = DIR.resolve("Layouts Practice.vnp");

  @BeforeAll
  static void start() throws IOException {
    Nudra.clear();
    assertEquals(0, Nudra.RegisterSelf());
    PerformanceManager.SetAutoLoadBases("Tabla.vnb;Tanpura.vnb;Harmonium-All.vnb");
    PerformanceManager.Exit(0);
    assertEquals(0, PerformanceManager.InitNudra(1));
    PracticePartTest.Lehra lehra = PracticePartTest.sixteenBeatLehras().get(0);
    assertTrue(PracticeProbe.writePracticePart(PART.toString(), "All:Thekas\\Teentaal\\",
        lehra.raga() + ":Cycles\\" + lehra.tune() + "\\", "All:Drones\\Pa Sa Sa Sa\\", lehra.raga(), 100));
  }

  @AfterAll
  static void cleanUp() throws IOException {
    PerformanceManager.ClearComposition(1);
    PerformanceManager.Exit(0);
    Files.deleteIfExists(PART);
    Files.deleteIfExists(DIR.resolve("Preferences.dat"));
    Nudra.clear();
  }

  static String teentaal() {
    PerformanceManager.SetCurrentBase("Tabla");
    String handle = BasesTest.teentaalHandle();
    PerformanceManager.SetCurrentItem(null, handle);
    return handle;
  }

  static int noteRects(ViewLayout layout) {
    int count = 0;
    for (ViewElement element : layout.elements) count += element.formats.get(1).rects.size();
    return count;
  }

  @Test
  void theBolViewOfTeentaalFitsOneLineIntoTheWidth() {
    teentaal();
    ViewLayouts view = PerformanceManager.RefreshLayouts(1, 0, 620);
    assertNotNull(view);
    assertEquals(1, view.layouts.size());
    ViewLayout layout = view.layouts.get(0);
    assertEquals(37.0f, layout.beatWidth);
    assertEquals(16, layout.noOfBeats);
    assertEquals(16, layout.wrapAtCount);
    assertEquals(1, layout.PRZoomingFactor);
    assertEquals(0, layout.veRepresentation);
    assertEquals("Tabla", layout.instrument);
    assertEquals(16, layout.elements.size());
    for (int e = 0; e < 16; ++e) {
      ViewElement element = layout.elements.get(e);
      assertEquals(e, element.number);
      assertEquals(List.of(0, 1), List.copyOf(element.formats.keySet()));
      assertNotNull(element.strokeSign);
      assertNotNull(element.romanCaption);
      ViewRect box = element.formats.get(0).rects.get(0);
      // 37.5 pixels a beat after the margin, each edge truncated.
      assertEquals(10 + (int) (37.5 * e), box.left, "element " + e);
      assertEquals(10 + (int) (37.5 * (e + 1)), box.right, "element " + e);
      assertEquals(20, box.top);
      assertEquals(40, box.bottom);
      for (ViewElementFormat format : element.formats.values()) {
        for (ViewRect rect : format.rects) {
          assertEquals(e, rect.veID);
          assertTrue(rect.toolTip.startsWith("<"), rect.toolTip);
        }
      }
    }
    assertTrue(layout.elements.get(1).formats.get(0).rects.get(0).toolTip.startsWith("<Dhin> "));
    assertEquals(28, noteRects(layout));
  }

  @Test
  void wrappedAtEightTheSecondHalfLiesOnLineOne() {
    String handle = teentaal();
    PerformanceManager.SetWrapAt(handle, 8);
    try {
      ViewLayout layout = PerformanceManager.RefreshLayouts(1, 0, 620).layouts.get(0);
      assertEquals(75.0f, layout.beatWidth);
      assertEquals(8, layout.wrapAtCount);
      for (int e = 0; e < 16; ++e) {
        ViewRect box = layout.elements.get(e).formats.get(0).rects.get(0);
        assertEquals(e < 8 ? 20 : 60, box.top, "element " + e);
        assertEquals(10 + 75 * (e % 8), box.left, "element " + e);
      }
    } finally {
      PerformanceManager.SetWrapAt(handle, 16);
    }
  }

  @Test
  void aCompositionOfThreeTracksHasOneTrackViewLayoutEach() {
    assertTrue(PerformanceManager.LoadComposition(PART.toString(), 0));
    ViewLayouts view = PerformanceManager.RefreshLayouts(0, 0, 600);
    assertNotNull(view);
    assertEquals(3, view.layouts.size());
    String[] instruments = {"Tabla", "Harmonium", "Tanpura"};
    for (int t = 0; t < 3; ++t) {
      ViewLayout layout = view.layouts.get(t);
      assertEquals(t, layout.number);
      assertEquals(instruments[t], layout.instrument);
      assertEquals(60.0f, layout.beatWidth);
      assertTrue(!layout.elements.isEmpty(), "track " + t);
      int right = 0;
      for (ViewElement element : layout.elements) {
        assertEquals(List.of(0), List.copyOf(element.formats.keySet()));
        ViewRect box = element.formats.get(0).rects.get(0);
        assertEquals(20 * t, box.top);
        assertEquals(20 * (t + 1), box.bottom);
        assertTrue(box.left >= right, "boxes of track " + t + " in time order");
        right = box.right;
        assertEquals("", element.strokeSign.text);
        assertTrue(!element.vernacularCaption.isEmpty());
      }
    }
    PerformanceManager.ClearComposition(0);
  }

  @Test
  void aPracticePartHasTheBolViewOfEachTrackInItsPane() {
    assertTrue(PerformanceManager.LoadComposition(PART.toString(), 1));
    ViewLayouts view = PerformanceManager.RefreshPracticeLayouts(1, 300, 300, 300);
    assertNotNull(view);
    assertEquals(3, view.layouts.size());
    for (int t = 0; t < 3; ++t) {
      ViewLayout layout = view.layouts.get(t);
      assertNotNull(layout, "track " + t);
      int pane = PerformanceManager.GetPracticeViewWidth(t);
      assertEquals((float) ((pane - 20) / layout.wrapAtCount), layout.beatWidth, "track " + t);
      for (ViewElement element : layout.elements) {
        for (ViewElementFormat format : element.formats.values()) {
          for (ViewRect rect : format.rects) assertNull(rect.toolTip, "practice cells have no tooltip");
        }
      }
    }
    // Teentaal in the 240-pixel rhythm pane: 220 / 960 of 60 pixels a beat.
    assertEquals(13.0f, view.layouts.get(0).beatWidth);
    assertEquals(28, noteRects(view.layouts.get(0)));

    ViewLayout melody = PerformanceManager.RefreshPracticeLayout(1, 1);
    assertNotNull(melody);
    assertEquals(1, melody.number);
    assertEquals("Harmonium", melody.instrument);
    assertEquals(view.layouts.get(1).elements.size(), melody.elements.size());
    assertNull(PerformanceManager.RefreshPracticeLayout(1, 3));
    assertNull(PerformanceManager.RefreshPracticeLayout(1, -1));
    assertNull(PerformanceManager.RefreshPracticeLayout(4, 0));
    assertNull(PerformanceManager.RefreshPracticeLayouts(4, 0, 0, 0));
  }

  @Test
  void aBolViewOfFourThousandCellsHandsOverWithinTheLocalReferences() {
    PerformanceManager.SetCurrentBase("Tabla");
    BasesTest.Entry all = BasesTest.named(BasesTest.entries(PerformanceManager.GetRootFolders("Tabla")), "All");
    String tabla = PerformanceManager.GetInstrument("Tabla");
    String sequence = PerformanceManager.AddSequence(tabla, all.handle(), "Four Thousand", "", 16, 16, 256, 1);
    assertNotNull(sequence);
    assertEquals(16, PerformanceManager.GetNrOfBeats(sequence));
    PerformanceManager.SetCurrentItem(null, sequence);
    ViewLayouts view = PerformanceManager.RefreshLayouts(1, 0, 620);
    assertNotNull(view);
    ViewLayout layout = view.layouts.get(0);
    assertEquals(4096, layout.elements.size());
    ViewRect last = layout.elements.get(4095).formats.get(0).rects.get(0);
    assertEquals(40 * 255 + 20, last.top);
    assertEquals(610, last.right);
  }

  @Test
  void aHostThatFailsMidwayGetsNullAndTheNextHandoverWorks() {
    teentaal();
    ViewElementFormat.failWith = new IllegalStateException("no more rectangles");
    try {
      assertNull(PerformanceManager.RefreshLayouts(1, 0, 620));
    } finally {
      ViewElementFormat.failWith = null;
    }
    assertEquals(16, PerformanceManager.RefreshLayouts(1, 0, 620).layouts.get(0).elements.size());
  }

  @Test
  void thePhotographsOfAnInstrument() {
    assertEquals(".\\Resources\\Photos\\Sitar\\", PerformanceManager.GetPVPath("Sitar (Vilayat)"));
    assertEquals(".\\Resources\\Photos\\Tumbak\\", PerformanceManager.GetPVPath("Tumbak Nari"));
    assertEquals(".\\Resources\\Photos\\Harmonium\\", PerformanceManager.GetPVPath("Harmonium 2"));
  }
}

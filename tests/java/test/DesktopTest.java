import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.awt.Component;
import java.awt.event.InputEvent;
import java.awt.event.KeyEvent;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.concurrent.Callable;
import java.util.concurrent.atomic.AtomicReference;
import javax.swing.SwingUtilities;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.MethodOrderer;
import org.junit.jupiter.api.Order;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestMethodOrder;

/**
 * A learner at the desktop program, under a virtual display: opens Teentaal
 * from the bases, makes a new cycle and types its theka bol by bol with the
 * keyboard, splits and merges a beat, plays it, exports it as MIDI and as a
 * wave file, and leaves a screenshot of the bol view. Each step is one test method, in order, on the
 * same window; keystrokes go to the components as the keyboard would send
 * them.
 */
@TestMethodOrder(MethodOrderer.OrderAnnotation.class)
class DesktopTest {
  private static final Path DIR = Path.of(System.getProperty("user.dir"));
  private static final String CYCLE = "Desktop Theka";
  private static final List<String> THEKA = List.of("Dha", "Dhin", "Dhin", "Dha", "Dha", "Dhin", "Dhin", "Dha",
      "Dha", "Tin", "Tin", "Ta", "Ta", "Dhin", "Dhin", "Dha");
  private static MainWindow window;

  @BeforeAll
  static void start() throws Exception {
    assertTrue(VelaDesktop.hasDisplay(), "no display: run under xvfb-run");
    assertTrue(VelaDesktop.startCore());
    window = onEdt(() -> {
      MainWindow created = new MainWindow();
      created.setVisible(true);
      return created;
    });
  }

  @AfterAll
  static void close() throws Exception {
    if (window != null) onEdt(() -> {
      window.close(false);
      return null;
    });
  }

  static <T> T onEdt(Callable<T> call) throws Exception {
    AtomicReference<T> result = new AtomicReference<>();
    AtomicReference<Exception> failure = new AtomicReference<>();
    SwingUtilities.invokeAndWait(() -> {
      try {
        result.set(call.call());
      } catch (Exception e) {
        failure.set(e);
      }
    });
    if (failure.get() != null) throw failure.get();
    return result.get();
  }

  static void press(Component target, int key, int modifiers) throws Exception {
    onEdt(() -> {
      long when = System.currentTimeMillis();
      target.dispatchEvent(new KeyEvent(target, KeyEvent.KEY_PRESSED, when, modifiers, key, KeyEvent.CHAR_UNDEFINED));
      target.dispatchEvent(new KeyEvent(target, KeyEvent.KEY_RELEASED, when, modifiers, key, KeyEvent.CHAR_UNDEFINED));
      return null;
    });
  }

  static void type(Component target, char c) throws Exception {
    onEdt(() -> {
      target.dispatchEvent(new KeyEvent(target, KeyEvent.KEY_TYPED, System.currentTimeMillis(), 0,
          KeyEvent.VK_UNDEFINED, c));
      return null;
    });
  }

  // What the bol view shows: the caption of each cell, in order.
  static List<String> captions() throws Exception {
    return onEdt(() -> {
      List<String> shown = new ArrayList<>();
      for (BolLayout.Box box : window.bolView().bolLayout().boxes()) {
        if (box.first()) shown.add(box.caption());
      }
      return shown;
    });
  }

  static List<String> marks() throws Exception {
    return onEdt(() -> window.bolView().bolLayout().marks().stream().map(BolLayout.Mark::text).toList());
  }

  static int[] selection() throws Exception {
    return onEdt(() -> new int[] {window.bolView().first(), window.bolView().last()});
  }

  @Test
  @Order(1)
  void teentaalOpensFromTheBasesWithItsMarks() throws Exception {
    assertTrue(onEdt(() -> window.tree().selectItem("Tabla", "Teentaal")));
    assertEquals(THEKA, captions());
    assertEquals(List.of("X", "2", "0", "3"), marks());
    assertEquals("All:Thekas\\Teentaal\\Teentaal", PerformanceManager.GetSelectedItemPath());
    // One line of sixteen one-beat cells, each a sixteenth of the line.
    List<BolLayout.Box> boxes = onEdt(() -> window.bolView().bolLayout().boxes());
    assertEquals(16, boxes.size());
    int width = boxes.get(0).rect().width;
    for (BolLayout.Box box : boxes) {
      assertEquals(boxes.get(0).rect().y, box.rect().y);
      assertTrue(Math.abs(box.rect().width - width) <= 1, "cell " + box.cell());
    }

    // The arrow keys move the selection, shift extends it.
    BolView view = window.bolView();
    press(view, KeyEvent.VK_RIGHT, 0);
    press(view, KeyEvent.VK_RIGHT, 0);
    assertArrayEquals(new int[] {2, 2}, selection());
    press(view, KeyEvent.VK_RIGHT, InputEvent.SHIFT_DOWN_MASK);
    assertArrayEquals(new int[] {2, 3}, selection());
    press(view, KeyEvent.VK_END, 0);
    assertArrayEquals(new int[] {15, 15}, selection());
    press(view, KeyEvent.VK_HOME, 0);
    assertArrayEquals(new int[] {0, 0}, selection());
  }

  @Test
  @Order(2)
  void aThekaTypedIntoANewCycle() throws Exception {
    assertNotNull(onEdt(() -> window.newCycle(CYCLE, 16, "Teentaal")));
    assertEquals("All:Thekas\\Teentaal\\" + CYCLE, PerformanceManager.GetSelectedItemPath());
    assertEquals(Collections.nCopies(16, "-"), captions());
    assertEquals(List.of("X", "2", "0", "3"), marks());

    BolView view = window.bolView();
    var field = window.entry().field();
    for (int cell = 0; cell < THEKA.size(); ++cell) {
      assertArrayEquals(new int[] {cell, cell}, selection(), "typing moves on cell by cell");
      String bol = THEKA.get(cell);
      type(view, bol.charAt(0));  // the first letter starts the entry
      for (char c : bol.substring(1).toCharArray()) type(field, c);
      press(field, KeyEvent.VK_ENTER, 0);
    }
    assertEquals(THEKA, captions());
    List<String> cells = new ArrayList<>();
    for (int cell = 0; cell < 16; ++cell) cells.add(PerformanceManager.GetAncestorPath(cell));
    assertEquals(THEKA, cells);
    assertArrayEquals(new int[] {16, 1}, PerformanceManager.GetCellWidth(0, 15));

    // A bol the base lacks changes nothing and says so.
    press(view, KeyEvent.VK_HOME, 0);
    type(view, 'Q');
    type(field, 'x');
    press(field, KeyEvent.VK_ENTER, 0);
    assertEquals(THEKA, captions());
    assertTrue(onEdt(() -> window.status().shown()).contains("Qx"));
    press(field, KeyEvent.VK_ESCAPE, 0);
  }

  @Test
  @Order(3)
  void aBeatSplitAndMergedAgainWithTheKeyboard() throws Exception {
    BolView view = window.bolView();
    onEdt(() -> {
      view.select(4, 4);
      return null;
    });
    press(view, KeyEvent.VK_2, InputEvent.CTRL_DOWN_MASK);
    List<String> split = new ArrayList<>(THEKA);
    split.add(4, "Dha");
    assertEquals(split, captions());
    assertArrayEquals(new int[] {1, 2}, PerformanceManager.GetCellWidth(4, 4));
    assertArrayEquals(new int[] {1, 2}, PerformanceManager.GetCellWidth(5, 5));
    assertArrayEquals(new int[] {16, 1}, PerformanceManager.GetCellWidth(0, 16));

    onEdt(() -> {
      view.select(4, 5);
      return null;
    });
    press(view, KeyEvent.VK_M, InputEvent.CTRL_DOWN_MASK);
    assertEquals(THEKA, captions());
    assertArrayEquals(new int[] {1, 1}, PerformanceManager.GetCellWidth(4, 4));
  }

  @Test
  @Order(4)
  void aCellCrossingALineEndIsDrawnInTwoPieces() throws Exception {
    // Ten beats a row in lines of 4, 4 and 2; the fourth cell lasts beats 4
    // and 5 and so ends on the second line. At 60 pixels a beat (a view 260
    // wide) the view draws both pieces of the core's layout, and the marks
    // fall on the beats the cells start on.
    String cycle = onEdt(() -> window.newCycle("Desktop Wrap", 10, ""));
    assertNotNull(cycle);
    PerformanceManager.SetWrapAt(cycle, 4);
    assertTrue(PerformanceManager.CellWidth(3, 3, 2, 1));
    BolLayout layout = new CoreBolLayout().layout(260);
    List<java.awt.Rectangle> pieces = new ArrayList<>();
    for (BolLayout.Box box : layout.boxes()) {
      if (box.cell() == 3) pieces.add(box.rect());
    }
    assertEquals(List.of(new java.awt.Rectangle(190, 20, 60, 20), new java.awt.Rectangle(10, 60, 60, 20)), pieces);
    // Eleven beats: row 0 has three lines, the last beat starts row 1.
    assertEquals(4, layout.lines());
    assertEquals(List.of(new BolLayout.Mark(0, 10, "X", true), new BolLayout.Mark(3, 10, "X", true)), layout.marks());
    assertEquals(List.of("-", "-", "-", "-", "-", "-", "-", "-", "-", "-"),
        layout.boxes().stream().filter(BolLayout.Box::first).map(BolLayout.Box::caption).toList());
    assertEquals(new java.awt.Rectangle(10, 140, 60, 20), layout.boxes().get(layout.boxes().size() - 1).rect());
    assertTrue(onEdt(() -> window.tree().selectItem("Tabla", CYCLE)));
    assertEquals(THEKA, captions());
  }

  @Test
  @Order(5)
  void theTypedThekaExportsAsMidiAtItsTempo() throws Exception {
    onEdt(() -> {
      window.tempoSa().setTempo(90);
      window.tempoSa().setSa(2);
      return null;
    });
    assertEquals(90, PerformanceManager.GetCurrentBPM());
    assertEquals(2, PerformanceManager.GetDefaultSa());
    Path written = onEdt(() -> window.midi().exportTo(DIR.resolve("desktop-theka.mid")));
    assertEquals(DIR.resolve("desktop-theka.mid"), written);
    byte[] bytes = Files.readAllBytes(written);
    assertTrue(bytes.length > 14);
    assertEquals("MThd", new String(bytes, 0, 4, java.nio.charset.StandardCharsets.US_ASCII));
    assertTrue(onEdt(() -> window.status().shown()).startsWith("Saved"));
    // A reader we did not write finds the theka's tempo in the file.
    Process reader = new ProcessBuilder(List.of("/usr/bin/python3", "-c",
        "import sys, mido\n"
            + "m = mido.MidiFile(sys.argv[1])\n"
            + "print(sorted({x.tempo for t in m.tracks for x in t if x.type == 'set_tempo'}))\n",
        written.toString())).redirectErrorStream(true).start();
    assertTrue(reader.waitFor(60, java.util.concurrent.TimeUnit.SECONDS));
    String tempos = new String(reader.getInputStream().readAllBytes(), java.nio.charset.StandardCharsets.UTF_8).trim();
    assertEquals(0, reader.exitValue(), tempos);
    assertEquals("[" + 60_000_000 / 90 + "]", tempos);
  }

  static List<String> withCells(List<String> cells, int at, List<String> put) {
    List<String> changed = new ArrayList<>(cells);
    for (int i = 0; i < put.size(); ++i) changed.set(at + i, put.get(i));
    return changed;
  }

  @Test
  @Order(6)
  void cellsCopiedCutPastedAndUndoneWithTheKeyboard() throws Exception {
    BolView view = window.bolView();
    // Copied cells take the place of the selection, within its beats.
    onEdt(() -> {
      view.select(0, 3);
      return null;
    });
    press(view, KeyEvent.VK_C, InputEvent.CTRL_DOWN_MASK);
    onEdt(() -> {
      view.select(8, 11);
      return null;
    });
    press(view, KeyEvent.VK_V, InputEvent.CTRL_DOWN_MASK);
    assertEquals(withCells(THEKA, 8, THEKA.subList(0, 4)), captions());
    assertArrayEquals(new int[] {16, 1}, PerformanceManager.GetCellWidth(0, 15));
    press(view, KeyEvent.VK_Z, InputEvent.CTRL_DOWN_MASK);
    assertEquals(THEKA, captions());

    // Cut cells move before the selected cell.
    onEdt(() -> {
      view.select(9, 10);
      return null;
    });
    press(view, KeyEvent.VK_X, InputEvent.CTRL_DOWN_MASK);
    onEdt(() -> {
      view.select(0, 0);
      return null;
    });
    press(view, KeyEvent.VK_V, InputEvent.CTRL_DOWN_MASK);
    List<String> moved = new ArrayList<>(List.of("Tin", "Tin"));
    moved.addAll(THEKA.subList(0, 9));
    moved.addAll(THEKA.subList(11, 16));
    assertEquals(moved, captions());
    // Once moved, the cut is spent: the beats it named hold other cells now.
    press(view, KeyEvent.VK_V, InputEvent.CTRL_DOWN_MASK);
    assertEquals(moved, captions());
    assertTrue(onEdt(() -> window.status().shown()).startsWith("The core refused"));
    press(view, KeyEvent.VK_Z, InputEvent.CTRL_DOWN_MASK);
    assertEquals(THEKA, captions());
    assertEquals("Undone", onEdt(() -> window.status().shown()));
    press(view, KeyEvent.VK_Z, InputEvent.CTRL_DOWN_MASK);
    assertEquals("Nothing to undo", onEdt(() -> window.status().shown()));
    assertEquals(THEKA, captions());
  }

  @Test
  @Order(11)
  void aBaseTheCoreCannotReadIsReportedInTheStatusBar() throws Exception {
    Path broken = DIR.resolve("Broken.vnb");
    Files.write(broken, new byte[] {'V', 'N', '3', 0, 1, 2});
    assertEquals(false, onEdt(() -> window.loadBase(broken)));
    String shown = onEdt(() -> window.status().shown());
    assertTrue(shown.contains("cannot be read") && shown.contains("Broken.vnb"), shown);
    assertEquals(3, PerformanceManager.GetInstrumentsCount());
  }

  /** Waits, letting the window read the core's reports, until `done` holds; false after a generous bound. */
  static boolean waitFor(Callable<Boolean> done) throws Exception {
    for (int i = 0; i < 600; ++i) {
      if (onEdt(() -> {
        window.messages().poll();
        return done.call();
      })) return true;
      Thread.sleep(50);
    }
    return false;
  }

  @Test
  @Order(7)
  void spaceInTheBolViewPlaysAndStops() throws Exception {
    BolView view = window.bolView();
    press(view, KeyEvent.VK_HOME, 0);
    press(view, KeyEvent.VK_SPACE, 0);
    assertTrue(onEdt(() -> window.playback().isPlaying()));
    assertTrue(onEdt(() -> window.status().shown()).startsWith("Playing All:Thekas\\Teentaal\\" + CYCLE));
    press(view, KeyEvent.VK_SPACE, 0);
    assertEquals(false, (boolean) onEdt(() -> window.playback().isPlaying()));
    assertEquals(-1, (int) onEdt(() -> view.sounding()));
  }

  @Test
  @Order(8)
  void theThekaPlaysToItsEndLightingEveryCellInOrder() throws Exception {
    // Two seconds of theka; the core reports each sounding cell and the end
    // from its own thread.
    onEdt(() -> {
      window.tempoSa().setTempo(480);
      return null;
    });
    press(window.bolView(), KeyEvent.VK_F5, 0);
    assertTrue(onEdt(() -> window.playback().isPlaying()));
    assertTrue(waitFor(() -> !window.playback().isPlaying()), "the end of the performance never arrived");
    assertEquals("Stopped", onEdt(() -> window.status().shown()));
    List<Integer> everyCell = new ArrayList<>();
    for (int cell = 0; cell < THEKA.size(); ++cell) everyCell.add(cell);
    assertEquals(everyCell, onEdt(() -> window.playback().litCells()));
    assertEquals(-1, (int) onEdt(() -> window.bolView().sounding()));
    onEdt(() -> {
      window.tempoSa().setTempo(90);
      return null;
    });
  }

  @Test
  @Order(9)
  void theTypedThekaExportsAsAWaveFile() throws Exception {
    Path written = onEdt(() -> window.wave().exportTo(DIR.resolve("desktop-theka.wav")));
    assertEquals(DIR.resolve("desktop-theka.wav"), written);
    java.nio.ByteBuffer bytes = java.nio.ByteBuffer.wrap(Files.readAllBytes(written))
        .order(java.nio.ByteOrder.LITTLE_ENDIAN);
    assertEquals(0x46464952, bytes.getInt(0)); // "RIFF"
    assertEquals(0x45564157, bytes.getInt(8)); // "WAVE"
    // Sixteen beats at 90 a minute last more than ten seconds of 16-bit stereo.
    int rate = bytes.getInt(24);
    assertTrue(bytes.capacity() - 44 > 10 * rate * 4, "only " + bytes.capacity() + " bytes");
    assertEquals("Saved desktop-theka.wav", onEdt(() -> window.status().shown()));
  }

  @Test
  @Order(10)
  void theBolViewIsSavedAsAScreenshot() throws Exception {
    Path file = Path.of(System.getProperty("vela.screenshot", DIR.resolve("desktop.png").toString()));
    onEdt(() -> {
      window.bolView().select(0, 3);
      window.setSize(1200, 560);
      window.validate();
      return null;
    });
    onEdt(() -> {
      Screenshot.save(window.getRootPane(), file);
      return null;
    });
    byte[] png = Files.readAllBytes(file);
    assertEquals((byte) 0x89, png[0]);
    assertEquals("PNG", new String(png, 1, 3, java.nio.charset.StandardCharsets.US_ASCII));
  }

  @Test
  @Order(12)
  void thePracticeViewDrawsTheTracksOfThePart() throws Exception {
    onEdt(() -> {
      window.showPane(window.practice());
      return null;
    });
    List<LayoutPicture> pictures = onEdt(() -> window.practice().pictures());
    assertEquals(3, pictures.size());
    for (int track = 0; track < 3; ++track) {
      List<BolLayout.Box> boxes = onEdt(pictures.get(track)::boxes);
      assertTrue(!boxes.isEmpty(), "every track of the bundled part is arranged");
      // The lehra and the tanpura name their swaras; a theka's bols carry no
      // alias, and practice cells no tooltip to take a name from.
      if (track > 0) assertTrue(boxes.stream().allMatch(box -> !box.first() || !box.caption().isEmpty()), "" + track);
    }
  }

  @Test
  @Order(13)
  void theTrackViewDrawsTheItemsOfTheComposition() throws Exception {
    assertEquals(1, PerformanceManager.AddTrack(0, "Tabla", 1, "Tabla", 0, 1, 80, 0));
    String item = PerformanceManager.AddTrackItem(0, 4);
    assertNotNull(item);
    onEdt(() -> {
      window.showPane(window.tracks());
      return null;
    });
    assertEquals(1, (int) onEdt(() -> window.tracks().trackCount()));
    List<BolLayout.Box> boxes = onEdt(() -> window.tracks().picture().boxes());
    String name = PerformanceManager.GetItemName(item);
    assertTrue(boxes.stream().anyMatch(box -> box.first() && box.caption().equals(name)), boxes.toString());
  }
}

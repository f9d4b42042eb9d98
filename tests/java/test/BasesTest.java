import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.MethodOrderer;
import org.junit.jupiter.api.Order;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestMethodOrder;

/**
 * The bases as the host sees them: the bundled bases in the working
 * directory's Bases folder (the test fixture copies them there) are loaded at
 * start, listed, browsed, saved and loaded again; files that cannot be used
 * change nothing.
 */
@TestMethodOrder(MethodOrderer.OrderAnnotation.class)
class BasesTest {
  private static final Path DIR = Path.of(System.getProperty("user.dir"));
  private static final Path BASES = DIR.resolve("Bases");
  private static final String SEP = "\u00a7";
  private static final CoreSession core = new CoreSession();

  @BeforeAll
  static void start() {
    core.start("Tabla.vnb;;Tanpura.vnb;Harmonium-All.vnb", 1);
  }

  @AfterAll
  static void cleanUp() throws IOException {
    core.end();
  }

  /** A new start with the bases of the auto-load list. */
  static void restart() {
    PerformanceManager.Exit(0);
    assertEquals(0, PerformanceManager.InitNudra(1));
  }

  record Entry(String name, char kind, String handle) {}

  static List<Entry> entries(String list) {
    List<Entry> result = new ArrayList<>();
    assertTrue(list.isEmpty() || list.endsWith(SEP), list);
    for (String entry : list.split(SEP)) {
      if (entry.isEmpty()) continue;
      int open = entry.lastIndexOf('[');
      assertTrue(open > 0 && entry.endsWith("]") && entry.charAt(open + 2) == ':', entry);
      result.add(new Entry(entry.substring(0, open), entry.charAt(open + 1),
          entry.substring(open + 3, entry.length() - 1)));
    }
    return result;
  }

  static Entry named(List<Entry> entries, String name) {
    for (Entry entry : entries) {
      if (entry.name().equals(name)) return entry;
    }
    throw new AssertionError(name + " not in " + entries);
  }

  static String teentaalHandle() {
    Entry all = named(entries(PerformanceManager.GetRootFolders("Tabla")), "All");
    Entry thekas = named(entries(PerformanceManager.GetSubFolders("Tabla", all.handle())), "Thekas");
    Entry folder = named(entries(PerformanceManager.GetSubFolders("Tabla", thekas.handle())), "Teentaal");
    Entry cycle = named(entries(PerformanceManager.GetItems("Tabla", folder.handle())), "Teentaal");
    assertEquals('3', cycle.kind());
    return cycle.handle();
  }

  static List<String> cellsOfCurrentItem() {
    List<String> cells = new ArrayList<>();
    for (int cell = 0; !PerformanceManager.GetAncestorPath(cell).isEmpty(); ++cell) {
      cells.add(PerformanceManager.GetAncestorPath(cell));
    }
    return cells;
  }

  @Test
  @Order(1)
  void theBundledBasesAreListed() {
    assertEquals(3, PerformanceManager.GetInstrumentsCount());
    assertEquals("Tabla" + SEP, PerformanceManager.GetRhythmicInstruments(0));
    assertEquals("Harmonium" + SEP, PerformanceManager.GetMelodicInstruments(0));
    assertEquals("Tabla" + SEP + "Tanpura" + SEP + "Harmonium" + SEP, PerformanceManager.GetAllInstruments());
    assertEquals(PerformanceManager.GetAllInstruments(), PerformanceManager.GetPossibleTrackInstruments());
    assertTrue(PerformanceManager.LoadComponents());
    assertTrue(PerformanceManager.LoadUserComponents());

    String tabla = PerformanceManager.GetInstrument("Tabla");
    assertNotNull(tabla);
    assertTrue(PerformanceManager.IsRhythmicBase(tabla));
    assertFalse(PerformanceManager.IsRhythmicBase(PerformanceManager.GetInstrument("Tanpura")));
    assertFalse(PerformanceManager.IsRhythmicBase("12345678"));
    assertFalse(PerformanceManager.IsRhythmicBase(null));
    assertNull(PerformanceManager.GetInstrument("Nothing"));
    assertTrue(PerformanceManager.GetAllAvailableStrokes(tabla).startsWith("Right Hand : Na" + SEP));
    assertEquals("", PerformanceManager.GetRootFolders("Nothing"));
  }

  @Test
  @Order(2)
  void aLearnerBrowsesToTeentaalAndReadsItsCells() {
    PerformanceManager.SetCurrentBase("Tabla");
    assertEquals("Tabla", PerformanceManager.GetCurrentBase());
    assertEquals(PerformanceManager.GetInstrument("Tabla"), PerformanceManager.GetCurrentInstrument());
    assertEquals(0, PerformanceManager.GetCurrentInstrumentIndex());
    PerformanceManager.SetCurrentBase("Nothing");
    assertEquals("Tabla", PerformanceManager.GetCurrentBase());

    String teentaal = teentaalHandle();
    assertTrue(PerformanceManager.isSequence(teentaal));
    assertEquals(16, PerformanceManager.GetNrOfBeats(teentaal));
    assertEquals(1, PerformanceManager.GetSam(teentaal));
    PerformanceManager.SetCurrentItem(null, teentaal);
    assertEquals(teentaal, PerformanceManager.GetCurrentItem());
    assertEquals("All:Thekas\\Teentaal\\Teentaal", PerformanceManager.GetSelectedItemPath());
    assertEquals(List.of("Dha", "Dhin", "Dhin", "Dha", "Dha", "Dhin", "Dhin", "Dha",
        "Dha", "Tin", "Tin", "Ta", "Ta", "Dhin", "Dhin", "Dha"), cellsOfCurrentItem());
    assertEquals("Dhin", PerformanceManager.GetItemName(PerformanceManager.GetAncestor(1)));
    assertEquals("0", PerformanceManager.GetAncestor(16));
    assertEquals("0", PerformanceManager.GetAncestor(-1));

    PerformanceManager.SetCurrentItem(null, null);
    assertNull(PerformanceManager.GetCurrentItem());
    assertEquals("0", PerformanceManager.GetAncestor(0));
    assertEquals("", PerformanceManager.GetAncestorPath(0));
  }

  @Test
  @Order(3)
  void aSavedBaseIsTheSameFileAndLoadsBackTheSame() throws IOException {
    byte[] before = Files.readAllBytes(BASES.resolve("Tabla.vnb"));
    PerformanceManager.SetCurrentBase("Tabla");
    PerformanceManager.SetCurrentItem(null, teentaalHandle());
    assertFalse(PerformanceManager.CheckUpdatedBases());
    PerformanceManager.SetCurrentBaseDirtyFlag(true);
    assertTrue(PerformanceManager.GetCurrentBaseDirtyFlag());
    assertTrue(PerformanceManager.CheckUpdatedBases());
    assertTrue(PerformanceManager.SaveCurrentBase());
    assertFalse(PerformanceManager.CheckUpdatedBases());
    assertArrayEquals(before, Files.readAllBytes(BASES.resolve("Tabla.vnb")));
    assertArrayEquals(before, Files.readAllBytes(BASES.resolve("Tabla.~nb")));
    assertTrue(PerformanceManager.SaveAllBases());

    restart();
    assertEquals(3, PerformanceManager.GetInstrumentsCount());
    assertNull(PerformanceManager.GetCurrentItem());
    PerformanceManager.SetCurrentItem(null, teentaalHandle());
    assertEquals(16, cellsOfCurrentItem().size());
  }

  @Test
  @Order(4)
  void openingTheSameFileAgainLoadsNothingNew() {
    String tabla = PerformanceManager.GetInstrument("Tabla");
    assertTrue(PerformanceManager.LoadBase(BASES.resolve(".").resolve("Tabla.vnb").toString()));
    assertEquals("Tabla", PerformanceManager.GetCurrentBase());
    assertEquals(tabla, PerformanceManager.GetCurrentInstrument());
    assertEquals(3, PerformanceManager.GetInstrumentsCount());
    assertEquals(1, entries(PerformanceManager.GetRootFolders("Tabla")).size());
  }

  @Test
  @Order(5)
  void unusableFilesChangeNothingAndAreReported() throws IOException {
    byte[] tabla = Files.readAllBytes(BASES.resolve("Tabla.vnb"));
    Path broken = DIR.resolve("Broken.vnb");
    byte[] half = new byte[tabla.length / 2];
    System.arraycopy(tabla, 0, half, 0, half.length);
    for (byte[] bytes : List.of(half, "not a base at all".getBytes(StandardCharsets.US_ASCII))) {
      Files.write(broken, bytes);
      Nudra.clear();
      assertFalse(PerformanceManager.LoadBase(broken.toString()));
      assertEquals("", PerformanceManager.GetCurrentBase());
      assertEquals(3, PerformanceManager.GetInstrumentsCount());
      assertEquals(1, Nudra.received().size(), Nudra.received().toString());
      assertTrue(Nudra.received().get(0).contains("Broken.vnb cannot be read"), Nudra.received().toString());
    }

    String text = new String(tabla, StandardCharsets.ISO_8859_1).replaceFirst("VN309", "VN310");
    Files.write(broken, text.getBytes(StandardCharsets.ISO_8859_1));
    Nudra.clear();
    assertFalse(PerformanceManager.LoadBase(broken.toString()));
    assertEquals(1, Nudra.received().size());
    assertTrue(Nudra.received().get(0).startsWith("message This base has been created with a new version"),
        Nudra.received().toString());
    assertEquals(3, PerformanceManager.GetInstrumentsCount());

    Nudra.clear();
    assertFalse(PerformanceManager.LoadBase(DIR.resolve("Missing.vnb").toString()));
    assertFalse(PerformanceManager.LoadBase(null));
    assertTrue(Nudra.received().isEmpty());
    Files.delete(broken);
  }

  @Test
  @Order(6)
  void exitDropsTheBases() {
    PerformanceManager.Exit(0);
    assertEquals(0, PerformanceManager.GetInstrumentsCount());
    assertEquals("", PerformanceManager.GetRhythmicInstruments(0));
    assertNull(PerformanceManager.GetCurrentItem());
    restart();
    assertEquals(3, PerformanceManager.GetInstrumentsCount());
  }
}

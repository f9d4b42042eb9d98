import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.MethodOrderer;
import org.junit.jupiter.api.Order;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestMethodOrder;

/**
 * The composition slots and the selection as the host sees them: a
 * composition is cleared, saved under a name, saved again with a backup,
 * opened; files that cannot be used leave the slot as it was; start-up reads
 * the practice parts and the default composition; refused slots, null and
 * forged handles answer the neutral values.
 */
@TestMethodOrder(MethodOrderer.OrderAnnotation.class)
class CompositionsTest {
  private static final Path DIR = Path.of(System.getProperty("user.dir"));
  private static final int[] BAD_SLOTS = {-1, 4, 5, 100, Integer.MIN_VALUE, Integer.MAX_VALUE};
  private static String autoLoadBefore;
  private static Path compositions;

  @BeforeAll
  static void start() throws IOException {
    Nudra.clear();
    assertEquals(0, Nudra.RegisterSelf());
    autoLoadBefore = PerformanceManager.GetAutoLoadBases();
    PerformanceManager.SetAutoLoadBases("Tabla.vnb");
    PerformanceManager.Exit(0);
    assertEquals(0, PerformanceManager.InitNudra(0));
    compositions = Path.of(PerformanceManager.GetDefaultCompositionsPath());
    Files.createDirectories(compositions);
  }

  @AfterAll
  static void cleanUp() throws IOException {
    PerformanceManager.Exit(0);
    PerformanceManager.SetAutoLoadBases(autoLoadBefore);
    for (String name : List.of("Song.vnc", "Broken.vnc", "Newer.vnc", "Mixed.VnC", "Part1.vnp",
        "Part2.vnp", "Part3.vnp", "Preferences.dat")) {
      Files.deleteIfExists(DIR.resolve(name));
    }
    // The compositions directory holds only what these tests wrote.
    try (var written = Files.list(compositions)) {
      for (Path file : written.toList()) Files.delete(file);
    }
    Files.deleteIfExists(compositions);
    Nudra.clear();
  }

  static String path(String name) {
    return DIR.resolve(name).toString();
  }

  @Test
  @Order(1)
  void startUpWithoutFilesLeavesUsableSlots() {
    // No default composition in the working directory: the main slot holds
    // a composition without a file, which no save can write. The practice
    // slots hold their parts, read or bundled, which go to their files.
    assertFalse(PerformanceManager.WasUpdated(0));
    assertFalse(PerformanceManager.CheckUpdatedCompositions());
    assertEquals(120, PerformanceManager.GetCompositionBPM());
    assertFalse(PerformanceManager.SaveComposition(0));
    for (int slot = 1; slot < 4; ++slot) {
      assertTrue(PerformanceManager.SaveComposition(slot), "slot " + slot);
      assertTrue(Files.exists(DIR.resolve("Part" + slot + ".vnp")), "slot " + slot);
    }
    assertTrue(PerformanceManager.GetSelectedItemPath().isEmpty());
    assertNull(PerformanceManager.GetCurrentItem());
  }

  @Test
  @Order(2)
  void aComposerSavesUnderANameAndAgainWithABackup() throws IOException {
    assertTrue(PerformanceManager.ClearComposition(0));
    assertFalse(PerformanceManager.SaveComposition(0));  // no path yet
    PerformanceManager.SetCompositionBPM(90);
    assertEquals(90, PerformanceManager.GetCompositionBPM());
    for (int bad : new int[] {0, -5, Integer.MIN_VALUE}) {
      PerformanceManager.SetCompositionBPM(bad);
      assertEquals(90, PerformanceManager.GetCompositionBPM());
    }
    assertFalse(PerformanceManager.WasUpdated(0));  // tempo changes do not mark it

    assertTrue(PerformanceManager.SaveCompositionAs(0, path("Song")));
    byte[] first = Files.readAllBytes(DIR.resolve("Song.vnc"));
    assertFalse(Files.exists(compositions.resolve("Song.~nc")));
    PerformanceManager.SetCompositionBPM(100);
    assertTrue(PerformanceManager.SaveComposition(0));
    assertArrayEquals(first, Files.readAllBytes(compositions.resolve("Song.~nc")));
    assertFalse(PerformanceManager.WasUpdated(0));

    assertTrue(PerformanceManager.SaveCompositionAs(0, path("Mixed.VnC")));
    assertTrue(Files.exists(DIR.resolve("Mixed.VnC")));
    assertFalse(Files.exists(DIR.resolve("Mixed.VnC.vnc")));
    assertTrue(PerformanceManager.SaveCompositionAs(0, ""));  // its own path
    assertFalse(PerformanceManager.SaveCompositionAs(0, null));
  }

  @Test
  @Order(3)
  void openingReadsTheFileAndClearsTheSelection() {
    String teentaal = BasesTest.teentaalHandle();
    PerformanceManager.SetCurrentItem(null, teentaal);
    assertEquals(teentaal, PerformanceManager.GetCurrentItem());
    PerformanceManager.ClearComposition(0);
    assertEquals(120, PerformanceManager.GetCompositionBPM());
    // A base's item stays current when the composition is cleared.
    assertEquals(teentaal, PerformanceManager.GetCurrentItem());

    assertTrue(PerformanceManager.LoadComposition(path("Song.vnc"), 0));
    assertEquals(100, PerformanceManager.GetCompositionBPM());
    assertNull(PerformanceManager.GetCurrentItem());
    assertNull(PerformanceManager.GetCurrentFolder());
    assertFalse(PerformanceManager.WasUpdated(0));

    PerformanceManager.ClearComposition(0);
    assertTrue(PerformanceManager.OpenComposition(0, path("Mixed.VnC")));
    assertEquals(100, PerformanceManager.GetCompositionBPM());
    assertTrue(PerformanceManager.LoadComposition(path("Song.vnc"), 2));  // any slot takes any file
    assertTrue(PerformanceManager.ClearComposition(2));  // so that shut-down does not write it back
  }

  @Test
  @Order(4)
  void unusableFilesLeaveTheSlotAsItWas() throws IOException {
    assertTrue(PerformanceManager.LoadComposition(path("Song.vnc"), 0));
    byte[] song = Files.readAllBytes(DIR.resolve("Song.vnc"));
    byte[] half = new byte[song.length / 2];
    System.arraycopy(song, 0, half, 0, half.length);
    Files.write(DIR.resolve("Broken.vnc"), half);
    String text = new String(song, StandardCharsets.ISO_8859_1).replaceFirst("VN309", "VN310");
    Files.write(DIR.resolve("Newer.vnc"), text.getBytes(StandardCharsets.ISO_8859_1));

    Nudra.clear();
    assertFalse(PerformanceManager.LoadComposition(path("Broken.vnc"), 0));
    assertFalse(PerformanceManager.LoadComposition(path("Missing.vnc"), 0));
    assertTrue(Nudra.received().isEmpty(), Nudra.received().toString());
    assertFalse(PerformanceManager.OpenComposition(0, path("Newer.vnc")));
    assertEquals(1, Nudra.received().size(), Nudra.received().toString());
    assertTrue(Nudra.received().get(0).startsWith(
        "message This composition file has been created with a new version"), Nudra.received().toString());
    assertFalse(PerformanceManager.LoadComposition(null, 0));
    assertFalse(PerformanceManager.OpenComposition(0, null));

    // The slot still holds the song, and a save goes to the song's file.
    assertEquals(100, PerformanceManager.GetCompositionBPM());
    PerformanceManager.SetCompositionBPM(110);
    assertTrue(PerformanceManager.SaveComposition(0));
    assertArrayEquals(half, Files.readAllBytes(DIR.resolve("Broken.vnc")));
    assertEquals(text, new String(Files.readAllBytes(DIR.resolve("Newer.vnc")), StandardCharsets.ISO_8859_1));
    assertTrue(PerformanceManager.LoadComposition(path("Song.vnc"), 0));
    assertEquals(110, PerformanceManager.GetCompositionBPM());
  }

  @Test
  @Order(5)
  void slotsOutsideZeroToThreeAreRefused() throws IOException {
    byte[] song = Files.readAllBytes(DIR.resolve("Song.vnc"));
    for (int slot : BAD_SLOTS) {
      String what = "slot " + slot;
      assertFalse(PerformanceManager.ClearComposition(slot), what);
      assertFalse(PerformanceManager.LoadComposition(path("Song.vnc"), slot), what);
      assertFalse(PerformanceManager.OpenComposition(slot, path("Song.vnc")), what);
      assertFalse(PerformanceManager.SaveComposition(slot), what);
      assertFalse(PerformanceManager.SaveCompositionAs(slot, path("Song.vnc")), what);
    }
    assertArrayEquals(song, Files.readAllBytes(DIR.resolve("Song.vnc")));
    assertEquals(110, PerformanceManager.GetCompositionBPM());
  }

  @Test
  @Order(6)
  void theSelectionExportsAnswerNeutralValuesForNothing() {
    for (String forged : new String[] {null, "", "12345678", "zz", "ffffffffffffffffff"}) {
      PerformanceManager.SetCurrentItem(null, forged);
      assertNull(PerformanceManager.GetCurrentItem(), forged);
      assertEquals("", PerformanceManager.GetSelectedItemPath(), forged);
      assertEquals(120, PerformanceManager.GetCurrentBPM(), forged);
      PerformanceManager.SetCurrentBPM(80);  // no current sequence: nothing
    }
    PerformanceManager.SetCurrentTrack(7);
    PerformanceManager.SetCurrentTrack(-1);

    String teentaal = BasesTest.teentaalHandle();
    PerformanceManager.SetCurrentItem(null, teentaal);
    assertEquals("All:Thekas\\Teentaal\\Teentaal", PerformanceManager.GetSelectedItemPath());
    int tempo = PerformanceManager.GetCurrentBPM();
    PerformanceManager.SetCurrentBPM(75);
    assertEquals(75, PerformanceManager.GetCurrentBPM());
    PerformanceManager.SetCurrentBPM(0);
    PerformanceManager.SetCurrentBPM(-3);
    assertEquals(75, PerformanceManager.GetCurrentBPM());
    PerformanceManager.SetCurrentBPM(tempo);
    assertEquals(tempo, PerformanceManager.GetCurrentBPM());

    String all = BasesTest.named(BasesTest.entries(PerformanceManager.GetRootFolders("Tabla")), "All").handle();
    String dha = BasesTest.named(BasesTest.entries(PerformanceManager.GetItems("Tabla", all)), "Dha").handle();
    PerformanceManager.SetCurrentItem(null, dha);
    assertEquals(120, PerformanceManager.GetCurrentBPM());  // a bol is no sequence
    PerformanceManager.SetCurrentItem(null, all);  // a folder is no item
    assertNull(PerformanceManager.GetCurrentItem());
  }

  @Test
  @Order(7)
  void startUpReadsThePracticePartsAndTheDefaultComposition() throws IOException {
    assertTrue(PerformanceManager.ClearComposition(1));
    assertTrue(PerformanceManager.SaveCompositionAs(1, "Part1.vnp"));
    byte[] part = Files.readAllBytes(DIR.resolve("Part1.vnp"));
    PerformanceManager.SetCompositionBPM(64);
    assertTrue(PerformanceManager.SaveCompositionAs(0, compositions.resolve("Default.vnc").toString()));

    Files.deleteIfExists(DIR.resolve("Part2.vnp"));
    PerformanceManager.Exit(0);
    Files.deleteIfExists(DIR.resolve("Part2.vnp"));
    assertEquals(0, PerformanceManager.InitNudra(0));
    // Part2.vnp is missing: the bundled part takes its place; the default
    // composition is read all the same.
    assertEquals(64, PerformanceManager.GetCompositionBPM());
    assertTrue(PerformanceManager.statusTexts.contains("Loading Practice Part 2..."));
    assertTrue(PerformanceManager.statusTexts.contains("Loading Default Composition..."));
    // A practice part read from its file is written back at shut-down; one
    // without its three tracks is refused and its file stays as it was,
    // without a message the user could do nothing about. The bundled part
    // is written to the file it stands in for.
    assertFalse(PerformanceManager.SaveComposition(1));
    int messagesBefore = Nudra.received().size();
    PerformanceManager.Exit(0);
    assertEquals(List.of(), Nudra.received().subList(messagesBefore, Nudra.received().size()));
    assertArrayEquals(part, Files.readAllBytes(DIR.resolve("Part1.vnp")));
    assertTrue(Files.exists(DIR.resolve("Part2.vnp")));

    // In mode 1 neither practice parts nor the default composition are read.
    assertEquals(0, PerformanceManager.InitNudra(1));
    assertEquals(64, PerformanceManager.GetCompositionBPM());  // still the one read before
  }
}

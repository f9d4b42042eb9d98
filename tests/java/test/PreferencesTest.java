import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.Map;
import java.util.function.IntSupplier;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.MethodOrderer;
import org.junit.jupiter.api.Order;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestMethodOrder;

/**
 * The preferences as the host sees them, across a start, an Exit and a new
 * start. The core keeps its preferences in its current directory, which is
 * this JVM's working directory (ctest gives the JVM tests a fresh one); a new
 * start is Exit followed by InitNudra in the same process, so the steps run in
 * order and each builds on the one before.
 */
@TestMethodOrder(MethodOrderer.OrderAnnotation.class)
class PreferencesTest {
  private static final Path DIR = Path.of(System.getProperty("user.dir"));
  private static final Path FILE = DIR.resolve("Preferences.dat");

  @BeforeAll
  static void start() throws IOException {
    Files.deleteIfExists(FILE);
    Nudra.clear();
    assertEquals(0, Nudra.RegisterSelf());
  }

  @AfterAll
  static void cleanUp() throws IOException {
    Nudra.clear();
    Files.deleteIfExists(FILE);
  }

  @Test
  @Order(1)
  void aFirstStartAnswersTheDefaults() {
    PerformanceManager.statusTexts.clear();
    assertEquals(0, PerformanceManager.InitNudra(1));
    assertEquals(List.of("Loading global components...", "Refreshing layouts...", ""),
        PerformanceManager.statusTexts);
    assertFalse(Files.exists(FILE), "starting never writes the preferences");

    assertEquals(0, PerformanceManager.GetPlaybackQuality());
    assertFalse(PerformanceManager.GetIndianTerminology());
    assertEquals(0, PerformanceManager.GetTerminology());
    assertTrue(PerformanceManager.GetRomanScript());
    assertEquals(0, PerformanceManager.GetStrokesScript());
    assertFalse(PerformanceManager.GetAngloSaxonNotation());
    assertTrue(PerformanceManager.GetHindusthaniNotation());
    assertTrue(PerformanceManager.GetUseAlternateChannels());
    assertEquals("Shusha", PerformanceManager.GetIndianFont());
    assertEquals(14, PerformanceManager.GetIndianFontSize());
    assertEquals(0, PerformanceManager.GetDefaultSa());
    assertEquals(0, PerformanceManager.GetPitchAdjustement());
    assertEquals(100, PerformanceManager.GetBaseVelocity());
    assertEquals(100, PerformanceManager.GetDefaultVolume());
    assertEquals("", PerformanceManager.GetAudioDevice());
    assertEquals(77, PerformanceManager.GetAutoLoadBases().split(";").length);
    assertTrue(PerformanceManager.GetAutoLoadBases().startsWith("All.vnb;Harmonium-All.vnb;"));
    assertEquals(30, PerformanceManager.GetExportNrOfLoops());
    assertEquals(0, PerformanceManager.GetExportPatchType());
    assertFalse(PerformanceManager.GetIncludeMIDIHeader());
    assertArrayEquals(new int[] {240, 290, 290, 0, 0},
        new int[] {PerformanceManager.GetPracticeViewWidth(0), PerformanceManager.GetPracticeViewWidth(1),
            PerformanceManager.GetPracticeViewWidth(2), PerformanceManager.GetPracticeViewWidth(3),
            PerformanceManager.GetPracticeViewWidth(-1)});
    assertEquals("\u00A7", PerformanceManager.GetNamesSeparator());
    assertEquals(DIR.resolve("Bases").toString(), PerformanceManager.GetDefaultBasesPath());
    assertEquals(DIR.resolve("Compositions").toString(), PerformanceManager.GetDefaultCompositionsPath());
    assertEquals(DIR.resolve("Exported Files").toString(), PerformanceManager.GetDefaultExportPath());

    PerformanceManager.SetHindusthaniNotation(false);
    assertEquals("e-Tamil", PerformanceManager.GetIndianFont());
    assertEquals(14, PerformanceManager.GetIndianFontSize());
    PerformanceManager.SetHindusthaniNotation(true);
  }

  @Test
  @Order(2)
  void viewMetricsAreFixed() {
    Map<String, IntSupplier> metrics = Map.ofEntries(
        Map.entry("17 BackgroundColor", PerformanceManager::GetBackgroundColor),
        Map.entry("14 SVNrOfNotes", PerformanceManager::GetSVNrOfNotes),
        Map.entry("13 SVBeatWidth", PerformanceManager::GetSVBeatWidth),
        Map.entry("5 SVLineHeight", PerformanceManager::GetSVLineHeight),
        Map.entry("11 SVLeftMargin", PerformanceManager::GetSVLeftMargin),
        Map.entry("10 SVTopMargin", PerformanceManager::GetSVTopMargin),
        Map.entry("20 SVGapBetweenScores", PerformanceManager::GetSVGapBetweenScores),
        Map.entry("9 PRVNrOfKeys", PerformanceManager::GetPRVNrOfKeys),
        Map.entry("60 PRVBeatWidth", PerformanceManager::GetPRVBeatWidth),
        Map.entry("6 PRVLeftMargin", PerformanceManager::GetPRVLeftMargin),
        Map.entry("5 PRVTopMargin", PerformanceManager::GetPRVTopMargin),
        Map.entry("10 PRVLineHeight", PerformanceManager::GetPRVLineHeight),
        Map.entry("60 BVCellHeight", PerformanceManager::GetBVCellHeight),
        Map.entry("10 BVLeftMargin", PerformanceManager::GetBVLeftMargin),
        Map.entry("20 BVTopMargin", PerformanceManager::GetBVTopMargin),
        Map.entry("20 BVGapBetweenCells", PerformanceManager::GetBVGapBetweenCells),
        Map.entry("7 BVGapForHeader", PerformanceManager::GetBVGapForHeader),
        Map.entry("20 TVLineHeight", PerformanceManager::GetTVLineHeight),
        Map.entry("10 PVTimeBetweenPhotos", PerformanceManager::GetPVTimeBetweenPhotos));
    metrics.forEach((expected, metric) ->
        assertEquals(Integer.parseInt(expected.split(" ")[0]), metric.getAsInt(), expected));
  }

  @Test
  @Order(3)
  void settersChangeWhatGettersRead() {
    PerformanceManager.SetTerminology(5);
    assertTrue(PerformanceManager.GetIndianTerminology());
    assertEquals(1, PerformanceManager.GetTerminology());
    PerformanceManager.SetIndianTerminology(false);
    assertEquals(0, PerformanceManager.GetTerminology());

    PerformanceManager.SetStrokesScript(1);
    assertFalse(PerformanceManager.GetRomanScript());
    PerformanceManager.SetStrokesScript(0);
    assertTrue(PerformanceManager.GetRomanScript());
    assertEquals(0, PerformanceManager.GetStrokesScript());

    PerformanceManager.SetPracticeViewWidth(1, 410);
    assertEquals(410, PerformanceManager.GetPracticeViewWidth(1));
    PerformanceManager.SetPracticeViewWidth(5, 777);
    assertEquals(0, PerformanceManager.GetPracticeViewWidth(5));
    assertEquals(240, PerformanceManager.GetPracticeViewWidth(0));
    assertEquals(290, PerformanceManager.GetPracticeViewWidth(2));

    assertEquals(0, PerformanceManager.SetCurrentPane(2));
    assertEquals(2, PerformanceManager.SetCurrentPane(0));
    PerformanceManager.SetCurrentPracticePart(2);
    PerformanceManager.SetCurrentComposeView(1);

    PerformanceManager.SetIndianFont(null);  // null is read as the empty name, not a crash
    assertEquals("", PerformanceManager.GetIndianFont());
    setStoredValues(1);
    assertStoredValues(1);
  }

  @Test
  @Order(4)
  void storedValuesSurviveExitAndANewStart() throws IOException {
    setStoredValues(2);
    PerformanceManager.Exit(0);
    assertTrue(Files.exists(FILE));
    setStoredValues(3);  // what the running core holds is not what the file holds
    assertEquals(0, PerformanceManager.InitNudra(1));
    assertStoredValues(2);
    assertEquals(DIR.resolve("Bases").toString(), PerformanceManager.GetDefaultBasesPath());
    assertEquals(List.of(), Nudra.received());
  }

  @Test
  @Order(5)
  void aDamagedFileKeepsTheSettingsAndTellsTheUser() throws IOException {
    byte[] damaged = "not a preferences file".getBytes(StandardCharsets.UTF_8);
    Files.write(FILE, damaged);
    Nudra.clear();
    assertEquals(0, PerformanceManager.InitNudra(1));
    List<String> messages = Nudra.received();
    assertEquals(1, messages.size(), messages::toString);
    assertTrue(messages.get(0).startsWith("message Preferences.dat could not be read"), messages.get(0));
    assertStoredValues(2);
    assertArrayEquals(damaged, Files.readAllBytes(FILE), "the damaged file stays until the next Exit");

    PerformanceManager.Exit(0);
    Nudra.clear();
    setStoredValues(3);
    assertEquals(0, PerformanceManager.InitNudra(1));
    assertEquals(List.of(), Nudra.received());
    assertStoredValues(2);
  }

  @Test
  @Order(6)
  void anExitThatCannotWriteTheFileTellsTheUser() throws IOException {
    Files.deleteIfExists(FILE);
    Files.createDirectory(FILE);
    try {
      Nudra.clear();
      PerformanceManager.Exit(0);
      List<String> messages = Nudra.received();
      assertEquals(1, messages.size(), messages::toString);
      assertTrue(messages.get(0).startsWith("message Preferences.dat could not be saved"), messages.get(0));
      assertTrue(Files.isDirectory(FILE));
    } finally {
      Files.delete(FILE);
    }
    Nudra.clear();
    PerformanceManager.Exit(0);
    assertEquals(List.of(), Nudra.received());
    assertTrue(Files.isRegularFile(FILE));
  }

  // Every stored setting, set to values that depend on `n`.
  private static void setStoredValues(int n) {
    PerformanceManager.SetPlaybackQuality(n);
    PerformanceManager.SetIndianTerminology(n % 2 == 0);
    PerformanceManager.SetRomanScript(n % 2 == 1);
    PerformanceManager.SetAngloSaxonNotation(n % 2 == 0);
    PerformanceManager.SetUseAlternateChannels(n % 2 == 1);
    PerformanceManager.SetHindusthaniNotation(true);
    PerformanceManager.SetIndianFont("Hindi font " + n);
    PerformanceManager.SetIndianFontSize(10 + n);
    PerformanceManager.SetHindusthaniNotation(false);
    PerformanceManager.SetIndianFont("தமிழ் " + n);
    PerformanceManager.SetIndianFontSize(20 + n);
    PerformanceManager.SetHindusthaniNotation(n % 2 == 0);
    PerformanceManager.SetDefaultSa(-n);
    PerformanceManager.SetPitchAdjustment(30 + n);
    PerformanceManager.SetBaseVelocity(60 + n);
    PerformanceManager.SetDefaultVolume(40 + n);
    PerformanceManager.SetAudioDevice("Device " + n);
    PerformanceManager.SetAutoLoadBases("Tabla.vnb;Base " + n + ".vnb");
    PerformanceManager.SetExportNrOfLoops(n);
    PerformanceManager.SetExportPatchType(n % 3);
    PerformanceManager.SetIncludeMIDIHeader(n % 2 == 0);
  }

  private static void assertStoredValues(int n) {
    assertEquals(n, PerformanceManager.GetPlaybackQuality());
    assertEquals(n % 2 == 0, PerformanceManager.GetIndianTerminology());
    assertEquals(n % 2 == 1, PerformanceManager.GetRomanScript());
    assertEquals(n % 2 == 0, PerformanceManager.GetAngloSaxonNotation());
    assertEquals(n % 2 == 1, PerformanceManager.GetUseAlternateChannels());
    assertEquals(n % 2 == 0, PerformanceManager.GetHindusthaniNotation());
    boolean hindusthani = PerformanceManager.GetHindusthaniNotation();
    PerformanceManager.SetHindusthaniNotation(true);
    assertEquals("Hindi font " + n, PerformanceManager.GetIndianFont());
    assertEquals(10 + n, PerformanceManager.GetIndianFontSize());
    PerformanceManager.SetHindusthaniNotation(false);
    assertEquals("தமிழ் " + n, PerformanceManager.GetIndianFont());
    assertEquals(20 + n, PerformanceManager.GetIndianFontSize());
    PerformanceManager.SetHindusthaniNotation(hindusthani);
    assertEquals(-n, PerformanceManager.GetDefaultSa());
    assertEquals(30 + n, PerformanceManager.GetPitchAdjustement());
    assertEquals(60 + n, PerformanceManager.GetBaseVelocity());
    assertEquals(40 + n, PerformanceManager.GetDefaultVolume());
    assertEquals("Device " + n, PerformanceManager.GetAudioDevice());
    assertEquals("Tabla.vnb;Base " + n + ".vnb", PerformanceManager.GetAutoLoadBases());
    assertEquals(n, PerformanceManager.GetExportNrOfLoops());
    assertEquals(n % 3, PerformanceManager.GetExportPatchType());
    assertEquals(n % 2 == 0, PerformanceManager.GetIncludeMIDIHeader());
  }
}

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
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
 * A first run as a new user makes it: the core starts in an empty working
 * directory (ctest gives this class a JVM and a directory of its own), makes
 * its working folders, saves a composition with its backup, and takes a base
 * of the learner's own instrument (a generated Pakhawaj base, which no
 * built-in alias names) as it takes the bundled ones.
 */
@TestMethodOrder(MethodOrderer.OrderAnnotation.class)
class FirstRunTest {
  private static final Path DIR = Path.of(System.getProperty("user.dir"));
  private static final Path PAKHAWAJ = Path.of(System.getProperty("vela.pakhawaj"));
  private static final Path BUNDLED = Path.of(System.getProperty("vela.bases"));
  private static final String SEP = "\u00a7";

  @BeforeAll
  static void start() throws IOException {
    CoreSession.registerInEmptyFolder();
  }

  @AfterAll
  static void cleanUp() {
    PerformanceManager.Exit(0);
    Nudra.clear();
  }

  static List<String> messages() {
    return Nudra.received().stream().filter(text -> text.startsWith("message ")).toList();
  }

  @Test
  @Order(1)
  void startUpMakesTheThreeWorkingFolders() {
    assertEquals(0, PerformanceManager.InitNudra(0));
    for (String folder : List.of("Bases", "Compositions", "Exported Files")) {
      assertTrue(Files.isDirectory(DIR.resolve(folder)), folder);
    }
    assertEquals(DIR.resolve("Bases"), Path.of(PerformanceManager.GetDefaultBasesPath()));
    assertEquals(DIR.resolve("Compositions"), Path.of(PerformanceManager.GetDefaultCompositionsPath()));
    assertEquals(DIR.resolve("Exported Files"), Path.of(PerformanceManager.GetDefaultExportPath()));
    // Without practice part files the bundled parts take their place, which
    // the user is told once.
    assertEquals(List.of("message Part1.vnp, Part2.vnp and Part3.vnp were missing or could not be read; the "
        + "practice parts bundled with VelaNudra take their place."), messages());
    Nudra.clear();
  }

  @Test
  @Order(2)
  void aCompositionSavedTwiceLeavesItsBackupInTheCompositionsFolder() throws IOException {
    Path compositions = Path.of(PerformanceManager.GetDefaultCompositionsPath());
    assertTrue(PerformanceManager.ClearComposition(0));
    assertTrue(PerformanceManager.SaveCompositionAs(0, compositions.resolve("Song").toString()));
    byte[] first = Files.readAllBytes(compositions.resolve("Song.vnc"));
    PerformanceManager.SetCompositionBPM(100);
    assertTrue(PerformanceManager.SaveComposition(0));
    assertArrayEquals(first, Files.readAllBytes(compositions.resolve("Song.~nc")));
    assertEquals(List.of(), messages());
  }

  @Test
  @Order(3)
  void aBaseOfTheLearnersOwnInstrumentIsListedSelectedAndSavedBack() throws IOException {
    Path bases = Path.of(PerformanceManager.GetDefaultBasesPath());
    Path pakhawaj = Files.copy(PAKHAWAJ, bases.resolve("Pakhawaj.vnb"));
    Path tabla = Files.copy(BUNDLED.resolve("Tabla.vnb"), bases.resolve("Tabla.vnb"));
    byte[] original = Files.readAllBytes(pakhawaj);

    assertTrue(PerformanceManager.LoadBase(tabla.toString()));
    assertEquals("Tabla", PerformanceManager.GetCurrentBase());
    // Opening it makes it current: not the base that was current, nor the first alias.
    assertTrue(PerformanceManager.LoadBase(pakhawaj.toString()));
    assertEquals("Pakhawaj", PerformanceManager.GetCurrentBase());
    assertEquals("Tabla" + SEP + "Pakhawaj" + SEP, PerformanceManager.GetAllInstruments());
    assertEquals("Tabla" + SEP + "Pakhawaj" + SEP, PerformanceManager.GetRhythmicInstruments(0));
    assertEquals("", PerformanceManager.GetMelodicInstruments(0));
    assertTrue(PerformanceManager.IsRhythmicBase(PerformanceManager.GetInstrument("Pakhawaj")));
    assertTrue(PerformanceManager.GetRootFolders("Pakhawaj").startsWith("All["));

    PerformanceManager.SetCurrentBase("Tabla");
    assertEquals("Tabla", PerformanceManager.GetCurrentBase());
    PerformanceManager.SetCurrentBase("Pakhawaj");
    assertEquals("Pakhawaj", PerformanceManager.GetCurrentBase());
    assertTrue(PerformanceManager.SaveCurrentBase());
    assertArrayEquals(original, Files.readAllBytes(pakhawaj));
    assertArrayEquals(original, Files.readAllBytes(bases.resolve("Pakhawaj.~nb")));
    assertEquals(List.of(), messages());
  }

  @Test
  @Order(4)
  void theNextStartLoadsItFromTheAutoLoadList() {
    PerformanceManager.Exit(0);
    assertEquals(0, PerformanceManager.InitNudra(1));
    assertEquals("Pakhawaj" + SEP + "Tabla" + SEP, PerformanceManager.GetRhythmicInstruments(0));
    PerformanceManager.SetCurrentBase("Pakhawaj");
    assertEquals("Pakhawaj", PerformanceManager.GetCurrentBase());
    assertEquals(List.of(), messages());
  }
}

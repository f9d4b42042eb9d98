import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * A learner's practice part from the bundled bases: for every 16-beat lehra
 * the host finds under a raga's tunes, a part playing Teentaal, that lehra
 * and the tanpura is written, loaded into a practice slot, lists its three
 * tracks and saves again.
 */
class PracticePartTest {
  private static final Path DIR = Path.of(System.getProperty("user.dir"));
  private static final List<Path> written = new ArrayList<>();
  private static final CoreSession core = new CoreSession();

  @BeforeAll
  static void start() {
    core.start("Tabla.vnb;Tanpura.vnb;Harmonium-All.vnb", 1);
  }

  @AfterAll
  static void cleanUp() throws IOException {
    // Cleared, the slot has no file for shut-down to write back.
    PerformanceManager.ClearComposition(1);
    core.end();
    for (Path file : written) Files.deleteIfExists(file);
  }

  record Lehra(String raga, String tune, String name) {}

  /** The 16-beat lehras as the host browses them: the ragas, their "Cycles" tunes, the tunes' items. */
  static List<Lehra> sixteenBeatLehras() {
    List<Lehra> found = new ArrayList<>();
    for (BasesTest.Entry raga : BasesTest.entries(PerformanceManager.GetRootFolders("Harmonium"))) {
      for (BasesTest.Entry cycles : BasesTest.entries(PerformanceManager.GetSubFolders("Harmonium", raga.handle()))) {
        if (!cycles.name().equals("Cycles")) continue;
        for (BasesTest.Entry tune : BasesTest.entries(PerformanceManager.GetSubFolders("Harmonium", cycles.handle()))) {
          for (BasesTest.Entry item : BasesTest.entries(PerformanceManager.GetItems("Harmonium", tune.handle()))) {
            if (PerformanceManager.GetNrOfBeats(item.handle()) == 16) {
              found.add(new Lehra(raga.name(), tune.name(), item.name()));
            }
          }
        }
      }
    }
    return found;
  }

  @Test
  void eachSixteenBeatLehraMakesAPracticePartWithTeentaalAndTheTanpura() throws IOException {
    List<Lehra> lehras = sixteenBeatLehras();
    assertTrue(lehras.size() >= 3, lehras.toString());
    for (Lehra lehra : lehras) {
      String what = lehra.toString();
      Path file = DIR.resolve(lehra.raga() + " Practice.vnp");
      written.add(file);
      assertTrue(PracticeProbe.writePracticePart(file.toString(), "All:Thekas\\Teentaal\\",
          lehra.raga() + ":Cycles\\" + lehra.tune() + "\\", "All:Drones\\Pa Sa Sa Sa\\", lehra.raga(), 100), what);
      assertTrue(PerformanceManager.LoadComposition(file.toString(), 1), what);
      // Read from its file, every track plays its own copy of its base.
      String[] tracks = PracticeProbe.tracksOf(1).split("\n");
      assertArrayEquals(new String[] {
          "Tabla | Tabla | own | All:Thekas\\Teentaal\\Teentaal | 16",
          "Harmonium | General | own | " + lehra.raga() + ":Cycles\\" + lehra.tune() + "\\" + lehra.name() + " | 16",
          "Tanpura | Tanpura | own | All:Drones\\Pa Sa Sa Sa\\Pa Sa Sa Sa | 6"}, tracks, what);
      // A practice part with its three tracks arranged is written back.
      byte[] before = Files.readAllBytes(file);
      assertTrue(PerformanceManager.SaveComposition(1), what);
      assertTrue(PerformanceManager.LoadComposition(file.toString(), 1), what);
      assertArrayEquals(before, Files.readAllBytes(file), what);
      assertEquals(PracticeProbe.tracksOf(1), String.join("\n", tracks) + "\n", what);
      assertTrue(PerformanceManager.ClearComposition(1), what);
    }
  }
}

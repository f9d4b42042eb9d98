import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.List;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.MethodOrderer;
import org.junit.jupiter.api.Order;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestMethodOrder;

/**
 * Practice out of the box: start-up gives the three bundled practice parts,
 * each a rhythm, melody and drone track with a cycle and a tune the practice
 * listing offers for the part's tempo. ctest runs this class twice: in a
 * working directory made like the one the run command starts in (the
 * generated practice part files beside the bundled bases and banks) and in
 * an empty one, where the parts compiled into the core take their place;
 * both give the same parts.
 */
@TestMethodOrder(MethodOrderer.OrderAnnotation.class)
class BundledPracticeTest {
  private static final Path DIR = Path.of(System.getProperty("user.dir"));
  private static final String SEP = "\u00a7";
  private static boolean fromFiles;
  private static byte[][] filesBefore = new byte[3][];

  record Part(String cycle, int beats, String raga, String tune, String drone, int tempo, int duration,
      int increase, int avartans) {}

  private static final Part[] PARTS = {
    new Part("Teentaal", 16, "Yaman", "Teentaal", "Pa Sa Sa Sa", 3, 1, 5, 1),
    new Part("Jhaptaal", 10, "Kirwani", "Jhaptaal", "Pa Sa Sa Sa", 4, 0, 2, 2),
    new Part("Rupak", 7, "Chandrakauns", "Rupak", "Ma Sa Sa Sa", 3, 2, 3, 1),
  };

  static Path file(int part) {
    return DIR.resolve("Part" + part + ".vnp");
  }

  @BeforeAll
  static void start() throws IOException {
    fromFiles = Files.exists(file(1));
    for (int part = 1; part <= 3; ++part) {
      filesBefore[part - 1] = fromFiles ? Files.readAllBytes(file(part)) : null;
      assertEquals(fromFiles, Files.exists(file(part)), "all three files or none");
    }
    Nudra.clear();
    assertEquals(0, Nudra.RegisterSelf());
    assertEquals(0, PerformanceManager.InitNudra(0));
  }

  @AfterAll
  static void cleanUp() {
    PerformanceManager.Exit(0);
    Nudra.clear();
  }

  static List<String> names(String list) {
    return Arrays.stream(list.split(SEP)).filter(e -> !e.isEmpty()).map(e -> e.substring(0, e.indexOf('['))).toList();
  }

  @Test
  @Order(1)
  void startUpGivesTheThreePartsAndTellsOnlyWhenTheyAreBundled() {
    List<String> messages = Nudra.received().stream().filter(text -> text.startsWith("message ")).toList();
    assertEquals(fromFiles ? List.of() : List.of("message Part1.vnp, Part2.vnp and Part3.vnp were missing or "
        + "could not be read; the practice parts bundled with VelaNudra take their place."), messages);
    for (int part = 1; part <= 3; ++part) {
      Part p = PARTS[part - 1];
      String what = "part " + part;
      String[] tracks = PracticeProbe.tracksOf(part).split("\n");
      assertArrayEquals(new String[] {
          "Tabla | Tabla | own | All:Thekas\\" + p.cycle() + "\\" + p.cycle() + " | " + p.beats(),
          "Harmonium | General | own | " + p.raga() + ":Cycles\\" + p.tune() + "\\" + p.raga() + " Lehra in "
              + p.tune() + " | " + p.beats(),
          "Tanpura | Tanpura | own | All:Drones\\" + p.drone() + "\\" + p.drone() + " | 6"}, tracks, what);
      assertEquals(p.cycle(), BundledPracticeProbe.choiceOf(part, 0), what);
      assertEquals(p.tune(), BundledPracticeProbe.choiceOf(part, 1), what);
      assertEquals(p.drone(), BundledPracticeProbe.choiceOf(part, 2), what);
      assertEquals(p.raga(), BundledPracticeProbe.ragaOf(part), what);
      assertEquals(p.tempo(), PerformanceManager.GetTempo(part), what);
      assertEquals(p.duration(), PerformanceManager.GetDuration(part), what);
      assertEquals(p.increase(), PerformanceManager.GetIncreaseBy(part), what);
      assertEquals(p.avartans(), PerformanceManager.GetAvartans(part), what);
    }
  }

  @Test
  @Order(2)
  void thePracticeListingOffersTheirCyclesAndTunesAtTheirTempo() {
    for (int part = 1; part <= 3; ++part) {
      Part p = PARTS[part - 1];
      List<String> cycles = names(BundledPracticeProbe.rhythmicCycles(part));
      assertTrue(cycles.contains(p.cycle()), cycles.toString());
      // The vilambit thekas are for slow tempos only.
      assertTrue(!cycles.contains("Vilambit Teentaal"), cycles.toString());
      assertEquals(List.of("Teentaal", "Ektaal", "Jhaptaal", "Rupak"), names(BundledPracticeProbe.tunes(part, p.raga())));
    }
    assertEquals("", BundledPracticeProbe.tunes(1, "Malkauns"));
    assertEquals("", BundledPracticeProbe.rhythmicCycles(4));
  }

  @Test
  @Order(3)
  void exitWritesThePartsAndTheNextStartReadsThemQuietly() throws IOException {
    PerformanceManager.Exit(0);
    for (int part = 1; part <= 3; ++part) {
      assertTrue(Files.exists(file(part)), "part " + part);
      if (fromFiles) assertArrayEquals(filesBefore[part - 1], Files.readAllBytes(file(part)), "part " + part);
    }
    String before = PracticeProbe.tracksOf(1);
    Nudra.clear();
    assertEquals(0, PerformanceManager.InitNudra(0));
    assertEquals(List.of(), Nudra.received().stream().filter(text -> text.startsWith("message ")).toList());
    assertEquals(before, PracticeProbe.tracksOf(1));
  }
}

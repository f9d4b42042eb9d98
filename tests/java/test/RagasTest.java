import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.MethodOrderer;
import org.junit.jupiter.api.Order;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestMethodOrder;

/**
 * A learner's new raga from the host: created on the bundled Harmonium with
 * its generated alankars, saved into its own component file, read again by
 * a core in a new JVM, and played to a MIDI file whose glide comes out as
 * pitch bends; refused ragas leave the bases directory as it was.
 */
@TestMethodOrder(MethodOrderer.OrderAnnotation.class)
class RagasTest {
  private static final Path DIR = Path.of(System.getProperty("user.dir"));
  private static final Path BASES = DIR.resolve("Bases");
  private static final int[] UP = {0, 2, 4, 5, 7, 9, 11, 12};
  private static final int[] DOWN = {12, 11, 9, 7, 5, 4, 2, 0};
  private static final int[] MOODS = {1, 0, 0, 1, 0, 0, 0, 0, 1};
  private static final CoreSession core = new CoreSession();

  @BeforeAll
  static void start() {
    core.start("Harmonium-All.vnb", 1);
  }

  @AfterAll
  static void cleanUp() throws IOException {
    core.end();
  }

  private static Map<String, byte[]> snapshot() throws IOException {
    Map<String, byte[]> files = new TreeMap<>();
    try (var listing = Files.list(BASES)) {
      for (Path file : listing.toList()) files.put(file.getFileName().toString(), Files.readAllBytes(file));
    }
    return files;
  }

  private static String root(String name) {
    return RagaReload.handle(PerformanceManager.GetRootFolders("Harmonium"), name);
  }

  @Test
  @Order(1)
  void refusedRagasLeaveTheBasesDirectoryAsItWas() throws IOException {
    Map<String, byte[]> before = snapshot();
    int[] two = {0, 2};
    int[] outside = {0, 2, 72};
    String[] badNames = {"", "../Yamani", "Ya\\mani", "Ya:mani", "..", "Yamani.", " Yamani", "Yaman", "All"};
    for (String name : badNames) {
      assertFalse(PerformanceManager.AddNewRaga("Harmonium", name, 0, 0, 5, MOODS, UP, DOWN, 1, 0), name);
    }
    assertFalse(PerformanceManager.AddNewRaga("Harmonium", null, 0, 0, 5, MOODS, UP, DOWN, 1, 0));
    assertFalse(PerformanceManager.AddNewRaga("Harmonium", "Yamani", 0, 0, 5, MOODS, two, DOWN, 1, 0));
    assertFalse(PerformanceManager.AddNewRaga("Harmonium", "Yamani", 0, 0, 5, MOODS, UP, two, 1, 0));
    assertFalse(PerformanceManager.AddNewRaga("Harmonium", "Yamani", 0, 0, 5, MOODS, outside, DOWN, 1, 0));
    assertFalse(PerformanceManager.AddNewRaga("Harmonium", "Yamani", 0, 0, 5, MOODS, null, null, 1, 0));
    assertFalse(PerformanceManager.AddNewRaga("Harmonium", "Yamani", 0, 0, 13, MOODS, UP, DOWN, 1, 0));
    assertFalse(PerformanceManager.AddNewRaga("Nothing", "Yamani", 0, 0, 5, MOODS, UP, DOWN, 1, 0));
    assertFalse(PerformanceManager.AddNewRaga(null, "Yamani", 0, 0, 5, MOODS, UP, DOWN, 1, 0));
    assertEquals(null, root("Yamani"));
    assertFalse(PerformanceManager.CheckUpdatedBases());
    Map<String, byte[]> after = snapshot();
    assertEquals(before.keySet(), after.keySet());
    for (String file : before.keySet()) assertArrayEquals(before.get(file), after.get(file), file);

    // Handles that name no raga get the neutral values.
    for (String handle : new String[] {null, "", "0", "zz", root("All")}) {
      assertEquals("", PerformanceManager.GetRagaName(handle));
      assertEquals(0, PerformanceManager.GetRagaVadi(handle));
      assertEquals(0, PerformanceManager.GetRagaAroha(handle).length);
      assertEquals(0, PerformanceManager.GetRagaMoods(handle).length);
      assertFalse(PerformanceManager.UpdateRaga(handle, "Other", 0, 0, 0, 0, 0, MOODS));
      assertFalse(PerformanceManager.RemoveRaga(handle));
    }
  }

  @Test
  @Order(2)
  void newRagaSavesLoadsAgainAndPlaysItsGlide() throws Exception {
    assertTrue(PerformanceManager.AddNewRaga("Harmonium", "Bhoopali", 2, 7, 5, MOODS, UP, DOWN, 1, 4));
    String raga = root("Bhoopali");
    assertNotNull(raga);
    assertEquals("Bhoopali", PerformanceManager.GetRagaName(raga));
    assertArrayEquals(UP, PerformanceManager.GetRagaAroha(raga));
    assertArrayEquals(DOWN, PerformanceManager.GetRagaAvaroha(raga));
    assertArrayEquals(MOODS, PerformanceManager.GetRagaMoods(raga));
    assertEquals(5, PerformanceManager.GetRagaVadi(raga));
    assertEquals(1, PerformanceManager.GetRagaSamvadi(raga));
    assertEquals(2, PerformanceManager.GetRagaThaat(raga));
    assertEquals(7, PerformanceManager.GetRagaJati(raga));
    assertEquals(4, PerformanceManager.GetRagaTime(raga));

    String alankars = RagaReload.handle(PerformanceManager.GetSubFolders("Harmonium", raga), "Alankars");
    assertArrayEquals(UP, PerformanceManager.GetRagaAroha(alankars));  // any folder names the raga
    String items = PerformanceManager.GetItems("Harmonium", alankars);
    String first = RagaReload.handle(items, "First alankar");
    String second = RagaReload.handle(items, "Second Alankar");
    assertEquals(18, PerformanceManager.GetNrOfBeats(first));
    assertEquals(9, PerformanceManager.GetWrapAt(first));
    assertEquals(30, PerformanceManager.GetNrOfBeats(second));
    assertEquals(15, PerformanceManager.GetWrapAt(second));
    assertNotNull(RagaReload.handle(items, "Fifth Alankar"));

    // A glide of two semitones from the first cell (Sa towards Re).
    PerformanceManager.SetCurrentBase("Harmonium");
    PerformanceManager.SetCurrentItem(null, first);
    assertEquals(2, PerformanceManager.GetMeendX(0));
    PerformanceManager.SetMeend(0, 2, 60, 0, 0, 7);
    assertEquals(60, PerformanceManager.GetMeendY(0));
    assertEquals(7, PerformanceManager.GetMeendDepth(0));
    assertFalse(PerformanceManager.GetMeendPlayNext(0));
    assertEquals(0, PerformanceManager.GetMeendY(-1));
    assertEquals(0, PerformanceManager.GetMeendY(16));

    Path midi = DIR.resolve("bhoopali.mid");
    assertTrue(PerformanceManager.SaveItemAsMidi(midi.toString()));
    List<int[]> bends = pitchBends(Files.readAllBytes(midi));
    // The glide rises from no bend (MSB 64) to 8 MSB steps a semitone above:
    // a bend of MSB 80, LSB 0 ends it, after rising steps.
    int end = -1;
    for (int i = 0; i < bends.size(); ++i) {
      if (bends.get(i)[1] == 80 && bends.get(i)[0] == 0) end = i;
    }
    assertTrue(end > 2, "no glide among " + bends.size() + " bends");
    int rising = 0;
    for (int i = end - 1; i > 0 && value(bends.get(i)) > 64 * 128; --i) {
      assertTrue(value(bends.get(i)) <= value(bends.get(i + 1)));
      ++rising;
    }
    assertTrue(rising >= 8, "steps " + rising);

    assertTrue(PerformanceManager.SaveAllBases());
    Path file = BASES.resolve("Bhoopali.vnb");
    assertTrue(Files.isRegularFile(file));
    List<String> reloaded = runInNewJvm(file.toString(), "Bhoopali");
    assertEquals(List.of("loaded true", "name Bhoopali", "aroha 0 2 4 5 7 9 11 12", "avaroha 12 11 9 7 5 4 2 0",
        "vadi 5 samvadi 1", "First alankar 18 9", "Second Alankar 30 15", "Fifth Alankar 42 21"), reloaded);

    // Renamed, then removed: its own root goes, the file stays.
    assertTrue(PerformanceManager.UpdateRaga(alankars, "Bhupali", 2, 7, 3, 1, 4, MOODS));
    assertEquals(null, root("Bhoopali"));
    assertEquals(3, PerformanceManager.GetRagaVadi(root("Bhupali")));
    assertFalse(PerformanceManager.UpdateRaga(root("Bhupali"), "Yaman", 2, 7, 3, 1, 4, MOODS));
    assertTrue(PerformanceManager.RemoveRaga(root("Bhupali")));
    assertEquals(null, root("Bhupali"));
    assertNotNull(root("Yaman"));
  }

  private static int value(int[] bend) {
    return bend[1] * 128 + bend[0];
  }

  /** Every pitch bend of a Standard MIDI File, as {LSB, MSB}, track by track. */
  static List<int[]> pitchBends(byte[] smf) {
    List<int[]> bends = new ArrayList<>();
    int at = 14;  // after the header chunk
    while (at + 8 <= smf.length) {
      int length = ((smf[at + 4] & 0xFF) << 24) | ((smf[at + 5] & 0xFF) << 16) | ((smf[at + 6] & 0xFF) << 8)
          | (smf[at + 7] & 0xFF);
      int p = at + 8;
      int end = p + length;
      int status = 0;
      while (p < end) {
        while ((smf[p++] & 0x80) != 0) {}  // the delta time
        int b = smf[p] & 0xFF;
        if (b >= 0x80) {
          status = b;
          ++p;
        }
        if (status == 0xFF) {
          p += 1;
          int size = 0;
          int c;
          do {
            c = smf[p++] & 0xFF;
            size = (size << 7) | (c & 0x7F);
          } while ((c & 0x80) != 0);
          p += size;
        } else if ((status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0) {
          p += 1;
        } else {
          if ((status & 0xF0) == 0xE0) bends.add(new int[] {smf[p] & 0x7F, smf[p + 1] & 0x7F});
          p += 2;
        }
      }
      at = end;
    }
    return bends;
  }

  /** What RagaReload prints when it loads `file` in a JVM of its own. */
  private static List<String> runInNewJvm(String file, String raga) throws Exception {
    String java = Path.of(System.getProperty("java.home"), "bin", "java").toString();
    String classPath = location(RagaReload.class) + File.pathSeparator + location(PerformanceManager.class);
    Process child = new ProcessBuilder(List.of(java, "-Xcheck:jni",
        "-Djava.library.path=" + System.getProperty("java.library.path"),
        "-Dvela.library=" + System.getProperty("vela.library", "velacore"),
        "-cp", classPath, "RagaReload", file, raga))
        .directory(DIR.toFile()).redirectErrorStream(true).start();
    assertTrue(child.waitFor(120, TimeUnit.SECONDS));
    String output = new String(child.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
    assertEquals(0, child.exitValue(), output);
    List<String> lines = new ArrayList<>();
    for (String line : output.split("\n")) {
      if (!line.isBlank()) lines.add(line.strip());
    }
    return lines;
  }

  private static String location(Class<?> type) throws Exception {
    return Path.of(type.getProtectionDomain().getCodeSource().getLocation().toURI()).toString();
  }
}

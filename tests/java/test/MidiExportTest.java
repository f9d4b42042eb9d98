import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * MIDI files and practice timing from the host: the bundled Teentaal saved
 * as a MIDI file that a reader we did not write (mido) accepts, bad paths
 * refused with nothing written, and the practice timing settings.
 */
class MidiExportTest {
  private static final Path DIR = Path.of(System.getProperty("user.dir"));
  private static final Path EXPORTS = DIR.resolve("midi-exports");
  private static String autoLoadBefore;

  @BeforeAll
  static void start() throws IOException {
    Nudra.clear();
    assertEquals(0, Nudra.RegisterSelf());
    autoLoadBefore = PerformanceManager.GetAutoLoadBases();
    PerformanceManager.SetAutoLoadBases("Tabla.vnb");
    PerformanceManager.Exit(0);
    assertEquals(0, PerformanceManager.InitNudra(0));
    Files.createDirectories(EXPORTS);
  }

  @AfterAll
  static void cleanUp() throws IOException {
    PerformanceManager.Exit(0);
    PerformanceManager.SetAutoLoadBases(autoLoadBefore);
    try (var written = Files.list(EXPORTS)) {
      for (Path file : written.toList()) Files.delete(file);
    }
    Files.deleteIfExists(EXPORTS);
    // Shut-down wrote the practice parts; the next class starts without them.
    for (int part = 1; part <= 3; ++part) Files.deleteIfExists(DIR.resolve("Part" + part + ".vnp"));
    Files.deleteIfExists(DIR.resolve("Preferences.dat"));
    Nudra.clear();
  }

  // The number of tracks mido reads, or the reader's complaint.
  private static String readWithMido(Path file) throws IOException, InterruptedException {
    Process reader = new ProcessBuilder(List.of("/usr/bin/python3", "-c",
        "import sys, mido\n"
            + "m = mido.MidiFile(sys.argv[1])\n"
            + "assert m.type == 1 and m.ticks_per_beat == 480\n"
            + "assert all(t.name == 'Track' for t in m.tracks)\n"
            + "print(len(m.tracks), sum(1 for t in m.tracks for x in t if x.type == 'note_on'))\n",
        file.toString())).redirectErrorStream(true).start();
    assertTrue(reader.waitFor(60, TimeUnit.SECONDS));
    String output = new String(reader.getInputStream().readAllBytes(), StandardCharsets.UTF_8).trim();
    assertEquals(0, reader.exitValue(), output);
    return output;
  }

  @Test
  void teentaalSavedAsMidiReadsBack() throws Exception {
    PerformanceManager.SetCurrentItem(null, BasesTest.teentaalHandle());
    assertTrue(PerformanceManager.SaveItemAsMidi(EXPORTS.resolve("teentaal").toString()));
    Path file = EXPORTS.resolve("teentaal.mid");
    assertTrue(Files.isRegularFile(file));
    String read = readWithMido(file);
    assertTrue(read.startsWith("2 "), read);  // the control track and the tabla's
    assertEquals(EXPORTS.toString(), PerformanceManager.GetDefaultExportPath());
    assertEquals(0, PerformanceManager.MidiFileSize());
    assertEquals(0, PerformanceManager.MidiFileSize(0));
  }

  @Test
  void badPathsGiveFalseAndWriteNothing() throws IOException {
    PerformanceManager.SetCurrentItem(null, BasesTest.teentaalHandle());
    assertFalse(PerformanceManager.SaveItemAsMidi(EXPORTS.resolve("missing/teentaal").toString()));
    assertFalse(Files.exists(EXPORTS.resolve("missing")));
    Files.createDirectories(EXPORTS.resolve("taken.mid"));
    assertFalse(PerformanceManager.SaveItemAsMidi(EXPORTS.resolve("taken.mid").toString()));
    assertTrue(Files.isDirectory(EXPORTS.resolve("taken.mid")));
    Files.delete(EXPORTS.resolve("taken.mid"));
    assertFalse(PerformanceManager.SaveItemAsMidi(null));
    assertFalse(PerformanceManager.SaveAsMidi(0, null));
  }

  @Test
  void practiceTimingOfTheMainCompositionSlot() {
    // The other tests share the main composition: its settings go back.
    final int bpm = PerformanceManager.GetCompositionBPM();
    final int tempoIndex = PerformanceManager.GetTempo(0);
    final int duration = PerformanceManager.GetDuration(0);
    final int increaseBy = PerformanceManager.GetIncreaseBy(0);
    final int avartans = PerformanceManager.GetAvartans(0);
    PerformanceManager.SetDuration(0, 5);
    assertEquals(5, PerformanceManager.GetDuration(0));
    PerformanceManager.SetTempo(0, 3);
    assertEquals(3, PerformanceManager.GetTempo(0));
    PerformanceManager.SetDeltaTempo(0, 50);
    assertEquals(50, PerformanceManager.GetDeltaTempo(0));
    PerformanceManager.SetIncreaseBy(0, 5);
    assertEquals(5, PerformanceManager.GetIncreaseBy(0));
    PerformanceManager.SetAvartans(0, 2);
    assertEquals(2, PerformanceManager.GetAvartans(0));
    for (int bad : new int[] {-1, 4, Integer.MAX_VALUE}) {
      assertEquals(0, PerformanceManager.GetDuration(bad));
      PerformanceManager.SetDuration(bad, 3);
      PerformanceManager.SetDeltaTempo(bad, 10);
      assertEquals(0, PerformanceManager.GetDeltaTempo(bad));
    }
    PerformanceManager.SetTempo(0, tempoIndex);
    PerformanceManager.SetCompositionBPM(bpm);
    PerformanceManager.SetDuration(0, duration);
    PerformanceManager.SetIncreaseBy(0, increaseBy);
    PerformanceManager.SetAvartans(0, avartans);
  }
}

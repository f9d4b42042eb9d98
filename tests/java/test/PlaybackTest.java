import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

/**
 * Playing from the host: the bundled Teentaal as the current item until the
 * core says it has ended, and a practice part whose rhythm, melody and drone
 * play together and stop one by one. The audio goes to the null sink
 * (VELA_AUDIO_DRIVER=null), so the test runs the same with or without an
 * audio device.
 */
class PlaybackTest {
  private static final Path DIR = Path.of(System.getProperty("user.dir"));
  private static final Path PART = DIR.resolve("Playback Practice.vnp");
  private static final CoreSession core = new CoreSession();

  @BeforeAll
  static void start() {
    core.start("Tabla.vnb;Tanpura.vnb;Harmonium-All.vnb", 1);
  }

  @AfterAll
  static void cleanUp() throws IOException {
    PerformanceManager.StopAllPlayback();
    PerformanceManager.ClearComposition(1);
    core.end();
    Files.deleteIfExists(PART);
  }

  @BeforeEach
  void quiet() {
    PerformanceManager.StopAllPlayback();
    Nudra.clear();
  }

  private static String handleAt(String base, String... path) {
    List<BasesTest.Entry> level = BasesTest.entries(PerformanceManager.GetRootFolders(base));
    BasesTest.Entry entry = BasesTest.named(level, path[0]);
    for (int i = 1; i < path.length; ++i) {
      String list = i == path.length - 1 ? PerformanceManager.GetItems(base, entry.handle())
                                         : PerformanceManager.GetSubFolders(base, entry.handle());
      entry = BasesTest.named(BasesTest.entries(list), path[i]);
    }
    return entry.handle();
  }

  /** Waits (up to a generous bound) until the host has been told the performance ended. */
  private static boolean stopReached() throws InterruptedException {
    for (int i = 0; i < 600; ++i) {
      if (Nudra.received().contains("stop")) return true;
      Thread.sleep(50);
    }
    return false;
  }

  @Test
  void theCurrentTeentaalPlaysToItsEndAndTheHostIsTold() throws InterruptedException {
    PerformanceManager.SetCurrentItem("", handleAt("Tabla", "All", "Thekas", "Teentaal", "Teentaal"));
    PerformanceManager.SetCurrentBPM(480);  // two seconds of theka
    PerformanceManager.PlayCurrentItem(1, -1);
    assertEquals("", PlaybackProbe.failure());
    assertTrue(stopReached(), Nudra.received().toString());
    // From the core's reporter thread, never the host's.
    long self = Thread.currentThread().getId();
    synchronized (Nudra.calls) {
      for (Nudra.Call call : Nudra.calls) {
        if (call.what().equals("stop")) assertNotEquals(self, call.threadId());
      }
    }
    assertEquals(1, Nudra.received().stream().filter("stop"::equals).count());
    assertFalse(PlaybackProbe.isPlaying());
    // Without a sequence selected nothing plays.
    PerformanceManager.SetCurrentItem("", null);
    PerformanceManager.PlayCurrentItem(1, -1);
    assertEquals(-1, PlaybackProbe.muteMask());
  }

  /** Practice part 1: Teentaal, a Yaman lehra and the tanpura at tempo 100; returns the lehra's tune. */
  private static String loadPart() {
    String tune = PracticePartTest.sixteenBeatLehras().stream()
        .filter(l -> l.raga().equals("Yaman")).findFirst().orElseThrow().tune();
    assertTrue(PracticeProbe.writePracticePart(PART.toString(), "All:Thekas\\Teentaal\\",
        "Yaman:Cycles\\" + tune + "\\", "All:Drones\\Pa Sa Sa Sa\\", "Yaman", 100));
    assertTrue(PerformanceManager.LoadComposition(PART.toString(), 1));
    return tune;
  }

  @Test
  void aPracticePartPlaysItsTracksTogetherAndStopsThemOneByOne() {
    loadPart();
    PerformanceManager.SetDuration(1, 0);  // five minutes: it plays until stopped
    assertEquals("Tabla", PerformanceManager.GetRhythmicInstrument(1));
    assertEquals("Teentaal", PerformanceManager.GetRhythmicCycle(1));

    assertTrue(PerformanceManager.PlayRhythmic(1));
    assertEquals("", PlaybackProbe.failure());
    assertEquals(0xFFFF & ~1, PlaybackProbe.muteMask());
    assertTrue(PerformanceManager.PlayMelodic(1));
    assertTrue(PerformanceManager.PlayTanpura(1));
    assertEquals(0xFFFF & ~7, PlaybackProbe.muteMask());
    assertTrue(PlaybackProbe.isPlaying());

    assertTrue(PerformanceManager.StopRhythmic(1));
    assertEquals(0xFFFF & ~6, PlaybackProbe.muteMask());
    assertTrue(PlaybackProbe.isPlaying());
    assertTrue(PerformanceManager.StopMelodic(1));
    assertTrue(PerformanceManager.StopTanpura(1));
    assertEquals(-1, PlaybackProbe.muteMask());
    assertFalse(PlaybackProbe.isPlaying());
    // Ended by the host, not by reaching its end.
    assertFalse(Nudra.received().contains("stop"));
    assertFalse(PerformanceManager.PlayRhythmic(7));
  }

  @Test
  void thePracticeSettingsOfTheHost() {
    String tune = loadPart();
    assertEquals("Harmonium", PerformanceManager.GetMelodicInstrument(1));
    assertEquals(tune, PerformanceManager.GetTune(1));
    assertTrue(PerformanceManager.GetTunes(1, "Yaman").contains(tune));
    assertTrue(PerformanceManager.GetRhythmicCycles(1).contains("Teentaal"));
    // The ragas are the melody base's root folders; the choice is the track's.
    assertEquals("Yaman", PerformanceManager.GetRaga(1));
    assertTrue(PerformanceManager.GetRagas(1).contains("Yaman[0:"), PerformanceManager.GetRagas(1));
    PerformanceManager.SetRaga(1, "Bhairav");
    assertEquals("Bhairav", PerformanceManager.GetRaga(1));
    PerformanceManager.SetRaga(1, null);
    assertEquals("Bhairav", PerformanceManager.GetRaga(1));
    assertTrue(PerformanceManager.PlayTanpura(1));
    PerformanceManager.SetRaga(1, "Yaman");
    assertEquals(-1, PlaybackProbe.muteMask());
    assertEquals("", PerformanceManager.GetRaga(9));
    assertEquals("", PerformanceManager.GetRagas(-1));
    PerformanceManager.SetSa(1, 7);
    assertEquals(7, PerformanceManager.GetSa(1));
    assertEquals("Tanpura (mid range)", PerformanceManager.GetTrackMIDIPatch(1, 2));
    PerformanceManager.SetSa(1, 4);
    assertEquals("Tanpura (low range)", PerformanceManager.GetTrackMIDIPatch(1, 2));
    PerformanceManager.SetTanpuraSpeed(1, 0);
    assertEquals(0, PerformanceManager.GetTanpuraSpeed(1));
    assertEquals(0, PerformanceManager.GetTanpuraSequence(1));
    PerformanceManager.SetTanpuraSequence(1, 2);
    assertEquals(2, PerformanceManager.GetTanpuraSequence(1));
    PerformanceManager.SetFirstTanpuraString(1, 6);
    assertEquals(6, PerformanceManager.GetFirstTanpuraString(1));
    PerformanceManager.SetPracticePartVolume(1, 1, 42);
    assertEquals(42, PerformanceManager.GetPracticePartVolume(1, 1));
    // A setting changed while the part plays stops it; a volume does not.
    assertTrue(PerformanceManager.PlayTanpura(1));
    PerformanceManager.SetPracticePartVolume(1, 2, 50);
    assertTrue(PlaybackProbe.isPlaying());
    PerformanceManager.SetRhythmicCycle(1, null);
    assertTrue(PlaybackProbe.isPlaying());
    PerformanceManager.SetTanpuraSpeed(1, 10);
    assertEquals(-1, PlaybackProbe.muteMask());
    // Parts and tracks that are not there.
    assertEquals("", PerformanceManager.GetRhythmicInstrument(9));
    assertEquals(0, PerformanceManager.GetSa(9));
    assertEquals(-1, PerformanceManager.GetTanpuraSequence(2));
    assertEquals(-1, PerformanceManager.GetPracticePartVolume(1, 7));
  }

  @Test
  void theTransportAndThePatchTable() {
    assertTrue(PerformanceManager.GetMIDIPatches().contains("Tanpura (mid range)"));
    assertTrue(PerformanceManager.isPatchRhythmic("Tabla"));
    assertFalse(PerformanceManager.isPatchRhythmic("No Such Patch"));
    assertFalse(PerformanceManager.isPatchRhythmic(null));
    assertTrue(PerformanceManager.LoadMIDIParms());
    assertEquals("", PerformanceManager.GetTrackMIDIPatch(-1, 0));
    assertTrue(PerformanceManager.PlayScale(new int[] {1, 3, 5}));
    assertTrue(PerformanceManager.PlayScale(null));
    assertNotNull(PerformanceManager.GetBVHeadersStyle());
    PerformanceManager.SetMutedChannel(3, true);
    assertTrue(PerformanceManager.GetMutedChannel(3));
    PerformanceManager.SetMutedChannel(17, true);
    assertFalse(PerformanceManager.GetMutedChannel(17));
    PerformanceManager.SetMutedChannel(3, false);
    PerformanceManager.SetCurrentPlayPosition(120);
    assertEquals(120, PerformanceManager.GetCurrentPlayPosition());
    PerformanceManager.RewindPlayback();  // nothing prepared: only the position goes
    assertEquals(0, PerformanceManager.GetCurrentPlayPosition());
    PerformanceManager.ResumePlayback();
    PerformanceManager.PausePlayback();
    PerformanceManager.StopPlayback();
    assertFalse(PerformanceManager.GetReciteMode(1));
  }
}

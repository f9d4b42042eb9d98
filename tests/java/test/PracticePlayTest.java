import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.List;
import java.util.Set;
import java.util.TreeSet;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.MethodOrderer;
import org.junit.jupiter.api.Order;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestMethodOrder;

/**
 * Practice as a learner first meets it, in the folder the run command starts
 * the core in: the bundled practice part 1 plays its theka, lehra and drone
 * together in one performance, and its tracks stop one by one. What sounds
 * is read from the note reports of the practice view (one layout per track,
 * each on its track's channel), which the core computes at start-up. The
 * audio goes to the null sink (VELA_AUDIO_DRIVER=null), which keeps the
 * audio clock's pace.
 */
@TestMethodOrder(MethodOrderer.OrderAnnotation.class)
class PracticePlayTest {
  private static final String SEP = "\u00a7";

  @BeforeAll
  static void start() {
    Nudra.clear();
    assertEquals(0, Nudra.RegisterSelf());
    assertEquals(0, PerformanceManager.InitNudra(0));
  }

  @AfterAll
  static void cleanUp() {
    PerformanceManager.StopAllPlayback();
    PerformanceManager.Exit(0);
    Nudra.clear();
  }

  /** The practice-view layouts (tracks) that reported a sounding note since the last clear. */
  private static Set<Integer> soundingLayouts() {
    Set<Integer> layouts = new TreeSet<>();
    for (String what : Nudra.received()) {
      String[] parts = what.split(" ");
      if (parts[0].equals("element")) layouts.add(Integer.parseInt(parts[1]));
    }
    return layouts;
  }

  /** Waits (up to a generous bound) until every layout of `expected` has sounded; returns what sounded. */
  private static Set<Integer> awaitSounding(Set<Integer> expected) throws InterruptedException {
    for (int i = 0; i < 200 && !soundingLayouts().containsAll(expected); ++i) Thread.sleep(50);
    return soundingLayouts();
  }

  /** What sounds over the next `millis` milliseconds. */
  private static Set<Integer> soundingFor(int millis) throws InterruptedException {
    Nudra.clear();
    Thread.sleep(millis);
    return soundingLayouts();
  }

  static List<String> names(String list) {
    return java.util.Arrays.stream(list.split(SEP)).filter(e -> !e.isEmpty())
        .map(e -> e.substring(0, e.indexOf('['))).toList();
  }

  @Test
  @Order(1)
  void partOneHoldsATabla_HarmoniumAndTanpuraWithACycleAndATune() {
    assertEquals("Tabla", PerformanceManager.GetRhythmicInstrument(1));
    assertEquals("Harmonium", PerformanceManager.GetMelodicInstrument(1));
    assertEquals("Tabla", PerformanceManager.GetTrackMIDIPatch(1, 0));
    assertEquals("Teentaal", PerformanceManager.GetRhythmicCycle(1));
    assertEquals("Teentaal", PerformanceManager.GetTune(1));
    assertTrue(names(PerformanceManager.GetRhythmicCycles(1)).contains("Teentaal"));
    assertTrue(names(PerformanceManager.GetTunes(1, "Yaman")).contains("Teentaal"));
    assertEquals(0, PerformanceManager.GetTanpuraSequence(1));
  }

  @Test
  @Order(2)
  void theThreeTracksSoundTogetherAndStopOneByOne() throws InterruptedException {
    PerformanceManager.SetDuration(1, 0);  // five minutes: it plays until stopped
    Nudra.clear();
    assertTrue(PerformanceManager.PlayRhythmic(1));
    assertEquals("", PlaybackProbe.failure());
    assertEquals(0xFFFF & ~1, PlaybackProbe.muteMask());
    assertEquals(Set.of(0), awaitSounding(Set.of(0)));

    // The melody and the drone join the performance already playing.
    assertTrue(PerformanceManager.PlayMelodic(1));
    assertTrue(PerformanceManager.PlayTanpura(1));
    assertEquals(0xFFFF & ~7, PlaybackProbe.muteMask());
    Nudra.clear();
    assertEquals(Set.of(0, 1, 2), awaitSounding(Set.of(0, 1, 2)));

    // Stopped one by one: what is stopped falls silent, the rest plays on.
    assertTrue(PerformanceManager.StopRhythmic(1));
    assertTrue(PlaybackProbe.isPlaying());
    Thread.sleep(300);  // reports already queued drain
    assertEquals(Set.of(1, 2), soundingFor(3000));
    assertTrue(PerformanceManager.StopMelodic(1));
    assertTrue(PlaybackProbe.isPlaying());
    Thread.sleep(300);
    assertEquals(Set.of(2), soundingFor(3000));

    // The last one ends the performance. The host asked for it, so no end
    // of the music follows, nor any note of it.
    assertTrue(PerformanceManager.StopTanpura(1));
    assertFalse(PlaybackProbe.isPlaying());
    assertEquals(-1, PlaybackProbe.muteMask());
    assertEquals(List.of(), soundingFor(1500).stream().toList());
    assertFalse(Nudra.received().contains("stop"), Nudra.received().toString());
  }

  @Test
  @Order(3)
  void afterAChangeOfInstrumentItsCyclesAndTunesAreListedChosenAndPlayed() {
    PerformanceManager.SetRhythmicInstrument(1, "Tabla");
    assertEquals("Tabla", PerformanceManager.GetRhythmicInstrument(1));
    assertEquals("", PerformanceManager.GetRhythmicCycle(1));  // nothing chosen yet
    assertTrue(names(PerformanceManager.GetRhythmicCycles(1)).contains("Jhaptaal"),
        PerformanceManager.GetRhythmicCycles(1));
    PerformanceManager.SetRhythmicCycle(1, "Jhaptaal");
    assertEquals("Jhaptaal", PerformanceManager.GetRhythmicCycle(1));

    PerformanceManager.SetMelodicInstrument(1, "Harmonium");
    assertTrue(names(PerformanceManager.GetTunes(1, "Yaman")).contains("Jhaptaal"));
    PerformanceManager.SetTune(1, "Jhaptaal");
    assertEquals("Jhaptaal", PerformanceManager.GetTune(1));

    assertTrue(PerformanceManager.PlayRhythmic(1));
    assertEquals("", PlaybackProbe.failure());
    assertTrue(PlaybackProbe.isPlaying());
    assertTrue(PerformanceManager.StopRhythmic(1));
    assertFalse(PlaybackProbe.isPlaying());
  }
}

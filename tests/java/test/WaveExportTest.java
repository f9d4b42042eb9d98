import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.TreeMap;
import javax.sound.midi.MetaMessage;
import javax.sound.midi.MidiEvent;
import javax.sound.midi.MidiSystem;
import javax.sound.midi.Sequence;
import javax.sound.midi.ShortMessage;
import javax.sound.midi.Track;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * Wave files from the host: the bundled Teentaal exported through the
 * converter beside the core, measured as a listener would hear it (it
 * sounds, it lasts as long as the music and its release, each stroke starts
 * on its beat), under a name no shell could take apart.
 */
class WaveExportTest {
  private static final Path DIR = Path.of(System.getProperty("user.dir"));
  private static final Path EXPORTS = DIR.resolve("wave exports");
  private static final int RATE = 44100;

  @BeforeAll
  static void start() throws IOException {
    Nudra.clear();
    assertEquals(0, Nudra.RegisterSelf());
    PerformanceManager.SetAutoLoadBases("Tabla.vnb");
    PerformanceManager.Exit(0);
    assertEquals(0, PerformanceManager.InitNudra(0));
    Files.createDirectories(EXPORTS);
  }

  @AfterAll
  static void stop() {
    PerformanceManager.Exit(0);
    Nudra.clear();
  }

  /** The samples of a 16-bit stereo 44.1 kHz wave file, folded to mono. */
  private static float[] readWave(Path file) throws IOException {
    ByteBuffer bytes = ByteBuffer.wrap(Files.readAllBytes(file)).order(ByteOrder.LITTLE_ENDIAN);
    assertEquals(0x46464952, bytes.getInt(0)); // "RIFF"
    assertEquals(bytes.capacity() - 8, bytes.getInt(4));
    assertEquals(0x45564157, bytes.getInt(8)); // "WAVE"
    assertEquals(1, bytes.getShort(20)); // PCM
    assertEquals(2, bytes.getShort(22));
    assertEquals(RATE, bytes.getInt(24));
    assertEquals(16, bytes.getShort(34));
    assertEquals(0x61746164, bytes.getInt(36)); // "data"
    int frames = bytes.getInt(40) / 4;
    assertEquals(bytes.capacity() - 44, frames * 4);
    float[] mono = new float[frames];
    for (int i = 0; i < frames; ++i) {
      mono[i] = (bytes.getShort(44 + 4 * i) + bytes.getShort(46 + 4 * i)) / 65536f;
    }
    return mono;
  }

  private static double rms(float[] audio, int from, int to) {
    double sum = 0;
    for (int i = from; i < to; ++i) sum += audio[i] * audio[i];
    return to > from ? Math.sqrt(sum / (to - from)) : 0;
  }

  /** Seconds from the start of `song` at each tick, through its tempo map. */
  private static final class Timeline {
    private final TreeMap<Long, Integer> tempos = new TreeMap<>();
    private final int division;

    Timeline(Sequence song) {
      division = song.getResolution();
      tempos.put(0L, 500000);
      for (Track track : song.getTracks()) {
        for (int i = 0; i < track.size(); ++i) {
          MidiEvent e = track.get(i);
          if (e.getMessage() instanceof MetaMessage m && m.getType() == 0x51) {
            byte[] d = m.getData();
            tempos.put(e.getTick(), (d[0] & 0xFF) << 16 | (d[1] & 0xFF) << 8 | (d[2] & 0xFF));
          }
        }
      }
    }

    double seconds(long tick) {
      double at = 0;
      long from = 0;
      int micros = 500000;
      for (var change : tempos.entrySet()) {
        if (change.getKey() >= tick) break;
        at += (change.getKey() - from) * micros / 1e6 / division;
        from = change.getKey();
        micros = change.getValue();
      }
      return at + (tick - from) * micros / 1e6 / division;
    }
  }

  /** The times of the note-ons of `song`, notes struck together counted once. */
  private static List<Double> strokeTimes(Sequence song, Timeline timeline) {
    TreeMap<Long, Boolean> ticks = new TreeMap<>();
    for (Track track : song.getTracks()) {
      for (int i = 0; i < track.size(); ++i) {
        MidiEvent e = track.get(i);
        if (e.getMessage() instanceof ShortMessage m
            && m.getCommand() == ShortMessage.NOTE_ON && m.getData2() > 0) {
          ticks.put(e.getTick(), true);
        }
      }
    }
    List<Double> times = new ArrayList<>();
    for (long tick : ticks.keySet()) times.add(timeline.seconds(tick));
    return times;
  }

  /**
   * The onset near `expected` seconds, measured from the audio: the first
   * half-millisecond block, within 30 ms either side, whose energy of the
   * signal's first difference (the click of a struck skin, and any cut of
   * the sound before) reaches a tenth of the largest block energy there:
   * where the attack begins to rise, above the ring of the stroke before.
   */
  private static double onsetNear(float[] audio, double expected) {
    final int block = 22;
    int from = Math.max(1, (int) ((expected - 0.03) * RATE));
    int to = Math.min(audio.length - block, (int) ((expected + 0.03) * RATE));
    List<Double> energies = new ArrayList<>();
    double most = 0;
    for (int start = from; start < to; start += block) {
      double e = 0;
      for (int i = start; i < start + block; ++i) {
        double d = audio[i] - audio[i - 1];
        e += d * d;
      }
      energies.add(e);
      most = Math.max(most, e);
    }
    for (int k = 0; k < energies.size(); ++k) {
      if (energies.get(k) >= most / 10) return (from + k * block) / (double) RATE;
    }
    return Double.NaN;
  }

  @Test
  void teentaalIsAudibleWholeAndOnTime() throws Exception {
    PerformanceManager.SetCurrentItem(null, BasesTest.teentaalHandle());
    final int kilobytes = PerformanceManager.WaveFileSize();
    assertTrue(kilobytes > 0);
    final String name = "Teentaal \"take\" 'one' $(touch x) `touch y`";
    assertTrue(PerformanceManager.SaveItemAsWave(EXPORTS.resolve(name).toString()));
    // Written under exactly that name, and nothing ran.
    try (var written = Files.list(EXPORTS)) {
      assertEquals(List.of(name + ".wav"),
          written.map(p -> p.getFileName().toString()).toList());
    }
    assertFalse(Files.exists(DIR.resolve("x")));
    assertFalse(Files.exists(DIR.resolve("y")));

    float[] audio = readWave(EXPORTS.resolve(name + ".wav"));
    Sequence song = MidiSystem.getSequence(DIR.resolve("Default.mid").toFile());
    Timeline timeline = new Timeline(song);
    List<Double> strokes = strokeTimes(song, timeline);
    assertEquals(16, strokes.size());
    final double end = timeline.seconds(song.getTickLength());

    // The music with its lead-in, then the release until silence; never less
    // than the estimate the host was given.
    final int musicFrames = (int) Math.ceil(end * RATE);
    assertTrue(audio.length >= musicFrames, audio.length + " frames, the music has " + musicFrames);
    assertTrue(audio.length <= musicFrames + RATE / 2, audio.length + " frames, the music has " + musicFrames);
    assertTrue(audio.length >= kilobytes * 256);
    assertEquals(0, rms(audio, audio.length - RATE / 100, audio.length));

    // Audible: far above the silence of the lead-in before the first stroke.
    final int first = (int) (strokes.get(0) * RATE);
    assertTrue(rms(audio, 0, first - RATE / 100) < 1e-5);
    final double level = rms(audio, first, musicFrames);
    assertTrue(level > 0.01, "RMS " + level);

    for (int i = 0; i < strokes.size(); ++i) {
      final double expected = strokes.get(i);
      final double measured = onsetNear(audio, expected);
      assertTrue(Math.abs(measured - expected) <= 0.005,
          "stroke " + i + " at " + expected + " s sounds at " + measured + " s");
    }
  }

  @Test
  void refusalsGiveFalseAndWriteNothing() {
    assertFalse(PerformanceManager.SaveItemAsWave(null));
    assertFalse(PerformanceManager.SaveAsWave(0, null));
    assertEquals(0, PerformanceManager.WaveFileSize(9));
    assertEquals(0, PerformanceManager.WaveFileSize(-1));
    PerformanceManager.SetCurrentItem(null, BasesTest.teentaalHandle());
    // The converter cannot write into a folder that is not there.
    assertFalse(PerformanceManager.SaveItemAsWave(EXPORTS.resolve("missing/take").toString()));
    assertFalse(Files.exists(EXPORTS.resolve("missing")));
  }
}

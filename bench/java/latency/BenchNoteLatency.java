import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.TreeMap;
import java.util.regex.Pattern;

/**
 * How late the note reports of a performance reach the host: the bundled
 * Teentaal, laid out in the bol view and played once with PlayCurrentItem on
 * the real-time null sink (VELA_AUDIO_DRIVER=null). Each report's arrival
 * (System.nanoTime in ShowCurrentlyPlayingElement) is compared with the time
 * its note is rendered: the start of the audio period that holds the note's
 * frame, counted from the moment PlayCurrentItem returned with the sink
 * running. The note times come from the MIDI file the performance plays
 * ("Default.mid" in the working directory).
 *
 * Writes "notes reports median-seconds max-seconds" to the file named by the
 * first argument; exits 1 when the core does not start or the play does not
 * end.
 */
public final class BenchNoteLatency {
  private static final int SAMPLE_RATE = 44100;
  private static final int PERIOD_FRAMES = SAMPLE_RATE / 100;

  private BenchNoteLatency() {}

  public static void main(String[] args) throws IOException, InterruptedException {
    if (Nudra.RegisterSelf() != 0 || PerformanceManager.InitNudra(0) != 0) System.exit(1);
    PerformanceManager.SetCurrentBase("Tabla");
    String all = named(PerformanceManager.GetRootFolders("Tabla"), "All");
    String thekas = named(PerformanceManager.GetSubFolders("Tabla", all), "Thekas");
    String folder = named(PerformanceManager.GetSubFolders("Tabla", thekas), "Teentaal");
    PerformanceManager.SetCurrentItem(null, named(PerformanceManager.GetItems("Tabla", folder), "Teentaal"));
    // The bol view is what the reports light up.
    if (PerformanceManager.RefreshLayouts(1, 0, 620) == null) System.exit(1);

    Nudra.clear();
    PerformanceManager.PlayCurrentItem(1, -1);
    long start = System.nanoTime();
    if (!Nudra.awaitStop(120_000)) System.exit(1);
    List<Long> arrivals = Nudra.arrivals();
    List<Double> notes = noteSeconds(Files.readAllBytes(Path.of("Default.mid")));
    PerformanceManager.Exit(0);

    List<Double> latencies = new ArrayList<>();
    for (int i = 0; i < Math.min(notes.size(), arrivals.size()); ++i) {
      long frame = Math.round(notes.get(i) * SAMPLE_RATE);
      double rendered = (double) (frame / PERIOD_FRAMES * PERIOD_FRAMES) / SAMPLE_RATE;
      latencies.add((arrivals.get(i) - start) / 1e9 - rendered);
    }
    List<Double> sorted = new ArrayList<>(latencies);
    sorted.sort(null);
    double median = sorted.isEmpty() ? 0 : sorted.get(sorted.size() / 2);
    double max = sorted.isEmpty() ? 0 : sorted.get(sorted.size() - 1);
    Files.writeString(Path.of(args[0]), notes.size() + " " + arrivals.size() + " " + median + " " + max + "\n");
  }

  /** The handle of the entry `name` of a "name[K:handle]" list. */
  private static String named(String list, String name) {
    for (String entry : list.split(Pattern.quote(PerformanceManager.GetNamesSeparator()))) {
      int open = entry.lastIndexOf('[');
      if (open > 0 && entry.substring(0, open).equals(name)) return entry.substring(open + 3, entry.length() - 1);
    }
    System.exit(1);
    return null;
  }

  /** The times in seconds of every sounding note-on of a Standard MIDI File, in order. */
  static List<Double> noteSeconds(byte[] file) {
    int division = ((file[12] & 0xff) << 8) | (file[13] & 0xff);
    TreeMap<Long, Integer> tempos = new TreeMap<>();
    List<Long> noteTicks = new ArrayList<>();
    int at = 14;
    while (at + 8 <= file.length) {
      int length = readInt(file, at + 4);
      int end = at + 8 + length;
      if (file[at] == 'M' && file[at + 1] == 'T' && file[at + 2] == 'r' && file[at + 3] == 'k') {
        readTrack(file, at + 8, end, tempos, noteTicks);
      }
      at = end;
    }
    noteTicks.sort(null);
    List<Double> seconds = new ArrayList<>();
    for (long tick : noteTicks) seconds.add(secondsAt(tick, tempos, division));
    return seconds;
  }

  private static void readTrack(byte[] f, int at, int end, TreeMap<Long, Integer> tempos, List<Long> notes) {
    long tick = 0;
    int status = 0;
    int[] cursor = {at};
    while (cursor[0] < end) {
      tick += readVariable(f, cursor);
      int b = f[cursor[0]] & 0xff;
      if (b >= 0x80) {
        status = b;
        ++cursor[0];
      }
      if (status == 0xff) {
        int type = f[cursor[0]++] & 0xff;
        int length = (int) readVariable(f, cursor);
        if (type == 0x51 && length == 3) {
          int c = cursor[0];
          tempos.put(tick, ((f[c] & 0xff) << 16) | ((f[c + 1] & 0xff) << 8) | (f[c + 2] & 0xff));
        }
        cursor[0] += length;
        status = 0;
      } else if (status == 0xf0 || status == 0xf7) {
        cursor[0] += (int) readVariable(f, cursor);
        status = 0;
      } else {
        int kind = status & 0xf0;
        int data = (kind == 0xc0 || kind == 0xd0) ? 1 : 2;
        if (kind == 0x90 && (f[cursor[0] + 1] & 0xff) > 0) notes.add(tick);
        cursor[0] += data;
      }
    }
  }

  private static double secondsAt(long tick, TreeMap<Long, Integer> tempos, int division) {
    double seconds = 0;
    long from = 0;
    int tempo = 500000;
    for (var change : tempos.entrySet()) {
      if (change.getKey() >= tick) break;
      seconds += (change.getKey() - from) * (tempo / 1e6) / division;
      from = change.getKey();
      tempo = change.getValue();
    }
    return seconds + (tick - from) * (tempo / 1e6) / division;
  }

  private static int readInt(byte[] f, int at) {
    return ((f[at] & 0xff) << 24) | ((f[at + 1] & 0xff) << 16) | ((f[at + 2] & 0xff) << 8) | (f[at + 3] & 0xff);
  }

  private static long readVariable(byte[] f, int[] cursor) {
    long value = 0;
    int b;
    do {
      b = f[cursor[0]++] & 0xff;
      value = (value << 7) | (b & 0x7f);
    } while ((b & 0x80) != 0);
    return value;
  }
}

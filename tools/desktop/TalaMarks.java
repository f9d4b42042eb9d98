import java.util.Map;
import java.util.TreeMap;

/**
 * The vibhags of the talas a learner meets, as a tabla player marks them:
 * "X" the sam, a number a tali (clap), "0" a khali (wave). The core keeps
 * no export for a cycle's sections, so the view looks the tala up by the
 * cycle's tala attribute (variants carry the tala they vary) or its name.
 */
final class TalaMarks {
  private record Vibhags(int[] beats, String[] marks) {}

  private static final Map<String, Vibhags> TALAS = new TreeMap<>(String.CASE_INSENSITIVE_ORDER);

  private static void tala(String name, String beats, String marks) {
    String[] b = beats.split(" ");
    int[] counts = new int[b.length];
    for (int i = 0; i < b.length; ++i) counts[i] = Integer.parseInt(b[i]);
    TALAS.put(name, new Vibhags(counts, marks.split(" ")));
  }

  static {
    tala("Teentaal", "4 4 4 4", "X 2 0 3");
    tala("Tilwada", "4 4 4 4", "X 2 0 3");
    tala("Punjabi", "4 4 4 4", "X 2 0 3");
    tala("Ektaal", "2 2 2 2 2 2", "X 0 2 0 3 4");
    tala("Chautaal", "2 2 2 2 2 2", "X 0 2 0 3 4");
    tala("Jhaptaal", "2 3 2 3", "X 2 0 3");
    tala("Rupak", "3 2 2", "0 1 2");
    tala("Keherwa", "4 4", "X 0");
    tala("Dadra", "3 3", "X 0");
    tala("Jhoomra", "3 4 3 4", "X 2 0 3");
    tala("Deepchandi", "3 4 3 4", "X 2 0 3");
    tala("Dhamar", "5 2 3 4", "X 2 0 3");
    tala("Adachautaal", "2 2 2 2 2 2 2", "X 2 0 3 0 4 0");
    tala("Sooltaal", "2 2 2 2 2", "X 0 2 3 0");
    tala("Tevra", "3 2 2", "X 2 3");
    tala("Dhumali", "4 4", "X 0");
    tala("Bhajani", "4 4", "X 0");
    tala("Khemta", "3 3", "X 0");
  }

  private TalaMarks() {}

  /** The talas known here, by name. */
  static java.util.List<String> names() {
    return java.util.List.copyOf(TALAS.keySet());
  }

  /** The beats of a tala known here, 0 for another. */
  static int beatsOf(String tala) {
    Vibhags vibhags = TALAS.get(tala);
    if (vibhags == null) return 0;
    int total = 0;
    for (int count : vibhags.beats()) total += count;
    return total;
  }

  /**
   * The mark of each beat of a cycle of `beats` beats counted from its sam
   * (index 0 is the sam), or null for beats without one. A tala whose beats
   * do not add up to `beats`, or an unknown one, marks only the sam.
   */
  static String[] marks(String tala, String name, int beats) {
    String[] marks = new String[Math.max(beats, 0)];
    Vibhags vibhags = lookUp(tala, name);
    int at = 0;
    if (vibhags != null) {
      int total = 0;
      for (int count : vibhags.beats()) total += count;
      if (total == beats) {
        for (int i = 0; i < vibhags.beats().length; ++i) {
          marks[at] = vibhags.marks()[i];
          at += vibhags.beats()[i];
        }
        return marks;
      }
    }
    if (marks.length > 0) marks[0] = "X";
    return marks;
  }

  private static Vibhags lookUp(String tala, String name) {
    if (tala != null && TALAS.containsKey(tala.trim())) return TALAS.get(tala.trim());
    if (name == null) return null;
    if (TALAS.containsKey(name.trim())) return TALAS.get(name.trim());
    // "Vilambit Teentaal", "Teentaal Dugun": the tala's name within the cycle's.
    for (String word : name.split("[ _-]+")) {
      if (TALAS.containsKey(word)) return TALAS.get(word);
    }
    return null;
  }
}

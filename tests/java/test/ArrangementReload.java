import java.util.List;

/**
 * The second JVM of {@link ArrangementTest}: starts the core in the same
 * working folder, opens the composition the first JVM arranged and saved,
 * prints its settings as {@link ArrangementTest#settings()} describes them,
 * writes it again and as a MIDI file, then opens what it wrote and writes
 * that once more.
 *
 * <p>Arguments: the composition file, the file to write it to again, the MIDI
 * file, the file to write the second opening to.
 */
public final class ArrangementReload {
  private ArrangementReload() {}

  public static void main(String[] args) {
    if (Nudra.RegisterSelf() != 0 || PerformanceManager.InitNudra(0) != 0) {
      System.out.println("no start");
      System.exit(2);
    }
    boolean loaded = PerformanceManager.LoadComposition(args[0], 0);
    String settings = ArrangementTest.settings();
    boolean saved = PerformanceManager.SaveCompositionAs(0, args[1]);
    boolean exported = PerformanceManager.SaveAsMidi(0, args[2]);
    boolean reopened = PerformanceManager.LoadComposition(args[1], 0)
        && PerformanceManager.SaveCompositionAs(0, args[3]);
    PerformanceManager.Exit(0);
    System.out.println(String.join("|", List.of(
        "loaded=" + loaded, "saved=" + saved, "exported=" + exported, "reopened=" + reopened, settings)));
  }
}

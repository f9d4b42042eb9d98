/**
 * Starts the core the way the application does, from the working directory
 * (its "Bases" folder holds the bases to load), and shuts it down. The exit
 * status is the number of bases loaded, so that the caller can tell a start
 * that did its work from one that failed early; 255 when registering fails.
 */
public final class BenchInitNudra {
  private BenchInitNudra() {}

  public static void main(String[] args) {
    if (Nudra.RegisterSelf() != 0) System.exit(255);
    if (PerformanceManager.InitNudra(0) != 0) System.exit(255);
    int bases = 0;
    for (String name : PerformanceManager.GetAllInstruments().split(PerformanceManager.GetNamesSeparator())) {
      if (!name.isEmpty()) ++bases;
    }
    PerformanceManager.Exit(0);
    System.exit(bases);
  }
}

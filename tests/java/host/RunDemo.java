/**
 * The main job: loads the core the way the application does and reports what
 * it found. Exits non-zero when the core cannot be registered.
 */
public final class RunDemo {
  private RunDemo() {}

  public static void main(String[] args) {
    System.out.println("Loading " + System.mapLibraryName(NativeLibrary.NAME)
        + " from " + System.getProperty("java.library.path"));
    int registered = Nudra.RegisterSelf();
    System.out.println("RegisterSelf returned " + registered);
    PerformanceManager.InstrumentPlaybackOver();
    System.out.println("InstrumentPlaybackOver called");
    if (registered != 0) System.exit(1);
  }
}

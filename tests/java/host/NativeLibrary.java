/**
 * Loads the core once for every host class. The library name comes from the
 * system property {@code vela.library} (default {@code velacore}), so the JVM
 * tests can load the test-only variant that adds the frame probe's natives.
 */
final class NativeLibrary {
  static final String NAME = System.getProperty("vela.library", "velacore");

  static {
    System.loadLibrary(NAME);
  }

  private NativeLibrary() {}

  /** Touching this class loads the library. */
  static void load() {}
}

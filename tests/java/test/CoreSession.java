import static org.junit.jupiter.api.Assertions.assertEquals;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;

/**
 * The start and end that many test classes share: the host registered with
 * no messages yet, the class's own auto-load list, a fresh core; at the end
 * the core shut down and the list and the working folder left as the next
 * class in the same JVM expects them. A first start, which must find nothing
 * in the working folder, only registers the host.
 */
final class CoreSession {
  private static final Path DIR = Path.of(System.getProperty("user.dir"));
  private String autoLoadBefore;

  /** Registers the host for a first start, in a working folder that must hold nothing yet. */
  static void registerInEmptyFolder() throws IOException {
    try (var present = Files.list(DIR)) {
      assertEquals(List.of(), present.toList(), "the working directory must start empty");
    }
    Nudra.clear();
    assertEquals(0, Nudra.RegisterSelf());
  }

  /**
   * Starts a core of `mode` (InitNudra's argument) that loads the bases of
   * `autoLoad`. The list it replaces is taken first, so that end() puts it
   * back even when the start fails.
   */
  void start(String autoLoad, int mode) {
    Nudra.clear();
    assertEquals(0, Nudra.RegisterSelf());
    autoLoadBefore = PerformanceManager.GetAutoLoadBases();
    PerformanceManager.SetAutoLoadBases(autoLoad);
    PerformanceManager.Exit(0);
    assertEquals(0, PerformanceManager.InitNudra(mode));
  }

  /** Shuts the core down, puts the auto-load list back and removes the preferences it wrote. */
  void end() throws IOException {
    PerformanceManager.Exit(0);
    PerformanceManager.SetAutoLoadBases(autoLoadBefore);
    Files.deleteIfExists(DIR.resolve("Preferences.dat"));
    Nudra.clear();
  }
}

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;

import java.io.IOException;
import java.util.List;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * A first start in the learner's mode (InitNudra(0)) in an empty working
 * directory: no preferences, no compositions, no practice parts. The core
 * comes up telling each step in order, with a main composition and practice
 * parts to work with and layouts to draw.
 */
class LayoutsFirstRunTest {
  private static final List<String> STEPS = List.of("Loading global components...", "Loading Practice Part 1...",
      "Loading Practice Part 2...", "Loading Practice Part 3...", "Loading Default Composition...",
      "Refreshing layouts...", "");

  @BeforeAll
  static void start() throws IOException {
    CoreSession.registerInEmptyFolder();
  }

  @AfterAll
  static void cleanUp() {
    PerformanceManager.Exit(0);
    Nudra.clear();
  }

  @Test
  void aFirstStartTellsEachStepAndLeavesUsableSlotsAndLayouts() {
    PerformanceManager.statusTexts.clear();
    assertEquals(0, PerformanceManager.InitNudra(0));
    assertEquals(STEPS, List.copyOf(PerformanceManager.statusTexts));

    // Slot 0 and the practice parts hold compositions to work with.
    assertEquals(120, PerformanceManager.GetCompositionBPM());
    assertNotNull(PerformanceManager.RefreshLayouts(0, 0, 600));
    for (int part = 1; part <= 3; ++part) {
      ViewLayouts practice = PerformanceManager.RefreshPracticeLayouts(part, 300, 300, 300);
      assertNotNull(practice, "practice part " + part);
      assertEquals(3, practice.layouts.size(), "practice part " + part);
    }
    // No current item yet: no bol view.
    assertEquals(null, PerformanceManager.RefreshLayouts(1, 0, 620));

    // A second start tells the same steps again through the same method.
    PerformanceManager.Exit(0);
    PerformanceManager.statusTexts.clear();
    assertEquals(0, PerformanceManager.InitNudra(0));
    assertEquals(STEPS, List.copyOf(PerformanceManager.statusTexts));
  }
}

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * Handles that name no object the host may name: the undo copy of an item, an
 * item that was deleted, and an item whose memory went to a new item. Each
 * gives the neutral result, and nothing in use is freed (the sanitizer build
 * runs the same test). Nothing is saved: the base on disk stays as it was.
 */
class HandleIdentityTest {
  private static final CoreSession core = new CoreSession();
  private static String tabla;

  @BeforeAll
  static void start() {
    core.start("Tabla.vnb", 1);
    PerformanceManager.SetCurrentBase("Tabla");
    tabla = PerformanceManager.GetInstrument("Tabla");
  }

  @AfterAll
  static void cleanUp() throws IOException {
    core.end();
  }

  static String newCycle(String name) {
    String cycle = PerformanceManager.AddSequence(tabla, CellEditingTest.thekasFolder(), name, "", 4, 4, 1, 1);
    assertNotEquals("0", cycle);
    return cycle;
  }

  @Test
  void theUndoCopyIsNoItemTheHostCanName() {
    String cycle = newCycle("HandleIdentityUndo");
    assertTrue(PerformanceManager.UpdateCells(0, 3, "Dha Dhin Dhin Dha"));
    String copy = ModelProbe.undoCopyHandle();
    assertNotNull(copy, "the edit took an undo snapshot");
    assertNotEquals(cycle, copy);

    PerformanceManager.SetCurrentItem(null, copy);
    assertNull(PerformanceManager.GetCurrentItem());
    assertEquals(0, PerformanceManager.GetNrOfBeats(copy));
    assertEquals("", PerformanceManager.GetItemName(copy));
    PerformanceManager.SetGharana(copy, "Delhi");
    assertEquals("", PerformanceManager.GetSequenceGharana(copy));
    assertEquals("", PerformanceManager.DeleteItem(copy));
    // The copy was not touched, let alone freed, by any of it.
    assertEquals(copy, ModelProbe.undoCopyHandle());

    PerformanceManager.SetCurrentItem(null, cycle);
    assertEquals(cycle, PerformanceManager.GetCurrentItem());
    assertEquals("", PerformanceManager.DeleteItem(cycle));
  }

  @Test
  void aDeletedItemsHandleNamesNothingEvenWhenANewItemTakesItsPlace() {
    String gone = newCycle("HandleIdentityGone");
    assertEquals("", PerformanceManager.DeleteItem(gone));
    assertNull(PerformanceManager.GetCurrentItem());

    // A new item of the same class is the likeliest to get the old memory.
    String next = newCycle("HandleIdentityNext");
    assertNotEquals(gone, next);
    assertEquals("HandleIdentityNext", PerformanceManager.GetItemName(next));

    for (String call : new String[] {"name", "beats", "sam", "select", "delete"}) {
      switch (call) {
        case "name" -> assertEquals("", PerformanceManager.GetItemName(gone));
        case "beats" -> assertEquals(0, PerformanceManager.GetNrOfBeats(gone));
        case "sam" -> assertEquals(0, PerformanceManager.GetSam(gone));
        case "select" -> {
          PerformanceManager.SetCurrentItem(null, gone);
          assertNull(PerformanceManager.GetCurrentItem());
        }
        default -> assertEquals("", PerformanceManager.DeleteItem(gone));
      }
    }
    // The new item is still there and still itself.
    assertEquals("HandleIdentityNext", PerformanceManager.GetItemName(next));
    assertEquals(4, PerformanceManager.GetNrOfBeats(next));
    assertEquals("", PerformanceManager.DeleteItem(next));
  }
}

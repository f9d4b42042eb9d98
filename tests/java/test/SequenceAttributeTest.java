import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

/** The five attribute texts of a sequence, set and read through handles. */
class SequenceAttributeTest {
  private static final String SEP = "\u00a7";
  private String tabla;
  private String cycle;

  @BeforeEach
  void makeTabla() {
    tabla = ModelProbe.newTabla();
    cycle = ModelProbe.cycleOf(tabla);
    assertNotNull(cycle);
  }

  @AfterEach
  void releaseTabla() {
    assertTrue(ModelProbe.release(tabla));
  }

  @Test
  void setTextsReadBackAndAreListedForTheInstrument() {
    PerformanceManager.SetGharana(cycle, "Farukhabad");
    PerformanceManager.SetComposer(cycle, "Ustad ज़ाकिर");
    PerformanceManager.SetCycle(cycle, "Teentaal");
    assertEquals("Farukhabad", PerformanceManager.GetSequenceGharana(cycle));
    assertEquals("Ustad ज़ाकिर", PerformanceManager.GetSequenceComposer(cycle));
    assertEquals("Teentaal", PerformanceManager.GetSequenceCycle(cycle));
    assertEquals("", PerformanceManager.GetSequenceReporter(cycle));
    assertEquals("", PerformanceManager.GetSequenceStyle(cycle));
    assertTrue(PerformanceManager.GetAllGharanas(tabla).contains("Farukhabad" + SEP));
    assertTrue(PerformanceManager.GetAllComposers(tabla).contains("Ustad ज़ाकिर" + SEP));
  }

  @Test
  void handlesThatNameNoSequenceOrInstrumentGiveTheNeutralResult() {
    String[] forged = {null, "", "zz", "0", cycle + "0"};
    for (String handle : forged) {
      PerformanceManager.SetStyle(handle, "Delhi");
      assertEquals("", PerformanceManager.GetSequenceStyle(handle));
      assertEquals("", PerformanceManager.GetAllStyles(handle));
    }
    // An instrument handle is no sequence, and a sequence handle no instrument.
    PerformanceManager.SetStyle(tabla, "Delhi");
    assertEquals("", PerformanceManager.GetSequenceStyle(tabla));
    assertEquals("", PerformanceManager.GetAllStyles(cycle));
    assertEquals("", PerformanceManager.GetAllStyles(tabla).replace(SEP, ""));
  }
}

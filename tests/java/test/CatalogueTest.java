import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.lang.reflect.Method;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;
import org.junit.jupiter.api.Test;

/**
 * The host classes and the catalogue agree both ways: every native the host
 * declares is listed under the name the JVM links it by, with its
 * descriptor, and every listed operation is declared. (The export check of
 * the library closes the circle: it exports exactly the catalogue.)
 */
class CatalogueTest {
  private final Catalogue catalogue = Catalogue.load();

  @Test
  void everyDeclaredNativeIsListedUnderItsJniNameWithItsDescriptor() {
    List<String> faults = new ArrayList<>();
    Map<String, Integer> overloads = new HashMap<>();
    for (Method method : Catalogue.natives()) overloads.merge(Catalogue.shortName(method), 1, Integer::sum);
    for (Method method : Catalogue.natives()) {
      String shown = method.getDeclaringClass().getName() + "." + method.getName() + Catalogue.descriptor(method);
      Catalogue.Entry entry = catalogue.entryOf(method);
      if (entry == null) {
        faults.add(shown + " is not in the catalogue");
      } else if (!entry.descriptor().equals(Catalogue.descriptor(method))) {
        faults.add(shown + " is listed as " + entry.descriptor());
      } else if (overloads.get(Catalogue.shortName(method)) > 1 && !entry.symbol().equals(Catalogue.longName(method))) {
        // One short name would link every overload to the same function.
        faults.add(shown + " is overloaded but listed under its short name");
      }
    }
    assertEquals(List.of(), faults);
  }

  @Test
  void everyListedOperationIsDeclaredByTheHost() {
    Set<String> declared = new HashSet<>();
    for (Method method : Catalogue.natives()) {
      Catalogue.Entry entry = catalogue.entryOf(method);
      if (entry != null) declared.add(entry.symbol());
    }
    List<String> undeclared = new ArrayList<>();
    for (Catalogue.Entry entry : catalogue.entries.values()) {
      if (!entry.pending() && !declared.contains(entry.symbol())) undeclared.add(entry.symbol());
    }
    assertEquals(List.of(), undeclared);
    assertTrue(catalogue.entries.containsKey("Java_PerformanceManager_InitNudra"), "the catalogue is read");
  }
}

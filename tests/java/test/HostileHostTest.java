import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import java.util.Set;
import org.junit.jupiter.api.Test;

/**
 * A host that hands every export forged handles, nulls and numbers at the
 * edges, mixed with real handles, while a base is loaded and a cycle is
 * current. Every call must come back (no crash, no Java exception, no JNI
 * misuse); the results are whatever neutral value each export gives.
 * Runs in a JVM and working directory of its own, since it changes state.
 */
class HostileHostTest {
  /** Exports left out: ending the session, and writing files to paths. */
  private static final Set<String> SKIPPED = Set.of("Exit");

  private static final int[] INTS = {0, -1, 4, 3, Integer.MAX_VALUE, Integer.MIN_VALUE, 65536};
  private static final int[][] ARRAYS = {null, {}, {-1, 3, 3}, {0, 1}, {2, 0}};

  private static boolean skipped(Method method) {
    String name = method.getName();
    return SKIPPED.contains(name) || name.startsWith("Save") || name.startsWith("Export");
  }

  private static String teentaalOrNull() {
    try {
      return BasesTest.teentaalHandle();
    } catch (AssertionError gone) {
      return null;  // an earlier call deleted or renamed it
    }
  }

  private static Object[] arguments(Class<?>[] types, int round, List<String> texts) {
    Object[] args = new Object[types.length];
    for (int i = 0; i < types.length; ++i) {
      int pick = round + 3 * i;
      if (types[i] == int.class) args[i] = INTS[pick % INTS.length];
      else if (types[i] == boolean.class) args[i] = pick % 2 == 1;
      else if (types[i] == String.class) args[i] = texts.get(pick % texts.size());
      else if (types[i] == int[].class) args[i] = ARRAYS[pick % ARRAYS.length];
      else throw new AssertionError("no values for " + types[i]);
    }
    return args;
  }

  @Test
  void everyExportComesBackFromForgedHandlesAndEdgeNumbers() throws IllegalAccessException {
    assertEquals(0, Nudra.RegisterSelf());
    PerformanceManager.SetAutoLoadBases("Tabla.vnb;Tanpura.vnb;Harmonium-All.vnb");
    assertEquals(0, PerformanceManager.InitNudra(1));
    Method[] exports = PerformanceManager.class.getDeclaredMethods();
    Arrays.sort(exports, Comparator.comparing(Method::getName).thenComparing(m -> m.getParameterCount()));
    int calls = 0;
    int withCycle = 0;
    for (Method export : exports) {
      if (!Modifier.isNative(export.getModifiers()) || skipped(export)) continue;
      for (int round = 0; round < 7; ++round) {
        String cycle = teentaalOrNull();
        if (cycle == null) {
          // An earlier call deleted or renamed it: start again from the files.
          PerformanceManager.Exit(0);
          assertEquals(0, PerformanceManager.InitNudra(1));
          cycle = teentaalOrNull();
        }
        PerformanceManager.SetCurrentBase("Tabla");
        if (cycle != null) {
          PerformanceManager.SetCurrentItem(null, cycle);
          ++withCycle;
        }
        List<String> texts = Arrays.asList(null, "", "zz", "ffffffffffff", "Tabla", cycle, "0", "All:");
        Object[] args = arguments(export.getParameterTypes(), round, texts);
        try {
          export.invoke(null, args);
          ++calls;
        } catch (InvocationTargetException thrown) {
          fail(export.getName() + Arrays.toString(args) + " threw " + thrown.getCause());
        }
      }
    }
    System.out.println("hostile host: " + calls + " calls came back, " + withCycle + " with a current cycle");
    assertTrue(withCycle > calls / 2, "the sweep must mostly run with a real current cycle");
    PerformanceManager.Exit(0);
  }
}

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import java.io.IOException;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.stream.Stream;
import org.junit.jupiter.api.MethodOrderer;
import org.junit.jupiter.api.Order;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestMethodOrder;

/**
 * A host that hands every export forged and stale handles, nulls, empty and
 * huge texts and arrays, and numbers at the edges: first the whole catalogue
 * before InitNudra, with plain values after it, with hostile values after it
 * and after Exit; then a mix of real and forged handles while a cycle is
 * current. Every call must come back (no crash, no Java exception, no JNI
 * misuse), hostile calls must leave the saved files alone, and results must
 * be the ones the catalogue fixes. Runs in a JVM and working directory of
 * its own, since it changes state.
 */
@TestMethodOrder(MethodOrderer.OrderAnnotation.class)
class HostileHostTest {
  private static final String AUTO_LOAD = "Tabla.vnb;Tanpura.vnb;Harmonium-All.vnb";
  private static final Path HERE = Path.of("").toAbsolutePath();
  private static final Path SCRATCH = HERE.resolve("scratch");
  private static final Path PRISTINE = HERE.resolve("pristine-bases");
  // The performance the playback renders for itself is no saved file.
  private static final Set<String> NOT_SAVED = Set.of("scratch", "pristine-bases", "Default.mid");
  // Exports run apart: the start and the end of a session, and the writers
  // of the bases' own files, which have no argument a hostile host could spoil.
  private static final Set<String> LIFECYCLE = Set.of("InitNudra", "Exit", "RegisterSelf");
  private static final Set<String> OWN_FILE_WRITERS = Set.of("SaveCurrentBase", "SaveAllBases", "SaveAllComponents");

  private static final int[] HOSTILE_INTS = {-1, Integer.MIN_VALUE, Integer.MAX_VALUE, 65536, -65536, 1 << 30};
  private static final int[][] HOSTILE_ARRAYS = {null, {}, {Integer.MIN_VALUE, -1, Integer.MAX_VALUE}, huge()};
  private static final fraction[] HOSTILE_FRACTIONS = {null, new fraction(1, 0), new fraction(Integer.MIN_VALUE, -1)};

  private static int[] huge() {
    int[] values = new int[1 << 20];
    Arrays.fill(values, Integer.MAX_VALUE);
    return values;
  }

  private static String[] hostileTexts(String staleItem, String staleFolder) {
    return new String[] {null, "", "ffffffffffff", "deadbeef", "1", "-1", staleItem, staleFolder,
        "x".repeat(1 << 16), "\u0000\u00e9\ud834\udd1e", ":", "All:..\\..\\", "%s%n%p", "."};
  }

  private static ExportSweep.Pools hostilePools(String staleItem, String staleFolder) {
    return new ExportSweep.Pools(HOSTILE_INTS, hostileTexts(staleItem, staleFolder), HOSTILE_ARRAYS, HOSTILE_FRACTIONS);
  }

  private static void start() {
    PerformanceManager.SetAutoLoadBases(AUTO_LOAD);
    assertEquals(0, PerformanceManager.InitNudra(1));
  }

  // The folder as it came: the bundled bases (the plain phase may save
  // edits) and no preferences (which would name other bases to load).
  private static void restoreBases() throws IOException {
    Files.deleteIfExists(HERE.resolve("Preferences.dat"));
    try (Stream<Path> files = Files.list(PRISTINE)) {
      for (Path file : files.toList()) {
        Files.copy(file, HERE.resolve("Bases").resolve(file.getFileName()), StandardCopyOption.REPLACE_EXISTING);
      }
    }
  }

  private static void restart() {
    PerformanceManager.Exit(0);
    try {
      restoreBases();
    } catch (IOException e) {
      throw new AssertionError(e);
    }
    start();
  }

  // Teentaal current, starting again from the bundled files when an earlier
  // call deleted or renamed it.
  private static String currentCycle() {
    String cycle = teentaalOrNull();
    if (cycle == null) {
      restart();
      cycle = teentaalOrNull();
    }
    PerformanceManager.SetCurrentBase("Tabla");
    PerformanceManager.SetCurrentItem(null, cycle);
    return cycle;
  }

  // What the call changed in the folder; each change is told once, by the
  // call that made it.
  private static String teentaalFolder() {
    BasesTest.Entry all = BasesTest.named(BasesTest.entries(PerformanceManager.GetRootFolders("Tabla")), "All");
    BasesTest.Entry thekas =
        BasesTest.named(BasesTest.entries(PerformanceManager.GetSubFolders("Tabla", all.handle())), "Thekas");
    return BasesTest.named(BasesTest.entries(PerformanceManager.GetSubFolders("Tabla", thekas.handle())), "Teentaal")
        .handle();
  }

  private static String hostileChanges(Map<String, String> before) {
    Map<String, String> now = ExportSweep.stamps(HERE, NOT_SAVED);
    String change = ExportSweep.difference(before, now);
    before.clear();
    before.putAll(now);
    return change;
  }

  private static void hostilePhase(ExportSweep sweep, String phase, ExportSweep.Pools pools, Runnable beforeEach) {
    Map<String, String> hashed = ExportSweep.hashes(HERE, NOT_SAVED);
    Map<String, String> stamped = ExportSweep.stamps(HERE, NOT_SAVED);
    sweep.run(phase, pools, union(LIFECYCLE, OWN_FILE_WRITERS), true, beforeEach,
        call -> hostileChanges(stamped), SCRATCH);
    String change = ExportSweep.difference(hashed, ExportSweep.hashes(HERE, NOT_SAVED));
    if (change != null) sweep.faults.add(phase + ": the phase " + change);
  }

  private static Set<String> union(Set<String> a, Set<String> b) {
    return Stream.concat(a.stream(), b.stream()).collect(java.util.stream.Collectors.toSet());
  }

  @Test
  @Order(1)
  void theWholeCatalogueBeforeStartWithPlainAndHostileValuesAndAfterExit() throws IOException {
    Files.createDirectories(SCRATCH);
    Files.createDirectories(PRISTINE);
    try (Stream<Path> bases = Files.list(HERE.resolve("Bases"))) {
      for (Path file : bases.toList()) Files.copy(file, PRISTINE.resolve(file.getFileName()));
    }
    ExportSweep sweep = new ExportSweep();

    // Before InitNudra, and before the host has even registered itself.
    hostilePhase(sweep, "before start", hostilePools("ffff0000", "ffff0001"), () -> {});
    assertEquals(0, Nudra.RegisterSelf());

    // After it, with values a host means: real handles, small numbers.
    start();
    String cycle = currentCycle();
    String instrument = PerformanceManager.GetInstrument("Tabla");
    // Handles of every kind reach every text argument, so each export also
    // meets live objects of the wrong kind.
    String[] plainTexts = {cycle, "Tabla", instrument, "Teentaal", teentaalFolder(),
        PerformanceManager.GetMultiStroke(0)};
    ExportSweep.Pools plain = new ExportSweep.Pools(new int[] {0, 1, 2}, plainTexts,
        new int[][] {{0}, {0, 1}, {1, 2, 3}}, new fraction[] {new fraction(1, 2)});
    sweep.run("plain", plain, LIFECYCLE, false, () -> {
      String current = currentCycle();
      plainTexts[0] = current;
      plainTexts[2] = PerformanceManager.GetInstrument("Tabla");
      plainTexts[4] = teentaalFolder();
      plainTexts[5] = PerformanceManager.GetMultiStroke(0);
    }, null, SCRATCH);

    // Hostile values on a fresh start with a cycle current. The stale
    // handles name an item and a folder that were deleted.
    restart();
    String roots = PerformanceManager.GetRootFolders("Tabla");
    assertTrue(roots.contains("["), "the bases are back after a restart: " + roots);
    String folder = roots.split("\\[\\d:")[1].split("]")[0];
    String staleItem = PerformanceManager.AddSequence(instrument = PerformanceManager.GetInstrument("Tabla"), folder,
        "Doomed", "", 4, 4, 1, 1);
    assertEquals("", PerformanceManager.DeleteItem(staleItem));
    String staleFolderEntry = PerformanceManager.AddSubFolder(folder);
    String staleFolder = staleFolderEntry.split("\\[\\d:")[1].split("]")[0];
    assertTrue(PerformanceManager.DeleteFolder(staleFolder));
    hostilePhase(sweep, "hostile", hostilePools(staleItem, staleFolder), HostileHostTest::currentCycle);

    // After Exit: nothing is loaded, every handle is stale, nothing is current.
    PerformanceManager.Exit(Integer.MIN_VALUE);
    hostilePhase(sweep, "after exit", hostilePools(staleItem, cycle), () -> {});
    PerformanceManager.SetCurrentItem(null, null);
    assertEquals(null, PerformanceManager.GetCurrentItem());
    assertEquals(null, PerformanceManager.GetCurrentFolder());
    assertEquals(-1, PerformanceManager.GetCurrentInstrumentIndex());
    assertEquals(0, PerformanceManager.GetInstrumentsCount());
    // A start in a mode of no meaning, a second registration, an exit.
    assertEquals(0, PerformanceManager.InitNudra(Integer.MIN_VALUE));
    assertEquals(0, Nudra.RegisterSelf());
    PerformanceManager.Exit(Integer.MAX_VALUE);

    System.out.println("export sweep: " + sweep.calls + " calls came back");
    assertEquals(List.of(), sweep.faults);
    restart();
    PerformanceManager.Exit(0);
    restoreBases();
  }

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
      else if (types[i] == fraction.class) args[i] = pick % 2 == 1 ? null : new fraction(pick, 0);
      else throw new AssertionError("no values for " + types[i]);
    }
    return args;
  }

  @Test
  @Order(2)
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

import java.io.IOException;
import java.io.UncheckedIOException;
import java.lang.reflect.Array;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.nio.file.Files;
import java.nio.file.Path;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.HexFormat;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.TreeMap;
import java.util.function.Function;
import java.util.stream.Stream;

/**
 * Calls every operation of the catalogue with values drawn from pools, one
 * pool per host type, so that each value reaches each argument position.
 * Checks what the catalogue fixes about each result; collects faults rather
 * than stopping at the first.
 */
final class ExportSweep {
  /** The values handed to the operations of one phase. */
  record Pools(int[] ints, String[] texts, int[][] arrays, fraction[] fractions) {
    int rounds() {
      return Math.max(Math.max(ints.length, texts.length), Math.max(arrays.length, fractions.length));
    }
  }

  /** The files an operation writes to its path argument: they are pointed into the scratch folder. */
  static final Set<String> PATH_WRITERS =
      Set.of("SaveCompositionAs", "SaveAsMidi", "SaveAsWave", "SaveItemAsMidi", "SaveItemAsWave");

  final Catalogue catalogue = Catalogue.load();
  final List<String> faults = new ArrayList<>();
  int calls;
  // The first result of each placeholder, which every later call must repeat.
  private final Map<Method, Object> placeholders = new HashMap<>();

  /**
   * Runs every catalogued native except `skipped` with the pools;
   * `beforeEach` restores the state each call is meant to meet, `afterEach`
   * checks what a call must not have done (null for nothing). With
   * `expectNeutral`, the operations marked ~neutral must give the neutral
   * value, since no text of the pools names anything.
   */
  void run(String phase, Pools pools, Set<String> skipped, boolean expectNeutral, Runnable beforeEach,
      Function<String, String> afterEach, Path scratch) {
    for (Method method : Catalogue.natives()) {
      Catalogue.Entry entry = catalogue.entryOf(method);
      if (entry == null || skipped.contains(method.getName())) continue;
      for (int round = 0; round < pools.rounds(); ++round) {
        beforeEach.run();
        Object[] args = arguments(method, round, pools, scratch);
        String call = phase + ": " + method.getName() + shown(args);
        Object result;
        try {
          result = method.invoke(null, args);
          ++calls;
        } catch (InvocationTargetException thrown) {
          if (!(entry.pending() && thrown.getCause() instanceof UnsatisfiedLinkError)) {
            faults.add(call + " threw " + thrown.getCause());
          }
          break;
        } catch (IllegalAccessException e) {
          throw new AssertionError(e);
        }
        if (entry.fixed() != null && !matchesFixed(entry.fixed(), result, method)) {
          faults.add(call + " gave " + shownValue(result) + ", not " + entry.fixed());
        }
        if (expectNeutral && entry.neutral() && !isNeutral(result)) {
          faults.add(call + " gave " + shownValue(result) + ", not a neutral value");
        }
        if (afterEach != null) {
          String change = afterEach.apply(call);
          if (change != null) faults.add(call + " " + change);
        }
      }
    }
  }

  // "=fixed": the same result every time, whatever the arguments.
  private boolean matchesFixed(String fixed, Object result, Method method) {
    if (fixed.equals("fixed")) {
      if (result == null) return false;
      Object first = placeholders.putIfAbsent(method, result);
      return first == null || first.equals(result) || !(result instanceof String);
    }
    if (result instanceof Boolean on) return fixed.equals(on.toString());
    return String.valueOf(result).equals(fixed);
  }

  static boolean isNeutral(Object result) {
    if (result == null) return true;
    if (result instanceof Boolean on) return !on;
    if (result instanceof Integer n) return n == 0 || n == -1;
    // "0" is the handle of nothing.
    if (result instanceof String text) return text.isEmpty() || text.equals("0");
    if (result instanceof int[] values) return values.length == 0 || Arrays.equals(values, new int[] {0, 0});
    return false;
  }

  private static Object[] arguments(Method method, int round, Pools pools, Path scratch) {
    Class<?>[] types = method.getParameterTypes();
    Object[] args = new Object[types.length];
    for (int i = 0; i < types.length; ++i) {
      int pick = round + 3 * i;
      Class<?> type = types[i];
      if (type == int.class) args[i] = pools.ints()[pick % pools.ints().length];
      else if (type == boolean.class) args[i] = pick % 2 == 1;
      else if (type == int[].class) args[i] = pools.arrays()[pick % pools.arrays().length];
      else if (type == fraction.class) args[i] = pools.fractions()[pick % pools.fractions().length];
      else if (type == String.class) {
        String text = pools.texts()[pick % pools.texts().length];
        args[i] = PATH_WRITERS.contains(method.getName()) ? intoScratch(text, scratch) : text;
      } else {
        throw new AssertionError("no values for " + type);
      }
    }
    return args;
  }

  // A writer's path: what stays a path of no file (null, "", a folder) is
  // kept; any other text becomes a file name inside the scratch folder.
  private static String intoScratch(String text, Path scratch) {
    if (text == null || text.isEmpty() || text.equals(".")) return text;
    String name = text.length() > 64 ? text.substring(0, 64) : text;
    return scratch.resolve("p" + Integer.toHexString(name.hashCode()) + ".out").toString();
  }

  private static String shown(Object[] args) {
    StringBuilder text = new StringBuilder("(");
    for (int i = 0; i < args.length; ++i) text.append(i > 0 ? ", " : "").append(shownValue(args[i]));
    return text.append(')').toString();
  }

  static String shownValue(Object value) {
    if (value == null) return "null";
    if (value instanceof String text) {
      return text.length() > 40 ? "\"" + text.substring(0, 20) + "...\" (" + text.length() + " chars)" : "\"" + text + "\"";
    }
    if (value.getClass().isArray()) {
      int length = Array.getLength(value);
      return length > 8 ? "int[" + length + "]" : Arrays.toString((int[]) value);
    }
    if (value instanceof fraction f) return "fraction(" + f.numerator + "/" + f.denominator + ")";
    return String.valueOf(value);
  }

  // ------------------------------------------------------------ the working folder

  /** Every file below `folder` but the ones `ignored` names, by relative path, with the SHA-256 of its bytes. */
  static Map<String, String> hashes(Path folder, Set<String> ignored) {
    return listing(folder, ignored, file -> {
      try {
        return HexFormat.of().formatHex(MessageDigest.getInstance("SHA-256").digest(Files.readAllBytes(file)));
      } catch (IOException e) {
        throw new UncheckedIOException(e);
      } catch (NoSuchAlgorithmException e) {
        throw new AssertionError(e);
      }
    });
  }

  /** The same with each file's size and time of change: cheap enough to take after every call. */
  static Map<String, String> stamps(Path folder, Set<String> ignored) {
    return listing(folder, ignored, file -> {
      try {
        return Files.size(file) + "@" + Files.getLastModifiedTime(file).toMillis();
      } catch (IOException e) {
        throw new UncheckedIOException(e);
      }
    });
  }

  private static Map<String, String> listing(Path folder, Set<String> ignored, Function<Path, String> value) {
    Map<String, String> files = new TreeMap<>();
    try (Stream<Path> walk = Files.walk(folder)) {
      walk.filter(Files::isRegularFile).forEach(file -> {
        String name = folder.relativize(file).toString();
        if (ignored.stream().noneMatch(name::startsWith)) files.put(name, value.apply(file));
      });
    } catch (IOException e) {
      throw new UncheckedIOException(e);
    }
    return files;
  }

  /** What differs between two listings, or null. */
  static String difference(Map<String, String> before, Map<String, String> after) {
    if (before.equals(after)) return null;
    List<String> changed = new ArrayList<>();
    for (String name : before.keySet()) {
      if (!after.containsKey(name)) changed.add("removed " + name);
      else if (!before.get(name).equals(after.get(name))) changed.add("changed " + name);
    }
    for (String name : after.keySet()) {
      if (!before.containsKey(name)) changed.add("made " + name);
    }
    return "changed the working folder: " + changed;
  }
}

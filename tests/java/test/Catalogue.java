import java.io.IOException;
import java.io.UncheckedIOException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.HashSet;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Set;

/**
 * The catalogue of the core's operations (tests/host/catalogue.txt, named by
 * the system property vela.catalogue): each exported symbol with the JNI
 * descriptor of its host method and what the catalogue fixes about its
 * result. The symbols of vela.catalogue.pending may still be missing.
 */
final class Catalogue {
  /** One operation; fixed is the text after "=", or null. */
  record Entry(String symbol, String descriptor, String fixed, boolean neutral, boolean pending) {}

  final Map<String, Entry> entries = new LinkedHashMap<>();

  private Catalogue() {}

  static Catalogue load() {
    Catalogue catalogue = new Catalogue();
    Set<String> pending = new HashSet<>();
    String pendingFile = System.getProperty("vela.catalogue.pending");
    if (pendingFile != null) {
      for (String line : lines(pendingFile)) {
        if (line.startsWith("Java_")) pending.add(line.split(" ")[0]);
      }
    }
    String file = System.getProperty("vela.catalogue");
    if (file == null) throw new AssertionError("the catalogue's path (vela.catalogue) is not set");
    for (String line : lines(file)) {
      if (!line.startsWith("Java_")) continue;
      String[] fields = line.trim().split(" +");
      String fixed = null;
      boolean neutral = false;
      for (int i = 2; i < fields.length; ++i) {
        if (fields[i].startsWith("=")) fixed = fields[i].substring(1);
        else if (fields[i].equals("~neutral")) neutral = true;
        else throw new AssertionError("unknown mark in the catalogue: " + line);
      }
      Entry entry = new Entry(fields[0], fields[1], fixed, neutral, pending.contains(fields[0]));
      if (catalogue.entries.put(entry.symbol(), entry) != null) {
        throw new AssertionError("listed twice in the catalogue: " + entry.symbol());
      }
    }
    return catalogue;
  }

  private static List<String> lines(String file) {
    try {
      return Files.readAllLines(Path.of(file), StandardCharsets.UTF_8);
    } catch (IOException e) {
      throw new UncheckedIOException(e);
    }
  }

  /** The entry a host method links to: its short JNI name, else its long one; null when neither is listed. */
  Entry entryOf(Method method) {
    Entry entry = entries.get(shortName(method));
    return entry != null ? entry : entries.get(longName(method));
  }

  /** The native methods of the host classes, in a fixed order. */
  static List<Method> natives() {
    List<Method> natives = new ArrayList<>();
    for (Class<?> host : List.of(Nudra.class, PerformanceManager.class)) {
      for (Method method : host.getDeclaredMethods()) {
        if (Modifier.isNative(method.getModifiers())) natives.add(method);
      }
    }
    natives.sort(Comparator.comparing((Method m) -> m.getDeclaringClass().getName())
        .thenComparing(Method::getName)
        .thenComparing(Catalogue::descriptor));
    return natives;
  }

  static String descriptor(Method method) {
    StringBuilder text = new StringBuilder("(");
    Arrays.stream(method.getParameterTypes()).forEach(type -> text.append(typeCode(type)));
    return text.append(')').append(typeCode(method.getReturnType())).toString();
  }

  static String shortName(Method method) {
    return "Java_" + mangle(method.getDeclaringClass().getName()) + "_" + mangle(method.getName());
  }

  static String longName(Method method) {
    String descriptor = descriptor(method);
    return shortName(method) + "__" + mangle(descriptor.substring(1, descriptor.indexOf(')')));
  }

  private static String typeCode(Class<?> type) {
    if (type == int.class) return "I";
    if (type == boolean.class) return "Z";
    if (type == void.class) return "V";
    if (type.isArray()) return "[" + typeCode(type.getComponentType());
    return "L" + type.getName().replace('.', '/') + ";";
  }

  // The JNI name escapes: "_" is "_1", ";" is "_2", "[" is "_3", "/" is "_",
  // anything outside ASCII letters and digits "_0" and four hex digits.
  private static String mangle(String name) {
    StringBuilder text = new StringBuilder();
    for (char c : name.toCharArray()) {
      if (c == '_') text.append("_1");
      else if (c == ';') text.append("_2");
      else if (c == '[') text.append("_3");
      else if (c == '/' || c == '.') text.append('_');
      else if (c < 128 && Character.isLetterOrDigit(c)) text.append(c);
      else text.append(String.format("_0%04x", (int) c));
    }
    return text.toString();
  }
}

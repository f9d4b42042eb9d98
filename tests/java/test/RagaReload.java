import java.util.ArrayList;
import java.util.List;

/**
 * Started by RagasTest in a JVM of its own: loads a raga's component file
 * into a core that never saw the raga and prints what the host reads of it,
 * one fact a line.
 */
public final class RagaReload {
  private static final String SEP = PerformanceManager.GetNamesSeparator();

  private RagaReload() {}

  /** The handle of the entry named `name` in a folder or item list, or null. */
  static String handle(String list, String name) {
    for (String entry : list.split(SEP)) {
      int open = entry.lastIndexOf('[');
      if (open > 0 && entry.substring(0, open).equals(name)) return entry.substring(open + 3, entry.length() - 1);
    }
    return null;
  }

  static String join(int[] values) {
    List<String> texts = new ArrayList<>();
    for (int v : values) texts.add(Integer.toString(v));
    return String.join(" ", texts);
  }

  public static void main(String[] args) {
    String file = args[0];
    String raga = args[1];
    Nudra.RegisterSelf();
    PerformanceManager.InitNudra(1);
    System.out.println("loaded " + PerformanceManager.LoadBase(file));
    String root = handle(PerformanceManager.GetRootFolders("Harmonium"), raga);
    System.out.println("name " + PerformanceManager.GetRagaName(root));
    System.out.println("aroha " + join(PerformanceManager.GetRagaAroha(root)));
    System.out.println("avaroha " + join(PerformanceManager.GetRagaAvaroha(root)));
    System.out.println("vadi " + PerformanceManager.GetRagaVadi(root) + " samvadi " + PerformanceManager.GetRagaSamvadi(root));
    String alankars = handle(PerformanceManager.GetSubFolders("Harmonium", root), "Alankars");
    String items = PerformanceManager.GetItems("Harmonium", alankars);
    for (String name : new String[] {"First alankar", "Second Alankar", "Fifth Alankar"}) {
      String item = handle(items, name);
      System.out.println(name + " " + PerformanceManager.GetNrOfBeats(item) + " " + PerformanceManager.GetWrapAt(item));
    }
  }
}

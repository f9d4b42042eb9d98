import java.util.ArrayList;
import java.util.List;

/**
 * The main job: loads the core the way the application does, starts it, and
 * shows what a learner would see of the bases it loaded from its bases
 * directory (the folder "Bases" of the working directory): the bases, their
 * folders with the talas in them, and the cells of Teentaal's theka. Exits
 * non-zero when the core cannot be registered or the Tabla base is missing.
 */
public final class RunDemo {
  private RunDemo() {}

  /** One entry of a folder or item list: name[kind:handle]. */
  record Entry(String name, char kind, String handle) {}

  static List<Entry> entries(String list) {
    List<Entry> result = new ArrayList<>();
    String separator = PerformanceManager.GetNamesSeparator();
    for (String entry : list.split(separator)) {
      int open = entry.lastIndexOf('[');
      if (entry.isEmpty() || open < 0 || !entry.endsWith("]")) continue;
      String inside = entry.substring(open + 1, entry.length() - 1);
      int colon = inside.indexOf(':');
      if (colon != 1) continue;
      result.add(new Entry(entry.substring(0, open), inside.charAt(0), inside.substring(colon + 1)));
    }
    return result;
  }

  static List<String> names(String list) {
    List<String> result = new ArrayList<>();
    for (String name : list.split(PerformanceManager.GetNamesSeparator())) {
      if (!name.isEmpty()) result.add(name);
    }
    return result;
  }

  /** The folder, its sequences, and the folders below it, indented by depth. */
  static void showFolder(String base, Entry folder, int depth, List<Entry> found) {
    String indent = "  ".repeat(depth);
    List<String> strokes = new ArrayList<>();
    StringBuilder sequences = new StringBuilder();
    for (Entry item : entries(PerformanceManager.GetItems(base, folder.handle()))) {
      found.add(item);
      if (item.kind() == '3') {
        sequences.append(indent).append("  ").append(item.name()).append(" (")
            .append(PerformanceManager.GetNrOfBeats(item.handle())).append(" beats, sam ")
            .append(PerformanceManager.GetSam(item.handle())).append(")\n");
      } else {
        strokes.add(item.name());
      }
    }
    System.out.println(indent + folder.name() + "\\");
    if (!strokes.isEmpty()) System.out.println(indent + "  strokes: " + String.join(" ", strokes));
    System.out.print(sequences);
    for (Entry sub : entries(PerformanceManager.GetSubFolders(base, folder.handle()))) {
      showFolder(base, sub, depth + 1, found);
    }
  }

  /** The item each cell of the current item plays, in order. */
  static List<String> currentCells() {
    List<String> cells = new ArrayList<>();
    for (int cell = 0; cell < 4096; ++cell) {
      String played = PerformanceManager.GetAncestorPath(cell);
      if (played.isEmpty()) break;
      cells.add(played);
    }
    return cells;
  }

  static Entry find(List<Entry> items, String name) {
    for (Entry item : items) {
      if (item.name().equals(name) && item.kind() == '3') return item;
    }
    return null;
  }

  public static void main(String[] args) {
    System.out.println("Loading " + System.mapLibraryName(NativeLibrary.NAME)
        + " from " + System.getProperty("java.library.path"));
    int registered = Nudra.RegisterSelf();
    System.out.println("RegisterSelf returned " + registered);
    if (registered != 0) System.exit(1);
    PerformanceManager.InstrumentPlaybackOver();
    PerformanceManager.InitNudra(0);
    System.out.println("Bases directory: " + PerformanceManager.GetDefaultBasesPath());
    System.out.println("Rhythmic instruments: " + names(PerformanceManager.GetRhythmicInstruments(0)));
    System.out.println("Melodic instruments: " + names(PerformanceManager.GetMelodicInstruments(0)));
    System.out.println("All instruments: " + names(PerformanceManager.GetAllInstruments()));

    List<Entry> tablaItems = new ArrayList<>();
    for (String base : names(PerformanceManager.GetAllInstruments())) {
      System.out.println();
      System.out.println("Base " + base + ":");
      List<Entry> found = base.equals("Tabla") ? tablaItems : new ArrayList<>();
      for (Entry root : entries(PerformanceManager.GetRootFolders(base))) {
        showFolder(base, root, 1, found);
      }
    }

    Entry teentaal = find(tablaItems, "Teentaal");
    if (teentaal == null) {
      System.out.println("No Tabla base with Teentaal was loaded.");
      PerformanceManager.Exit(0);
      System.exit(1);
    }
    PerformanceManager.SetCurrentBase("Tabla");
    for (String tala : List.of("Teentaal", "Ektaal")) {
      Entry cycle = find(tablaItems, tala);
      if (cycle == null) continue;
      PerformanceManager.SetCurrentItem(null, cycle.handle());
      List<String> cells = currentCells();
      System.out.println();
      System.out.println(PerformanceManager.GetSelectedItemPath() + ": " + cells.size() + " cells");
      System.out.println("  " + String.join(" ", cells));
    }
    PerformanceManager.Exit(0);
  }
}

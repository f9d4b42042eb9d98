import java.util.ArrayList;
import java.util.HashSet;
import java.util.List;
import java.util.Set;

/**
 * Checks typed words before they reach the core. The core makes a word that
 * names no item a silence, so a typo would quietly wipe a cell; the host
 * refuses such an entry and names the words instead. A word is known when an
 * item of that name lies directly in the current item's root folder (where
 * the core looks a bare name up); words that are paths ("Thekas\...") or
 * ranges ("[5:4]") are left to the core.
 */
final class BolNames {
  private BolNames() {}

  /** The words of `text` that are no item of the current item's root folder. */
  static List<String> unknown(String text) {
    List<String> unknown = new ArrayList<>();
    if (text.contains("[")) return unknown;
    Set<String> known = rootItems();
    if (known == null) return unknown;
    for (String word : text.trim().split("\\s+")) {
      if (word.isEmpty() || word.contains("\\") || word.contains(":")) continue;
      if (!known.contains(word)) unknown.add(word);
    }
    return unknown;
  }

  // The item names of the root folder of the current item; null when unknown.
  private static Set<String> rootItems() {
    String path = PerformanceManager.GetSelectedItemPath();
    String base = PerformanceManager.GetCurrentBase();
    if (path == null || base == null || path.indexOf(':') < 0) return null;
    String root = path.substring(0, path.indexOf(':'));
    for (RunDemo.Entry folder : RunDemo.entries(PerformanceManager.GetRootFolders(base))) {
      if (!folder.name().equals(root)) continue;
      Set<String> names = new HashSet<>();
      for (RunDemo.Entry item : RunDemo.entries(PerformanceManager.GetItems(base, folder.handle()))) {
        names.add(item.name());
      }
      return names;
    }
    return null;
  }
}

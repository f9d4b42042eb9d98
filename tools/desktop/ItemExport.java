import java.awt.Component;
import java.io.File;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.function.Consumer;
import java.util.function.Predicate;
import javax.swing.JFileChooser;
import javax.swing.filechooser.FileNameExtensionFilter;

/**
 * Saves the current item in one export format, to a file chosen with a file
 * chooser. The core's export calls take the path without its extension and
 * add it themselves.
 */
final class ItemExport {
  private final Consumer<String> status;
  private final String filterName;
  private final String extension;
  private final Predicate<String> save;

  private ItemExport(Consumer<String> status, String filterName, String extension, Predicate<String> save) {
    this.status = status;
    this.filterName = filterName;
    this.extension = extension;
    this.save = save;
  }

  /** The Standard MIDI File export. */
  static ItemExport midi(Consumer<String> status) {
    return new ItemExport(status, "MIDI files", "mid", PerformanceManager::SaveItemAsMidi);
  }

  /** The wave file export, through the core's converter. */
  static ItemExport wave(Consumer<String> status) {
    return new ItemExport(status, "Wave files", "wav", PerformanceManager::SaveItemAsWave);
  }

  void choose(Component parent) {
    if (PerformanceManager.GetCurrentItem() == null) {
      status.accept("Open an item to export it");
      return;
    }
    JFileChooser chooser = new JFileChooser(PerformanceManager.GetDefaultExportPath());
    chooser.setFileFilter(new FileNameExtensionFilter(filterName, extension));
    chooser.setSelectedFile(
        new File(PerformanceManager.GetItemName(PerformanceManager.GetCurrentItem()) + "." + extension));
    if (chooser.showSaveDialog(parent) == JFileChooser.APPROVE_OPTION) exportTo(chooser.getSelectedFile().toPath());
  }

  /** Writes the current item to `file` (the extension added when missing); answers the file written or null. */
  Path exportTo(Path file) {
    String name = file.getFileName().toString();
    String suffix = "." + extension;
    String stem = name.toLowerCase().endsWith(suffix) ? name.substring(0, name.length() - suffix.length()) : name;
    Path written = file.resolveSibling(stem + suffix);
    if (save.test(file.resolveSibling(stem).toString()) && Files.isRegularFile(written)) {
      status.accept("Saved " + written.getFileName());
      return written;
    }
    status.accept("Could not save " + written.getFileName());
    return null;
  }
}

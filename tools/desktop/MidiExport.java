import java.awt.Component;
import java.io.File;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.function.Consumer;
import javax.swing.JFileChooser;
import javax.swing.filechooser.FileNameExtensionFilter;

/** Saves the current item as a Standard MIDI File chosen with a file chooser. */
final class MidiExport {
  private final Consumer<String> status;

  MidiExport(Consumer<String> status) {
    this.status = status;
  }

  void choose(Component parent) {
    if (PerformanceManager.GetCurrentItem() == null) {
      status.accept("Open an item to export it");
      return;
    }
    JFileChooser chooser = new JFileChooser(PerformanceManager.GetDefaultExportPath());
    chooser.setFileFilter(new FileNameExtensionFilter("MIDI files", "mid"));
    chooser.setSelectedFile(new File(PerformanceManager.GetItemName(PerformanceManager.GetCurrentItem()) + ".mid"));
    if (chooser.showSaveDialog(parent) == JFileChooser.APPROVE_OPTION) exportTo(chooser.getSelectedFile().toPath());
  }

  /** Writes the current item to `file` (".mid" added when missing); answers the file written or null. */
  Path exportTo(Path file) {
    String name = file.getFileName().toString();
    // The core adds the extension itself.
    String stem = name.toLowerCase().endsWith(".mid") ? name.substring(0, name.length() - 4) : name;
    Path written = file.resolveSibling(stem + ".mid");
    if (PerformanceManager.SaveItemAsMidi(file.resolveSibling(stem).toString()) && Files.isRegularFile(written)) {
      status.accept("Saved " + written.getFileName());
      return written;
    }
    status.accept("Could not save " + written.getFileName());
    return null;
  }
}

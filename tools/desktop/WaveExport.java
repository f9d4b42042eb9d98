import java.awt.Component;
import java.io.File;
import java.nio.file.Path;
import java.util.function.Consumer;
import javax.swing.JFileChooser;
import javax.swing.filechooser.FileNameExtensionFilter;

/** Saves the current item as a wave file, once the core offers wave export. */
final class WaveExport {
  private final Consumer<String> status;

  WaveExport(Consumer<String> status) {
    this.status = status;
  }

  void choose(Component parent) {
    if (PerformanceManager.GetCurrentItem() == null) {
      status.accept("Open an item to export it");
      return;
    }
    JFileChooser chooser = new JFileChooser(PerformanceManager.GetDefaultExportPath());
    chooser.setFileFilter(new FileNameExtensionFilter("Wave files", "wav"));
    chooser.setSelectedFile(new File(PerformanceManager.GetItemName(PerformanceManager.GetCurrentItem()) + ".wav"));
    if (chooser.showSaveDialog(parent) == JFileChooser.APPROVE_OPTION) exportTo(chooser.getSelectedFile().toPath());
  }

  /** Answers whether the core wrote the file; false too when it has no wave export. */
  boolean exportTo(Path file) {
    Boolean saved = PendingExports.saveItemAsWave(file.toString());
    if (saved == null) status.accept("This core has no wave export yet");
    else status.accept(saved ? "Saved " + file.getFileName() : "Could not save " + file.getFileName());
    return Boolean.TRUE.equals(saved);
  }
}

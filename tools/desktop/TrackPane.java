import java.awt.BorderLayout;
import java.util.function.Consumer;
import javax.swing.JButton;
import javax.swing.JScrollPane;
import javax.swing.JTable;
import javax.swing.table.DefaultTableModel;

/**
 * The track view of the main composition: one row per track with its base,
 * channel, patch and volume. The track listing goes through PendingExports;
 * without it the view stays empty and says so.
 */
final class TrackPane extends javax.swing.JPanel {
  private static final long serialVersionUID = 1L;
  private static final int MAIN = 0;
  // A composition has at most one track per MIDI channel.
  private static final int MAX_TRACKS = 16;
  private final DefaultTableModel rows = new DefaultTableModel(new String[] {"Track", "Base", "Channel", "Patch",
      "Volume"}, 0) {
    @Override
    public boolean isCellEditable(int row, int column) {
      return false;
    }
  };
  private final Consumer<String> status;

  TrackPane(Consumer<String> status) {
    super(new BorderLayout());
    this.status = status;
    JButton reload = new JButton("Reload tracks");
    reload.addActionListener(event -> reload());
    add(new JScrollPane(new JTable(rows)), BorderLayout.CENTER);
    add(reload, BorderLayout.SOUTH);
  }

  void reload() {
    rows.setRowCount(0);
    for (int track = 0; track < MAX_TRACKS; ++track) {
      String base = PendingExports.trackInstrument(MAIN, track);
      if (base == null) {
        status.accept("This core does not list a composition's tracks yet");
        return;
      }
      if (base.isEmpty()) break;
      rows.addRow(new Object[] {track + 1, base, PendingExports.trackChannel(MAIN, track),
          PerformanceManager.GetTrackMIDIPatch(MAIN, track), PendingExports.trackVolume(MAIN, track)});
    }
  }

  int trackCount() {
    return rows.getRowCount();
  }
}

import java.awt.BorderLayout;
import java.util.ArrayList;
import java.util.List;
import java.util.function.Consumer;
import javax.swing.JButton;
import javax.swing.JScrollPane;
import javax.swing.JSplitPane;
import javax.swing.JTable;
import javax.swing.table.DefaultTableModel;

/**
 * The track view of the main composition: one row per track with its base,
 * channel, patch and volume, and below them the core's track view layout,
 * each track's items as boxes on its line.
 */
final class TrackPane extends javax.swing.JPanel {
  private static final long serialVersionUID = 1L;
  private static final int MAIN = 0;
  private static final int TRACK_VIEW = 0;
  private static final int WIDTH = 900;
  // A composition has at most one track per MIDI channel.
  private static final int MAX_TRACKS = 16;
  private final DefaultTableModel rows = new DefaultTableModel(new String[] {"Track", "Base", "Channel", "Patch",
      "Volume"}, 0) {
    @Override
    public boolean isCellEditable(int row, int column) {
      return false;
    }
  };
  private final LayoutPicture picture = new LayoutPicture("The main composition has no arranged tracks.", false);
  private final transient Consumer<String> status;

  TrackPane(Consumer<String> status) {
    super(new BorderLayout());
    this.status = status;
    JButton reload = new JButton("Reload tracks");
    reload.addActionListener(event -> reload());
    JSplitPane split = new JSplitPane(JSplitPane.VERTICAL_SPLIT, new JScrollPane(new JTable(rows)),
        new JScrollPane(picture));
    split.setDividerLocation(160);
    add(split, BorderLayout.CENTER);
    add(reload, BorderLayout.SOUTH);
  }

  void reload() {
    rows.setRowCount(0);
    for (int track = 0; track < MAX_TRACKS; ++track) {
      String base = PerformanceManager.GetTrackInstrument(MAIN, track);
      if (base == null || base.isEmpty()) break;
      rows.addRow(new Object[] {track + 1, base, PerformanceManager.GetTrackChannel(MAIN, track),
          PerformanceManager.GetTrackMIDIPatch(MAIN, track), PerformanceManager.GetTrackVolume(MAIN, track)});
    }
    List<BolLayout.Box> boxes = new ArrayList<>();
    for (ViewLayout layout : CoreLayouts.of(PerformanceManager.RefreshLayouts(TRACK_VIEW, 0, WIDTH))) {
      boxes.addAll(CoreLayouts.boxes(layout, CoreLayouts.BOXES));
    }
    picture.show(boxes);
    status.accept(rows.getRowCount() == 1 ? "1 track" : rows.getRowCount() + " tracks");
  }

  int trackCount() {
    return rows.getRowCount();
  }

  LayoutPicture picture() {
    return picture;
  }
}

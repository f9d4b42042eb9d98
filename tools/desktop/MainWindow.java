import java.awt.BorderLayout;
import java.awt.Dimension;
import java.awt.GridLayout;
import java.awt.event.ActionEvent;
import java.awt.event.WindowAdapter;
import java.awt.event.WindowEvent;
import java.util.ArrayList;
import java.util.List;
import javax.swing.AbstractAction;
import javax.swing.BorderFactory;
import javax.swing.JComboBox;
import javax.swing.JComponent;
import javax.swing.JFrame;
import javax.swing.JLabel;
import javax.swing.JMenu;
import javax.swing.JMenuBar;
import javax.swing.JMenuItem;
import javax.swing.JOptionPane;
import javax.swing.JPanel;
import javax.swing.JScrollPane;
import javax.swing.JSpinner;
import javax.swing.JSplitPane;
import javax.swing.JTabbedPane;
import javax.swing.JTextField;
import javax.swing.KeyStroke;
import javax.swing.SpinnerNumberModel;
import javax.swing.WindowConstants;

/**
 * The learner's window: the bases on the left; on the right the bol view of
 * the open item with its tempo, Sa and playback controls and the bol entry,
 * the practice view and the track view; the core's messages at the bottom.
 * The menus carry the keyboard shortcuts of the main actions.
 */
final class MainWindow extends JFrame {
  private static final long serialVersionUID = 1L;
  private final CoreMessages messages = new CoreMessages();
  private final StatusBar status = new StatusBar();
  private final BasesTree tree = new BasesTree();
  private final BolView bolView = new BolView(new CoreBolLayout());
  private final JLabel itemPath = new JLabel(" ");
  private final TempoSaBar tempoSa = new TempoSaBar();
  private final PlaybackPane playback = new PlaybackPane(bolView, status::show, messages::poll);
  private final BolEntryBar entry = new BolEntryBar(bolView, status::show, this::edited);
  private final PracticePane practice = new PracticePane(status::show);
  private final TrackPane tracks = new TrackPane(status::show);
  private final ItemExport midi = ItemExport.midi(status::show);
  private final ItemExport wave = ItemExport.wave(status::show);
  private final JTabbedPane tabs = new JTabbedPane();
  private String base;
  // Cells marked by Ctrl+X move where they are pasted; copied cells replace the selection.
  private boolean cutPending;

  MainWindow() {
    super("VelaCore");
    setDefaultCloseOperation(WindowConstants.DO_NOTHING_ON_CLOSE);
    addWindowListener(new WindowAdapter() {
      @Override
      public void windowClosing(WindowEvent e) {
        close(true);
      }
    });
    messages.add(status);
    messages.add(playback);
    messages.add(practice);

    itemPath.setBorder(BorderFactory.createEmptyBorder(4, 8, 0, 8));
    itemPath.setFont(itemPath.getFont().deriveFont(15f));
    JPanel controls = new JPanel(new GridLayout(0, 1));
    controls.add(itemPath);
    JPanel bars = new JPanel(new BorderLayout());
    bars.add(tempoSa, BorderLayout.WEST);
    bars.add(playback, BorderLayout.CENTER);
    controls.add(bars);
    JPanel bolPane = new JPanel(new BorderLayout());
    bolPane.add(controls, BorderLayout.NORTH);
    JScrollPane bolScroll = new JScrollPane(bolView);
    bolScroll.getViewport().setBackground(bolView.getBackground());
    bolPane.add(bolScroll, BorderLayout.CENTER);
    bolPane.add(entry, BorderLayout.SOUTH);

    tabs.addTab("Bol view", bolPane);
    tabs.addTab("Practice", practice);
    tabs.addTab("Tracks", tracks);
    tabs.addChangeListener(event -> {
      if (tabs.getSelectedComponent() == tracks) tracks.reload();
      if (tabs.getSelectedComponent() == practice) practice.reload();
    });

    JSplitPane split = new JSplitPane(JSplitPane.HORIZONTAL_SPLIT, new JScrollPane(tree), tabs);
    split.setDividerLocation(230);
    getContentPane().add(split, BorderLayout.CENTER);
    getContentPane().add(status, BorderLayout.SOUTH);
    setJMenuBar(menus());
    bindViewKeys();

    tree.onOpen(this::open);
    bolView.onSelectionChanged(this::showSelection);
    setPreferredSize(new Dimension(1200, 640));
    pack();
    status.show(PerformanceManager.GetInstrumentsCount() + " bases loaded. Select cells and type bols;"
        + " Space plays and stops, Ctrl+2 splits, Ctrl+M merges, Ctrl+E exports MIDI.");
    messages.start();
  }

  BasesTree tree() {
    return tree;
  }

  BolView bolView() {
    return bolView;
  }

  BolEntryBar entry() {
    return entry;
  }

  StatusBar status() {
    return status;
  }

  PlaybackPane playback() {
    return playback;
  }

  CoreMessages messages() {
    return messages;
  }

  ItemExport midi() {
    return midi;
  }

  ItemExport wave() {
    return wave;
  }

  TempoSaBar tempoSa() {
    return tempoSa;
  }

  PracticePane practice() {
    return practice;
  }

  TrackPane tracks() {
    return tracks;
  }

  /** Brings the pane to the front, as a click on its tab does. */
  void showPane(java.awt.Component pane) {
    tabs.setSelectedComponent(pane);
  }

  private void open(String baseName, String item) {
    base = baseName;
    PerformanceManager.SetCurrentBase(baseName);
    if (item == null) return;
    PerformanceManager.SetCurrentItem(null, item);
    bolView.open();
    tempoSa.reload();
    tabs.setSelectedIndex(0);
    bolView.requestFocusInWindow();
  }

  private void showSelection() {
    String path = PerformanceManager.GetSelectedItemPath();
    String text = path == null || path.isEmpty() ? " " : path;
    if (bolView.hasSelection()) {
      int[] w = PerformanceManager.GetCellWidth(bolView.first(), bolView.last());
      String cells = bolView.first() == bolView.last() ? "cell " + (bolView.first() + 1)
          : "cells " + (bolView.first() + 1) + " to " + (bolView.last() + 1);
      if (w.length == 2 && w[1] > 0) {
        boolean one = w[0] == 1 && w[1] == 1;
        text += "    " + cells + ": " + w[0] + (w[1] == 1 ? "" : "/" + w[1]) + (one ? " beat" : " beats");
      }
    }
    itemPath.setText(text);
  }

  // An edit changed the cells: the base now has unsaved changes.
  private void edited() {
    showSelection();
    if (PerformanceManager.GetCurrentBaseDirtyFlag()) setTitle("VelaCore *");
  }

  /**
   * Creates a cycle of `beats` one-beat cells in the selected folder and
   * opens it; a tala known here becomes its tala attribute. Answers the new
   * cycle's handle, or null when the core refused it.
   */
  String newCycle(String name, int beats, String tala) {
    String folder = tree.selectedFolder();
    if (base == null || folder == null) {
      status.show("Select a folder of a base for the new cycle");
      return null;
    }
    String instrument = PerformanceManager.GetInstrument(base);
    String cycle = PerformanceManager.AddSequence(instrument, folder, name, "", beats, beats, 1, 1);
    if (cycle == null || cycle.equals("0")) {
      status.show("The core refused a cycle named \"" + name + "\" of " + beats + " beats");
      return null;
    }
    if (tala != null && !tala.isEmpty()) PerformanceManager.SetCycle(cycle, tala);
    String opened = base;
    tree.reload();
    tree.selectItem(opened, name);
    status.show("New cycle " + PerformanceManager.GetSelectedItemPath());
    edited();
    return cycle;
  }

  private void askNewCycle() {
    JTextField name = new JTextField("New theka");
    JSpinner beats = new JSpinner(new SpinnerNumberModel(16, 1, 256, 1));
    List<String> talas = new ArrayList<>(List.of(""));
    talas.addAll(TalaMarks.names());
    JComboBox<String> tala = new JComboBox<>(talas.toArray(String[]::new));
    tala.addActionListener(event -> {
      int count = TalaMarks.beatsOf((String) tala.getSelectedItem());
      if (count > 0) beats.setValue(count);
    });
    JPanel form = new JPanel(new GridLayout(0, 2, 6, 4));
    form.add(new JLabel("Name"));
    form.add(name);
    form.add(new JLabel("Tala"));
    form.add(tala);
    form.add(new JLabel("Beats"));
    form.add(beats);
    if (JOptionPane.showConfirmDialog(this, form, "New cycle", JOptionPane.OK_CANCEL_OPTION)
        == JOptionPane.OK_OPTION) {
      newCycle(name.getText().trim(), (Integer) beats.getValue(), (String) tala.getSelectedItem());
    }
  }

  private int[] selectedCells() {
    int[] cells = new int[bolView.last() - bolView.first() + 1];
    for (int i = 0; i < cells.length; ++i) cells[i] = bolView.first() + i;
    return cells;
  }

  /** Runs a cell edit on the selection and shows its outcome; true when the core made it. */
  private boolean cellEdit(String what, java.util.function.BooleanSupplier edit) {
    if (!bolView.hasSelection()) {
      status.show("Select cells first");
      return false;
    }
    if (!edit.getAsBoolean()) {
      status.show("The core refused: " + what.toLowerCase());
      return false;
    }
    int first = bolView.first();
    bolView.refresh();
    bolView.select(first, first);
    status.show(what);
    edited();
    return true;
  }

  void split(int parts) {
    cellEdit("Split into " + parts, () -> PerformanceManager.SplitCells(selectedCells(), parts));
  }

  void merge() {
    cellEdit("Merged", () -> PerformanceManager.MergeCells(bolView.first(), bolView.last()));
  }

  private String cellsText() {
    return bolView.first() == bolView.last() ? "cell " + (bolView.first() + 1)
        : "cells " + (bolView.first() + 1) + " to " + (bolView.last() + 1);
  }

  void copyCells() {
    if (!bolView.hasSelection()) {
      status.show("Select cells first");
      return;
    }
    PerformanceManager.SetCopyCells(bolView.first(), bolView.last());
    cutPending = false;
    status.show("Copied " + cellsText());
  }

  void cutCells() {
    if (!bolView.hasSelection()) {
      status.show("Select cells first");
      return;
    }
    cutPending = PerformanceManager.SetCutCells(bolView.first(), bolView.last());
    status.show(cutPending ? "Cut " + cellsText() + ": paste moves them before the selected cell"
        : "The core refused to cut " + cellsText());
  }

  /** Moves cut cells before the selected cell, or puts copied cells in place of the selection. */
  void pasteCells() {
    if (cutPending) {
      // The clipboard names the beats the cells were cut from; once they
      // moved, those beats hold other cells.
      if (cellEdit("Moved the cut cells", () -> PerformanceManager.PasteCells(bolView.first()))) {
        PerformanceManager.CancelCopy();
        cutPending = false;
      }
    } else {
      cellEdit("Pasted", () -> PerformanceManager.PasteCells(selectedCells()));
    }
  }

  void undo() {
    if (!PerformanceManager.CanUndo()) {
      status.show("Nothing to undo");
      return;
    }
    int undone = PerformanceManager.Undo();
    if (undone == 0) {
      status.show("The core could not undo");
      return;
    }
    // 2: a deleted item came back, as the current item.
    if (undone == 2) tree.reload();
    bolView.refresh();
    status.show("Undone");
    edited();
  }

  /**
   * Opens a component file as a further base and lists it; the core tells
   * why a file it cannot read was not loaded (shown in the status bar).
   */
  boolean loadBase(java.nio.file.Path file) {
    boolean loaded = PerformanceManager.LoadBase(file.toString());
    if (loaded) {
      tree.reload();
      status.show("Opened the base " + file.getFileName());
    }
    messages.poll();
    return loaded;
  }

  private void askLoadBase() {
    javax.swing.JFileChooser chooser = new javax.swing.JFileChooser(PerformanceManager.GetDefaultBasesPath());
    chooser.setFileFilter(new javax.swing.filechooser.FileNameExtensionFilter("Bases", "vnb"));
    if (chooser.showOpenDialog(this) == javax.swing.JFileChooser.APPROVE_OPTION) {
      loadBase(chooser.getSelectedFile().toPath());
    }
  }

  private void saveBase() {
    status.show(PerformanceManager.SaveCurrentBase() ? "Saved the base " + PerformanceManager.GetCurrentBase()
        : "Could not save the base");
    if (!PerformanceManager.CheckUpdatedBases()) setTitle("VelaCore");
  }

  /** Closes the window and stops the core; `ask` offers to save changed bases first. */
  void close(boolean ask) {
    if (ask && PerformanceManager.CheckUpdatedBases()) {
      int answer = JOptionPane.showConfirmDialog(this, "Save the changed bases?", "VelaCore",
          JOptionPane.YES_NO_CANCEL_OPTION);
      if (answer == JOptionPane.CANCEL_OPTION || answer == JOptionPane.CLOSED_OPTION) return;
      if (answer == JOptionPane.YES_OPTION) PerformanceManager.SaveAllBases();
    }
    messages.stop();
    PerformanceManager.StopAllPlayback();
    dispose();
    PerformanceManager.Exit(0);
  }

  private JMenuBar menus() {
    JMenuBar bar = new JMenuBar();
    JMenu file = new JMenu("File");
    file.add(item("New cycle…", "ctrl N", this::askNewCycle));
    file.add(item("Open base…", "ctrl O", this::askLoadBase));
    file.add(item("Save base", "ctrl S", this::saveBase));
    file.addSeparator();
    file.add(item("Export MIDI…", "ctrl E", () -> midi.choose(this)));
    file.add(item("Export WAV…", "ctrl shift E", () -> wave.choose(this)));
    file.addSeparator();
    file.add(item("Quit", "ctrl Q", () -> close(true)));
    JMenu edit = new JMenu("Edit");
    edit.add(item("Undo", "ctrl Z", this::undo));
    edit.addSeparator();
    edit.add(item("Cut cells", "ctrl X", this::cutCells));
    edit.add(item("Copy cells", "ctrl C", this::copyCells));
    edit.add(item("Paste cells", "ctrl V", this::pasteCells));
    edit.addSeparator();
    for (int parts = 2; parts <= 4; ++parts) {
      int n = parts;
      edit.add(item("Split into " + n, "ctrl " + n, () -> split(n)));
    }
    edit.add(item("Merge cells", "ctrl M", this::merge));
    edit.add(item("Insert cell", "INSERT", () -> cellEdit("Inserted a cell",
        () -> PerformanceManager.InsertCells(bolView.first(), 1))));
    edit.add(item("Delete cells", "ctrl DELETE", () -> cellEdit("Deleted",
        () -> PerformanceManager.DeleteCells(selectedCells()))));
    edit.add(item("Add a row", "ctrl R", () -> cellEdit("Added a row", () -> PerformanceManager.AppendRows(1))));
    JMenu play = new JMenu("Play");
    play.add(item("Play / stop", "F5", playback::toggle));
    play.add(item("Pause", "F6", playback::pause));
    bar.add(file);
    bar.add(edit);
    bar.add(play);
    return bar;
  }

  private static JMenuItem item(String name, String key, Runnable run) {
    JMenuItem item = new JMenuItem(new AbstractAction(name) {
      @Override
      public void actionPerformed(ActionEvent e) {
        run.run();
      }
    });
    item.setAccelerator(KeyStroke.getKeyStroke(key));
    return item;
  }

  // Space plays and stops while the bol view has the keyboard (not in the
  // bol entry, where it separates bols).
  private void bindViewKeys() {
    bolView.getInputMap(JComponent.WHEN_FOCUSED).put(KeyStroke.getKeyStroke("SPACE"), "play or stop");
    bolView.getActionMap().put("play or stop", new AbstractAction() {
      @Override
      public void actionPerformed(ActionEvent e) {
        playback.toggle();
      }
    });
  }
}

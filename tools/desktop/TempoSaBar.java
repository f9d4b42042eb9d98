import java.awt.FlowLayout;
import javax.swing.JLabel;
import javax.swing.JPanel;
import javax.swing.JSpinner;
import javax.swing.SpinnerNumberModel;

/**
 * The tempo of the current item (beats a minute) and the pitch of Sa used
 * when an item is played or exported (semitones above C).
 */
final class TempoSaBar extends JPanel {
  private static final long serialVersionUID = 1L;
  private static final String[] NOTES = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  private final JSpinner tempo = new JSpinner(new SpinnerNumberModel(120, 10, 1000, 5));
  private final JSpinner sa = new JSpinner(new SpinnerNumberModel(0, 0, 11, 1));
  private final JLabel saName = new JLabel();
  private boolean loading;

  TempoSaBar() {
    super(new FlowLayout(FlowLayout.LEFT, 6, 2));
    add(new JLabel("Tempo"));
    add(tempo);
    add(new JLabel("Sa"));
    add(sa);
    add(saName);
    tempo.setToolTipText("Beats a minute of the current item");
    sa.setToolTipText("Pitch of Sa for playing and exporting an item, in semitones above C");
    tempo.addChangeListener(event -> {
      if (!loading) PerformanceManager.SetCurrentBPM((Integer) tempo.getValue());
    });
    sa.addChangeListener(event -> {
      if (!loading) PerformanceManager.SetDefaultSa((Integer) sa.getValue());
      saName.setText("(" + NOTES[(Integer) sa.getValue()] + ")");
    });
    reload();
  }

  /** Shows the core's values again (after another item was opened). */
  void reload() {
    loading = true;
    try {
      int bpm = PerformanceManager.GetCurrentBPM();
      if (bpm >= 10 && bpm <= 1000) tempo.setValue(bpm);
      tempo.setEnabled(PerformanceManager.GetCurrentItem() != null);
      sa.setValue(Math.floorMod(PerformanceManager.GetDefaultSa(), 12));
      saName.setText("(" + NOTES[(Integer) sa.getValue()] + ")");
    } finally {
      loading = false;
    }
  }

  void setTempo(int bpm) {
    tempo.setValue(bpm);
  }

  void setSa(int semitones) {
    sa.setValue(semitones);
  }
}

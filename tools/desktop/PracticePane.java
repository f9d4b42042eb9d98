import java.awt.BorderLayout;
import java.awt.GridLayout;
import java.util.function.BooleanSupplier;
import java.util.function.Consumer;
import javax.swing.BorderFactory;
import javax.swing.JButton;
import javax.swing.JComboBox;
import javax.swing.JLabel;
import javax.swing.JPanel;
import javax.swing.JSpinner;
import javax.swing.SpinnerNumberModel;

/**
 * The practice view of practice part 1: its theka (the cycle chosen here),
 * lehra and tanpura, each with a play and a stop, its Sa, the playing time
 * and the stepwise tempo increase. The tracks play together until stopped
 * or until the playing time is over.
 */
final class PracticePane extends JPanel {
  private static final long serialVersionUID = 1L;
  private static final int PART = 1;
  private final transient Consumer<String> status;

  PracticePane(Consumer<String> status) {
    super(new BorderLayout());
    this.status = status;
    JPanel tracks = new JPanel(new GridLayout(0, 4, 8, 8));
    tracks.setBorder(BorderFactory.createTitledBorder("Tracks of practice part " + PART));
    JComboBox<String> cycles = new JComboBox<>(RunDemo.names(PerformanceManager.GetRhythmicCycles(PART))
        .toArray(String[]::new));
    cycles.setSelectedItem(PerformanceManager.GetRhythmicCycle(PART));
    cycles.addActionListener(event -> PerformanceManager.SetRhythmicCycle(PART, (String) cycles.getSelectedItem()));
    track(tracks, "Theka", cycles, () -> PerformanceManager.PlayRhythmic(PART),
        () -> PerformanceManager.StopRhythmic(PART));
    track(tracks, "Lehra", new JLabel(PerformanceManager.GetTune(PART)), () -> PerformanceManager.PlayMelodic(PART),
        () -> PerformanceManager.StopMelodic(PART));
    track(tracks, "Tanpura", new JLabel(""), () -> PerformanceManager.PlayTanpura(PART),
        () -> PerformanceManager.StopTanpura(PART));
    add(tracks, BorderLayout.NORTH);

    JPanel timing = new JPanel(new GridLayout(0, 2, 8, 4));
    timing.setBorder(BorderFactory.createTitledBorder("Sa, time and tempo increase"));
    timing.add(new JLabel("Sa (semitones above C)"));
    timing.add(spinner(PerformanceManager.GetSa(PART), 0, 11, v -> PerformanceManager.SetSa(PART, v)));
    timing.add(new JLabel("Playing time (choice)"));
    timing.add(spinner(PerformanceManager.GetDuration(PART), 0, 20, v -> PerformanceManager.SetDuration(PART, v)));
    timing.add(new JLabel("Tempo (preset)"));
    timing.add(spinner(PerformanceManager.GetTempo(PART), 0, 20, v -> PerformanceManager.SetTempo(PART, v)));
    timing.add(new JLabel("Increase tempo by"));
    timing.add(spinner(PerformanceManager.GetIncreaseBy(PART), 0, 100, v -> PerformanceManager.SetIncreaseBy(PART, v)));
    timing.add(new JLabel("Every (avartans)"));
    timing.add(spinner(PerformanceManager.GetAvartans(PART), 0, 100, v -> PerformanceManager.SetAvartans(PART, v)));
    add(timing, BorderLayout.CENTER);
  }

  private void track(JPanel tracks, String name, java.awt.Component choice, BooleanSupplier play,
      BooleanSupplier stop) {
    JButton start = new JButton("Play " + name.toLowerCase());
    JButton end = new JButton("Stop");
    start.addActionListener(event -> {
      if (!play.getAsBoolean()) status.accept("The " + name.toLowerCase() + " of this part cannot play");
    });
    end.addActionListener(event -> stop.getAsBoolean());
    tracks.add(new JLabel(name));
    tracks.add(choice);
    tracks.add(start);
    tracks.add(end);
  }

  private static JSpinner spinner(int value, int min, int max, Consumer<Integer> set) {
    JSpinner spinner = new JSpinner(new SpinnerNumberModel(Math.max(min, Math.min(value, max)), min, max, 1));
    spinner.addChangeListener(event -> set.accept((Integer) spinner.getValue()));
    return spinner;
  }
}

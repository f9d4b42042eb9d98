import java.awt.BorderLayout;
import java.awt.GridLayout;
import java.util.function.Consumer;
import javax.swing.BorderFactory;
import javax.swing.JButton;
import javax.swing.JLabel;
import javax.swing.JPanel;
import javax.swing.JSpinner;
import javax.swing.SpinnerNumberModel;

/**
 * The practice view of practice part 1: its theka, lehra and tanpura tracks
 * with a play and stop each, the playing time and the stepwise tempo
 * increase. The timing settings are the core's own; playing the tracks goes
 * through PendingExports.
 */
final class PracticePane extends JPanel {
  private static final long serialVersionUID = 1L;
  private static final int PART = 1;
  private final Consumer<String> status;

  PracticePane(Consumer<String> status) {
    super(new BorderLayout());
    this.status = status;
    JPanel tracks = new JPanel(new GridLayout(0, 3, 8, 8));
    tracks.setBorder(BorderFactory.createTitledBorder("Tracks of practice part " + PART));
    for (String[] track : new String[][] {{"Rhythmic", "Theka"}, {"Melodic", "Lehra"}, {"Tanpura", "Tanpura"}}) {
      tracks.add(new JLabel(track[1]));
      JButton play = new JButton("Play " + track[1].toLowerCase());
      JButton stop = new JButton("Stop");
      play.addActionListener(event -> report(PendingExports.playPractice(track[0], PART), "play the " + track[1]));
      stop.addActionListener(event -> report(PendingExports.stopPractice(track[0], PART), "stop the " + track[1]));
      tracks.add(play);
      tracks.add(stop);
    }
    add(tracks, BorderLayout.NORTH);

    JPanel timing = new JPanel(new GridLayout(0, 2, 8, 4));
    timing.setBorder(BorderFactory.createTitledBorder("Time and tempo increase"));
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

  private static JSpinner spinner(int value, int min, int max, Consumer<Integer> set) {
    JSpinner spinner = new JSpinner(new SpinnerNumberModel(Math.max(min, Math.min(value, max)), min, max, 1));
    spinner.addChangeListener(event -> set.accept((Integer) spinner.getValue()));
    return spinner;
  }

  private void report(Boolean done, String what) {
    if (done == null) status.accept("This core cannot " + what + " yet");
    else if (!done) status.accept("The core could not " + what);
  }
}

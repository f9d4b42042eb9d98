import java.awt.FlowLayout;
import java.util.ArrayList;
import java.util.List;
import java.util.function.Consumer;
import javax.swing.JButton;
import javax.swing.JCheckBox;
import javax.swing.JLabel;
import javax.swing.JPanel;
import javax.swing.JSpinner;
import javax.swing.SpinnerNumberModel;

/**
 * Play, pause, stop and loop of the current item, from the selected cell,
 * and the lit cell while it sounds: the core reports each sounding element
 * (ShowCurrentlyPlayingElement) and the end of the performance
 * (stopPerformance), read through CoreMessages. The core finds the element
 * of each note in the bol view's layout the view last refreshed.
 */
final class PlaybackPane extends JPanel implements CoreMessages.Listener {
  private static final long serialVersionUID = 1L;
  // Repetitions asked for when looping: the core plays until stopped.
  private static final int LOOPING = 9999;
  private final BolView view;
  private final Consumer<String> status;
  private final JSpinner repetitions = new JSpinner(new SpinnerNumberModel(1, 1, 99, 1));
  private final JCheckBox loop = new JCheckBox("Loop");
  private final List<Integer> lit = new ArrayList<>();
  private final Runnable readReports;
  private boolean playing;

  /** `readReports` delivers the core's reports not yet read (CoreMessages.poll). */
  PlaybackPane(BolView view, Consumer<String> status, Runnable readReports) {
    super(new FlowLayout(FlowLayout.LEFT, 6, 2));
    this.view = view;
    this.status = status;
    this.readReports = readReports;
    JButton play = new JButton("Play");
    JButton pause = new JButton("Pause");
    JButton stop = new JButton("Stop");
    play.setToolTipText("Play the current item from the selected cell (Space or F5)");
    play.addActionListener(event -> play());
    pause.addActionListener(event -> pause());
    stop.addActionListener(event -> stop());
    for (JButton button : List.of(play, pause, stop)) button.setFocusable(false);
    loop.setFocusable(false);
    add(play);
    add(pause);
    add(stop);
    add(new JLabel("Times"));
    add(repetitions);
    add(loop);
  }

  boolean isPlaying() {
    return playing;
  }

  /** The cells lit since the last play, in the order the core reported them. */
  List<Integer> litCells() {
    return List.copyOf(lit);
  }

  void toggle() {
    if (playing) stop();
    else play();
  }

  void play() {
    if (PerformanceManager.GetCurrentItem() == null) {
      status.accept("Open an item to play it");
      return;
    }
    // Reports of an earlier performance still unread arrive now, while
    // nothing plays, so they light nothing of this one.
    readReports.run();
    lit.clear();
    int times = loop.isSelected() ? LOOPING : (Integer) repetitions.getValue();
    PerformanceManager.PlayCurrentItem(times, view.hasSelection() ? view.first() : 0);
    playing = true;
    status.accept("Playing " + PerformanceManager.GetSelectedItemPath());
  }

  void pause() {
    PerformanceManager.PausePlayback();
  }

  void stop() {
    PerformanceManager.StopPlayback();
    ended();
  }

  private void ended() {
    playing = false;
    view.setSounding(-1);
  }

  // A cell of several notes is reported once a note; it lights once.
  @Override
  public void playing(int layout, int element) {
    if (!playing) return;
    if (lit.isEmpty() || lit.get(lit.size() - 1) != element) lit.add(element);
    view.setSounding(element);
  }

  @Override
  public void stopped() {
    ended();
    status.accept("Stopped");
  }
}

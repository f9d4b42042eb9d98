import java.awt.BorderLayout;
import java.awt.GridLayout;
import java.util.ArrayList;
import java.util.List;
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
 * and the stepwise tempo increase, and the core's layout of each track with
 * the element now sounding lit. The tracks play together until stopped or
 * until the playing time is over.
 */
final class PracticePane extends JPanel implements CoreMessages.Listener {
  private static final long serialVersionUID = 1L;
  private static final int PART = 1;
  private static final String[] TRACKS = {"Theka", "Lehra", "Tanpura"};
  private final transient Consumer<String> status;
  private final List<LayoutPicture> pictures = new ArrayList<>();
  private final boolean[] playing = new boolean[TRACKS.length];

  PracticePane(Consumer<String> status) {
    super(new BorderLayout());
    this.status = status;
    JPanel tracks = new JPanel(new GridLayout(0, 4, 8, 8));
    tracks.setBorder(BorderFactory.createTitledBorder("Tracks of practice part " + PART));
    // Each entry of the listing ends in "[level:handle]"; the learner sees the name.
    JComboBox<String> cycles = new JComboBox<>(RunDemo.names(PerformanceManager.GetRhythmicCycles(PART)).stream()
        .map(PracticePane::folderName).toArray(String[]::new));
    cycles.setSelectedItem(PerformanceManager.GetRhythmicCycle(PART));
    cycles.addActionListener(event -> {
      PerformanceManager.SetRhythmicCycle(PART, (String) cycles.getSelectedItem());
      reload();
    });
    track(tracks, 0, cycles, () -> PerformanceManager.PlayRhythmic(PART), () -> PerformanceManager.StopRhythmic(PART));
    track(tracks, 1, new JLabel("Lehra in " + PerformanceManager.GetTune(PART)), () -> PerformanceManager.PlayMelodic(PART),
        () -> PerformanceManager.StopMelodic(PART));
    track(tracks, 2, new JLabel(""), () -> PerformanceManager.PlayTanpura(PART),
        () -> PerformanceManager.StopTanpura(PART));
    JPanel top = new JPanel(new BorderLayout());
    top.add(tracks, BorderLayout.NORTH);
    add(top, BorderLayout.NORTH);

    JPanel views = new JPanel(new GridLayout(0, 1, 0, 4));
    views.setBorder(BorderFactory.createTitledBorder("Practice views"));
    for (String track : TRACKS) {
      LayoutPicture picture = new LayoutPicture("The " + track.toLowerCase() + " of this part is not arranged.", true);
      picture.setBorder(BorderFactory.createTitledBorder(track));
      pictures.add(picture);
      views.add(picture);
    }
    add(new javax.swing.JScrollPane(views), BorderLayout.CENTER);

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
    top.add(timing, BorderLayout.CENTER);
  }

  /** Draws the core's practice layouts of the part again (each track's pane as the core sizes it). */
  void reload() {
    List<ViewLayout> layouts = CoreLayouts.of(PerformanceManager.RefreshPracticeLayouts(PART, 0, 0, 0));
    for (int track = 0; track < pictures.size(); ++track) {
      ViewLayout layout = track < layouts.size() ? layouts.get(track) : null;
      pictures.get(track).show(CoreLayouts.boxes(layout, CoreLayouts.BOXES));
    }
  }

  List<LayoutPicture> pictures() {
    return List.copyOf(pictures);
  }

  @Override
  public void playing(int layout, int element) {
    if (layout >= 0 && layout < pictures.size() && playing[layout]) pictures.get(layout).setSounding(element);
  }

  @Override
  public void stopped() {
    for (int track = 0; track < pictures.size(); ++track) ended(track);
  }

  private void ended(int track) {
    playing[track] = false;
    pictures.get(track).setSounding(-1);
  }

  private void track(JPanel tracks, int track, java.awt.Component choice, BooleanSupplier play,
      BooleanSupplier stop) {
    String name = TRACKS[track];
    JButton start = new JButton("Play " + name.toLowerCase());
    JButton end = new JButton("Stop");
    start.addActionListener(event -> {
      if (play.getAsBoolean()) playing[track] = true;
      else status.accept("The " + name.toLowerCase() + " of this part cannot play");
    });
    end.addActionListener(event -> {
      stop.getAsBoolean();
      ended(track);
    });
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

  static String folderName(String entry) {
    int bracket = entry.indexOf('[');
    return bracket > 0 ? entry.substring(0, bracket) : entry;
  }
}

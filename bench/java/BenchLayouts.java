import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;

/**
 * The bol view of a sequence of 4,096 cells handed over by the core
 * (RefreshLayouts: the layout computed and built as host objects through
 * JNI), against Java building the same objects itself with the same calls
 * and values. Both are timed alternately in this JVM, after a warm-up that
 * lets the JIT compile both paths. Writes "ours-seconds peer-seconds
 * our-elements peer-elements" to the file named by the first argument;
 * exits 1 when the core does not start or a handover is not whole.
 */
public final class BenchLayouts {
  private static final int CELLS = 4096;
  private static final int WARM_UP = 10;
  private static final int RUNS = 21;

  private BenchLayouts() {}

  public static void main(String[] args) throws IOException {
    if (Nudra.RegisterSelf() != 0 || PerformanceManager.InitNudra(0) != 0) System.exit(1);
    PerformanceManager.SetCurrentBase("Tabla");
    String tabla = PerformanceManager.GetInstrument("Tabla");
    String all = rootHandle("Tabla", "All");
    String sequence = PerformanceManager.AddSequence(tabla, all, "Four Thousand", "", 16, 16, 256, 1);
    if (sequence == null) System.exit(1);
    PerformanceManager.SetCurrentItem(null, sequence);

    ViewLayouts source = PerformanceManager.RefreshLayouts(1, 0, 620);
    if (source == null || source.layouts.size() != 1) System.exit(1);
    for (int i = 0; i < WARM_UP; ++i) {
      PerformanceManager.RefreshLayouts(1, 0, 620);
      build(source);
    }
    List<Double> ours = new ArrayList<>();
    List<Double> peer = new ArrayList<>();
    ViewLayouts handed = null;
    ViewLayouts built = null;
    for (int i = 0; i < RUNS; ++i) {
      long start = System.nanoTime();
      handed = PerformanceManager.RefreshLayouts(1, 0, 620);
      ours.add((System.nanoTime() - start) / 1e9);
      start = System.nanoTime();
      built = build(source);
      peer.add((System.nanoTime() - start) / 1e9);
    }
    int ourElements = handed == null ? 0 : elementsOf(handed);
    int peerElements = built == null ? 0 : elementsOf(built);
    if (ourElements != CELLS || peerElements != CELLS || rects(handed) != rects(built)) System.exit(1);
    PerformanceManager.Exit(0);
    Files.writeString(Path.of(args[0]),
        median(ours) + " " + median(peer) + " " + ourElements + " " + peerElements + "\n");
  }

  /** The same objects as `from`, made by Java with the calls the core makes. */
  static ViewLayouts build(ViewLayouts from) {
    ViewLayouts to = new ViewLayouts();
    for (ViewLayout layout : from.layouts) {
      ViewLayout copy = to.createNewViewLayout(layout.number);
      to.addViewLayout(copy);
      copy.beatWidth = layout.beatWidth;
      copy.noOfBeats = layout.noOfBeats;
      copy.wrapAtCount = layout.wrapAtCount;
      copy.PRZoomingFactor = layout.PRZoomingFactor;
      copy.setVeRepresentation(layout.veRepresentation);
      copy.setInstrument(text(layout.instrument));
      for (ViewElement element : layout.elements) {
        ViewElement e = copy.createNewViewElement(element.number);
        copy.addViewElement(e);
        e.setRomanCaption(text(element.romanCaption));
        e.setVernacularCaption(text(element.vernacularCaption));
        if (element.strokeSign != null) e.setStrokeSign(e.createNewStrokeSign(text(element.strokeSign.text)));
        for (Map.Entry<Integer, ViewElementFormat> format : element.formats.entrySet()) {
          ViewElementFormat f = e.createNewViewElementFormat();
          for (ViewRect rect : format.getValue().rects) {
            ViewRect r = f.createNewViewRect(rect.left, rect.top, rect.right, rect.bottom);
            r.setVeID(rect.veID);
            r.setToolTip(text(rect.toolTip));
            f.addRect(r);
          }
          e.setViewElementFormat(f, format.getKey());
        }
      }
    }
    return to;
  }

  /** A fresh string, as the core makes one for every text it hands over. */
  private static String text(String s) {
    return s == null ? null : new String(s.toCharArray());
  }

  private static int elementsOf(ViewLayouts view) {
    return view.layouts.size() == 1 ? view.layouts.get(0).elements.size() : 0;
  }

  private static int rects(ViewLayouts view) {
    int count = 0;
    for (ViewLayout layout : view.layouts) {
      for (ViewElement element : layout.elements) {
        for (ViewElementFormat format : element.formats.values()) count += format.rects.size();
      }
    }
    return count;
  }

  private static double median(List<Double> values) {
    List<Double> sorted = new ArrayList<>(values);
    sorted.sort(null);
    return sorted.get(sorted.size() / 2);
  }

  /** The handle of the root folder `name` of `base`, from "name[K:handle]" entries. */
  static String rootHandle(String base, String name) {
    String separator = PerformanceManager.GetNamesSeparator();
    for (String entry : PerformanceManager.GetRootFolders(base).split(java.util.regex.Pattern.quote(separator))) {
      int open = entry.lastIndexOf('[');
      if (open > 0 && entry.substring(0, open).equals(name)) return entry.substring(open + 3, entry.length() - 1);
    }
    System.exit(1);
    return null;
  }
}

import java.util.ArrayList;
import java.util.List;

/** Stand-in for the shape of an element in one view: its rectangles. */
public final class ViewElementFormat {
  public final List<ViewRect> rects = new ArrayList<>();

  /** When set, addRect throws it: a host that fails in the middle of a handover. */
  public static volatile RuntimeException failWith;

  public ViewRect createNewViewRect(int left, int top, int right, int bottom) {
    return new ViewRect(left, top, right, bottom);
  }

  public void addRect(ViewRect rect) {
    RuntimeException failure = failWith;
    if (failure != null) throw failure;
    rects.add(rect);
  }
}

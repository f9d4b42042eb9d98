import java.util.ArrayList;
import java.util.List;

/** Stand-in for the host's layouts of one view: the core fills it through its factory methods. */
public final class ViewLayouts {
  public final List<ViewLayout> layouts = new ArrayList<>();

  public ViewLayout createNewViewLayout(int number) {
    return new ViewLayout(number);
  }

  /** A null layout stands for a view part without a layout (a practice track without an arrangement). */
  public void addViewLayout(ViewLayout layout) {
    layouts.add(layout);
  }
}

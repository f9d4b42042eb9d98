import java.util.ArrayList;
import java.util.List;

/** Stand-in for one line system of a view; the core writes its fields directly. */
public final class ViewLayout {
  public final int number;
  public float beatWidth;
  public int noOfBeats;
  public int wrapAtCount;
  public int PRZoomingFactor;
  public int veRepresentation = -1;
  public String instrument;
  public final List<ViewElement> elements = new ArrayList<>();

  ViewLayout(int number) {
    this.number = number;
  }

  public ViewElement createNewViewElement(int number) {
    return new ViewElement(number);
  }

  public void addViewElement(ViewElement element) {
    elements.add(element);
  }

  public void setVeRepresentation(int representation) {
    veRepresentation = representation;
  }

  public void setInstrument(String name) {
    instrument = name;
  }
}

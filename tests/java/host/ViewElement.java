import java.util.Map;
import java.util.TreeMap;

/** Stand-in for one drawn cell or item; formats by their number (0 bol view or track view, 1 piano roll). */
public final class ViewElement {
  public final int number;
  public String romanCaption;
  public String vernacularCaption;
  public StrokeSign strokeSign;
  public final Map<Integer, ViewElementFormat> formats = new TreeMap<>();

  ViewElement(int number) {
    this.number = number;
  }

  public void setRomanCaption(String text) {
    romanCaption = text;
  }

  public void setVernacularCaption(String text) {
    vernacularCaption = text;
  }

  public StrokeSign createNewStrokeSign(String text) {
    return new StrokeSign(text);
  }

  public void setStrokeSign(StrokeSign sign) {
    strokeSign = sign;
  }

  public ViewElementFormat createNewViewElementFormat() {
    return new ViewElementFormat();
  }

  public void setViewElementFormat(ViewElementFormat format, int number) {
    formats.put(number, format);
  }
}

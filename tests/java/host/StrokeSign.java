/** Stand-in for the stroke sign the host draws above a cell. */
public final class StrokeSign {
  public final String text;

  StrokeSign(String text) {
    this.text = text;
  }
}

/** Stand-in for one rectangle in pixels, with the element it belongs to and its tooltip. */
public final class ViewRect {
  public final int left;
  public final int top;
  public final int right;
  public final int bottom;
  public int veID = -1;
  public String toolTip;

  ViewRect(int left, int top, int right, int bottom) {
    this.left = left;
    this.top = top;
    this.right = right;
    this.bottom = bottom;
  }

  public void setVeID(int id) {
    veID = id;
  }

  public void setToolTip(String text) {
    toolTip = text;
  }

  @Override
  public String toString() {
    return "(" + left + ", " + top + ", " + right + ", " + bottom + ")";
  }
}

/** The host's fraction object, which one of the boundary exports takes and ignores. */
public final class fraction {
  public final int numerator;
  public final int denominator;

  public fraction(int numerator, int denominator) {
    this.numerator = numerator;
    this.denominator = denominator;
  }
}

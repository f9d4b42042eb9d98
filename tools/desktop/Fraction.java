/**
 * An exact fraction of beats (denominator above 0, lowest terms), so the bol
 * view places cells on the same line breaks as the core: a third of a beat
 * added three times is one beat, not 0.999.
 */
record Fraction(long num, long den) implements Comparable<Fraction> {
  static final Fraction ZERO = new Fraction(0, 1);

  Fraction {
    if (den == 0) throw new ArithmeticException("zero denominator");
    if (den < 0) {
      num = -num;
      den = -den;
    }
    long g = gcd(Math.abs(num), den);
    if (g > 1) {
      num /= g;
      den /= g;
    }
  }

  static Fraction of(long whole) {
    return new Fraction(whole, 1);
  }

  private static long gcd(long a, long b) {
    while (b != 0) {
      long t = a % b;
      a = b;
      b = t;
    }
    return a == 0 ? 1 : a;
  }

  Fraction plus(Fraction o) {
    return new Fraction(Math.addExact(Math.multiplyExact(num, o.den), Math.multiplyExact(o.num, den)),
        Math.multiplyExact(den, o.den));
  }

  Fraction minus(Fraction o) {
    return plus(new Fraction(-o.num, o.den));
  }

  Fraction times(long factor) {
    return new Fraction(Math.multiplyExact(num, factor), den);
  }

  /** The largest whole number not above this fraction. */
  long floor() {
    return Math.floorDiv(num, den);
  }

  boolean isPositive() {
    return num > 0;
  }

  double toDouble() {
    return (double) num / den;
  }

  Fraction min(Fraction o) {
    return compareTo(o) <= 0 ? this : o;
  }

  @Override
  public int compareTo(Fraction o) {
    return Long.compare(Math.multiplyExact(num, o.den), Math.multiplyExact(o.num, den));
  }
}

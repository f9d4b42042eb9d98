/** Does nothing: what starting the JVM alone costs. */
public final class BenchEmptyMain {
  private BenchEmptyMain() {}

  public static void main(String[] args) {}
}

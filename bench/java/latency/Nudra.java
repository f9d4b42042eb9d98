import java.util.ArrayList;
import java.util.List;

/**
 * The latency row's own stand-in for the host application class: it keeps
 * the System.nanoTime of every ShowCurrentlyPlayingElement as it arrives,
 * and whether the performance has ended. Put before the host classes on the
 * class path, it replaces their Nudra.
 */
public final class Nudra {
  static {
    NativeLibrary.load();
  }

  private static final List<Long> arrivals = new ArrayList<>();
  private static boolean stopped;

  private Nudra() {}

  public static native int RegisterSelf();

  public static void ShowCurrentlyPlayingElement(int layout, int element) {
    long now = System.nanoTime();
    synchronized (arrivals) {
      arrivals.add(now);
    }
  }

  public static void stopPerformance() {
    synchronized (arrivals) {
      stopped = true;
      arrivals.notifyAll();
    }
  }

  public static void BroadcastCoreMessage(String text) {}

  /** Waits for the end of the performance, at most `millis`; false when it did not come. */
  static boolean awaitStop(long millis) throws InterruptedException {
    long end = System.currentTimeMillis() + millis;
    synchronized (arrivals) {
      while (!stopped) {
        long left = end - System.currentTimeMillis();
        if (left <= 0) return false;
        arrivals.wait(left);
      }
      return true;
    }
  }

  static void clear() {
    synchronized (arrivals) {
      arrivals.clear();
      stopped = false;
    }
  }

  static List<Long> arrivals() {
    synchronized (arrivals) {
      return List.copyOf(arrivals);
    }
  }
}

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/**
 * Stand-in for the host application class: registers the VM with the core and
 * receives the core's callbacks, recording what arrives (and on which thread)
 * in thread-safe lists, since callbacks come from the core's own threads.
 */
public final class Nudra {
  static {
    NativeLibrary.load();
  }

  /** One received callback: its text form and the id of the calling thread. */
  public record Call(String what, long threadId) {}

  public static final List<Call> calls = Collections.synchronizedList(new ArrayList<>());

  /** When set, every callback throws this after recording the call. */
  public static volatile RuntimeException failWith;

  private Nudra() {}

  public static native int RegisterSelf();

  public static void stopPerformance() {
    record("stop");
  }

  public static void ShowCurrentlyPlayingElement(int layout, int element) {
    record("element " + layout + " " + element);
  }

  public static void BroadcastCoreMessage(String text) {
    record("message " + text);
  }

  /** The recorded texts, in arrival order. */
  public static List<String> received() {
    synchronized (calls) {
      return calls.stream().map(Call::what).toList();
    }
  }

  public static void clear() {
    calls.clear();
    failWith = null;
  }

  private static void record(String what) {
    calls.add(new Call(what, Thread.currentThread().getId()));
    RuntimeException failure = failWith;
    if (failure != null) throw failure;
  }
}

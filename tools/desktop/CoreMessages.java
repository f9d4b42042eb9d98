import java.util.ArrayList;
import java.util.List;
import javax.swing.Timer;

/**
 * Brings what the core reports to the window's thread: the host classes
 * record every callback (from whatever thread of the core makes it), and
 * this reads the records on a Swing timer and hands them, in arrival order,
 * to the listeners. Nothing of Swing is touched from the core's threads.
 */
final class CoreMessages {
  interface Listener {
    default void message(String text) {}

    default void statusText(String text) {}

    default void playing(int layout, int element) {}

    default void stopped() {}
  }

  private final List<Listener> listeners = new ArrayList<>();
  private final Timer timer;
  private int callsRead;
  private int statusRead;

  CoreMessages() {
    timer = new Timer(30, event -> poll());
  }

  void add(Listener listener) {
    listeners.add(listener);
  }

  void start() {
    callsRead = Nudra.calls.size();
    statusRead = PerformanceManager.statusTexts.size();
    timer.start();
  }

  void stop() {
    timer.stop();
  }

  /** Delivers everything recorded since the last poll; also called directly by tests. */
  void poll() {
    List<String> calls = new ArrayList<>();
    synchronized (Nudra.calls) {
      callsRead = readFrom(Nudra.calls, callsRead, calls, Nudra.Call::what);
    }
    List<String> status = new ArrayList<>();
    synchronized (PerformanceManager.statusTexts) {
      statusRead = readFrom(PerformanceManager.statusTexts, statusRead, status, text -> text);
    }
    for (String call : calls) deliver(call);
    for (String text : status) {
      for (Listener listener : listeners) listener.statusText(text);
    }
  }

  // Copies the records after `read` into `into` and answers the new count
  // read; a list that was cleared meanwhile is read from its start.
  private static <T> int readFrom(List<T> records, int read, List<String> into,
      java.util.function.Function<T, String> text) {
    int size = records.size();
    for (int i = size < read ? 0 : read; i < size; ++i) into.add(text.apply(records.get(i)));
    return size;
  }

  private void deliver(String call) {
    if (call.startsWith("message ")) {
      String text = call.substring("message ".length());
      for (Listener listener : listeners) listener.message(text);
    } else if (call.equals("stop")) {
      for (Listener listener : listeners) listener.stopped();
    } else if (call.startsWith("element ")) {
      String[] parts = call.split(" ");
      if (parts.length != 3) return;
      try {
        int layout = Integer.parseInt(parts[1]);
        int element = Integer.parseInt(parts[2]);
        for (Listener listener : listeners) listener.playing(layout, element);
      } catch (NumberFormatException ignored) {
        // Not a record this host writes.
      }
    }
  }
}

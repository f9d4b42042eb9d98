import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.HashSet;
import java.util.List;
import java.util.Set;
import java.util.concurrent.atomic.AtomicReference;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

/** The core's callbacks into Nudra and PerformanceManager, from any thread. */
class HostCallbackTest {
  private static final String SAMPLE = "धा तिरकिट ధ ñ 𝄞";

  @BeforeEach
  void register() {
    Nudra.clear();
    PerformanceManager.statusTexts.clear();
    assertEquals(0, Nudra.RegisterSelf());
  }

  @AfterEach
  void reset() {
    Nudra.clear();
  }

  @Test
  void callbackFromAThreadTheJvmDidNotCreateArrives() {
    FrameProbe.broadcastFromForeignThread(SAMPLE);
    FrameProbe.showElementFromForeignThread(1, 42);
    FrameProbe.stopFromForeignThread();
    assertEquals(List.of("message " + SAMPLE, "element 1 42", "stop"), Nudra.received());
    long self = Thread.currentThread().getId();
    Nudra.calls.forEach(call -> assertNotEquals(self, call.threadId()));
  }

  @Test
  void foreignThreadsAreDetachedAfterTheirCallbacks() {
    Set<Thread> before = Thread.getAllStackTraces().keySet();
    FrameProbe.broadcastFromForeignThreads(4, 25);
    assertEquals(100, Nudra.calls.size());
    // A thread left attached stays in the JVM's thread list after it ends.
    Set<String> left = new HashSet<>();
    for (Thread thread : Thread.getAllStackTraces().keySet()) {
      if (!before.contains(thread)) left.add(thread.getName());
    }
    assertEquals(Set.of(), left);
  }

  @Test
  void callbackOnTheHostThreadLeavesItAttached() {
    assertTrue(FrameProbe.broadcastOnHostThread("first"));
    assertTrue(FrameProbe.broadcastOnHostThread("second"));
    assertEquals(List.of("message first", "message second"), Nudra.received());
    long self = Thread.currentThread().getId();
    Nudra.calls.forEach(call -> assertEquals(self, call.threadId()));
  }

  @Test
  void exceptionRaisedByACallbackIsClearedAndLaterCallbacksWork() {
    Nudra.failWith = new IllegalStateException("host refused");
    FrameProbe.broadcastFromForeignThread("foreign");
    assertTrue(FrameProbe.broadcastOnHostThread("host"));
    Nudra.failWith = null;
    FrameProbe.broadcastFromForeignThread("after");
    assertEquals(List.of("message foreign", "message host", "message after"), Nudra.received());
  }

  @Test
  void callbacksBeforeRegistrationAreDropped() {
    FrameProbe.forgetVm();
    FrameProbe.broadcastFromForeignThread("lost");
    FrameProbe.broadcastOnHostThread("lost too");
    assertEquals(List.of(), Nudra.received());
    assertEquals(0, Nudra.RegisterSelf());
    FrameProbe.broadcastFromForeignThread("found");
    assertEquals(List.of("message found"), Nudra.received());
  }

  @Test
  void manyForeignThreadsCallBackWhileTheHostRegistersAgain() throws InterruptedException {
    AtomicReference<Throwable> failure = new AtomicReference<>();
    Thread engine = new Thread(() -> {
      try {
        FrameProbe.broadcastFromForeignThreads(8, 200);
      } catch (Throwable t) {
        failure.set(t);
      }
    });
    engine.start();
    while (engine.isAlive()) assertEquals(0, Nudra.RegisterSelf());
    engine.join();
    assertEquals(null, failure.get());
    assertEquals(8 * 200, Nudra.calls.size());
  }

  @Test
  void statusTextReachesTheHostOnlyDuringStartUp() {
    FrameProbe.statusText(PerformanceManager.class, "Loading global components...");
    FrameProbe.statusText(PerformanceManager.class, "");
    FrameProbe.statusTextOutsideStartUp("not shown");
    assertEquals(List.of("Loading global components...", ""), PerformanceManager.statusTexts);
  }
}

/** Natives of the test-only library that exercise the core's call frame. */
final class FrameProbe {
  static {
    NativeLibrary.load();
  }

  private FrameProbe() {}

  static native String echo(String text);
  static native boolean isNull(String text);
  /** Bytes of the text as the core holds it. */
  static native int byteLength(String text);
  static native String coreSample();
  static native String emptyString();
  static native String nullHandle();
  static native int[] echoInts(int[] values);
  static native int[] fractionPair(int numerator, long denominator);

  static native void broadcastFromForeignThread(String text);
  static native void broadcastFromForeignThreads(int threads, int each);
  static native boolean broadcastOnHostThread(String text);
  static native void showElementFromForeignThread(int layout, int element);
  static native void stopFromForeignThread();
  static native void statusText(Class<?> performanceManager, String text);
  static native void statusTextOutsideStartUp(String text);
  static native void forgetVm();

  static native String newObject();
  static native String newOtherObject();
  static native boolean isLive(String handle);
  static native boolean release(String handle);

  static native int throwingExport();
  static native String throwingTextExport();
  static native int[] throwingArrayExport();
  static native int pendingJavaExceptionExport();
}

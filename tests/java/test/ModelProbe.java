/** Test-only natives that build small model objects inside the core. */
final class ModelProbe {
  static {
    NativeLibrary.load();
  }

  private ModelProbe() {}

  static native String newTabla();

  static native String cycleOf(String instrumentHandle);

  static native boolean release(String instrumentHandle);
}

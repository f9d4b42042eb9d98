/** Test-only natives that build small model objects inside the core. */
final class ModelProbe {
  static {
    NativeLibrary.load();
  }

  private ModelProbe() {}

  static native String newTabla();

  static native String cycleOf(String instrumentHandle);

  static native boolean release(String instrumentHandle);

  /** The serial text of the undo copy (never handed out by the core), or null. */
  static native String undoCopyHandle();
}

/** Test natives that look at the performance the core is playing. */
final class PlaybackProbe {
  static {
    NativeLibrary.load();
  }

  private PlaybackProbe() {}

  /** The channels the performance mutes, bit c for channel c (0..15); -1 when none is prepared. */
  static native int muteMask();

  static native boolean isPlaying();

  static native String failure();
}

/** Test natives that tell what a practice part plays and what the practice listing offers it. */
final class BundledPracticeProbe {
  static {
    NativeLibrary.load();
  }

  private BundledPracticeProbe() {}

  static native String choiceOf(int part, int track);

  static native String ragaOf(int part);

  static native String rhythmicCycles(int part);

  static native String tunes(int part, String raga);
}

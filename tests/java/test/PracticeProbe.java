/** Test natives that write a practice part from the loaded bases and list a slot's tracks. */
final class PracticeProbe {
  static {
    NativeLibrary.load();
  }

  private PracticeProbe() {}

  static native boolean writePracticePart(
      String path, String rhythmFolder, String melodyFolder, String droneFolder, String raga, int tempo);

  static native String tracksOf(int slot);
}

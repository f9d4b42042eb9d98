import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.File;
import java.io.IOException;
import java.net.URISyntaxException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.TreeSet;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * A composition arranged from the host on a one-beat grid (a track beat is a
 * MIDI beat): track items laid over beats, filled with the bundled Teentaal,
 * linked copies made, one detached, one moved, a silent item renamed and
 * lengthened, the loop and a volume curve set. Its MIDI file must sound the
 * Teentaal's notes at every beat where the arrangement places it. It is saved
 * and opened in a second JVM, which must find the same settings and write the
 * same MIDI file; what that JVM writes reads back and writes again byte for
 * byte (the first file differs only in the version tag items carry once they
 * were read).
 */
class ArrangementTest {
  private static final Path DIR = Path.of(System.getProperty("user.dir"));
  private static final String SEP = "\u00a7";
  // 60 track-view positions per grid unit.
  private static final int PER_BEAT = 60;

  @BeforeAll
  static void start() {
    Nudra.clear();
    assertEquals(0, Nudra.RegisterSelf());
    PerformanceManager.SetAutoLoadBases("Tabla.vnb");
    PerformanceManager.Exit(0);
    assertEquals(0, PerformanceManager.InitNudra(0));
    PerformanceManager.SetExportNrOfLoops(1);
  }

  @AfterAll
  static void stop() {
    PerformanceManager.Exit(0);
    Nudra.clear();
  }

  /** The settings of the main composition and of its tracks as one text. */
  static String settings() {
    StringBuilder text = new StringBuilder();
    text.append("bpm ").append(PerformanceManager.GetCompositionBPM());
    text.append(" loop ").append(PerformanceManager.GetLoopPoints(0).replace(SEP, ","));
    text.append(" x").append(PerformanceManager.GetLoopRepeats(0));
    for (int track = 0; !PerformanceManager.GetTrackInstrument(0, track).isEmpty(); ++track) {
      text.append(" / ").append(PerformanceManager.GetTrackInstrument(0, track))
          .append(" ch").append(PerformanceManager.GetTrackChannel(0, track))
          .append(" ").append(PerformanceManager.GetTrackMIDIPatch(0, track))
          .append(" sa").append(PerformanceManager.GetTrackSa(0, track))
          .append(" sig").append(PerformanceManager.GetTrackSignature(0, track))
          .append(" vol").append(PerformanceManager.GetTrackVolume(0, track))
          .append(" pan").append(PerformanceManager.GetTrackPan(0, track))
          .append(" alt").append(PerformanceManager.GetTrackAlternateChannel(0, track));
    }
    return text.toString();
  }

  // The note-on events of a MIDI file (every track, velocity above 0) as
  // "tick:key" texts, after the end of the control track's tempo map as
  // "end:tick", read by a reader we did not write (mido).
  private static List<String> notesOf(Path file) throws IOException, InterruptedException {
    Process reader = new ProcessBuilder(List.of("/usr/bin/python3", "-c",
        "import sys, mido\n"
            + "m = mido.MidiFile(sys.argv[1])\n"
            + "assert m.ticks_per_beat == 480\n"
            + "print('end:%d' % sum(x.time for x in m.tracks[0]))\n"
            + "for t in m.tracks:\n"
            + "  tick = 0\n"
            + "  for x in t:\n"
            + "    tick += x.time\n"
            + "    if x.type == 'note_on' and x.velocity > 0: print('%d:%d' % (tick, x.note))\n",
        file.toString())).redirectErrorStream(true).start();
    assertTrue(reader.waitFor(60, TimeUnit.SECONDS));
    String output = new String(reader.getInputStream().readAllBytes(), StandardCharsets.UTF_8).trim();
    assertEquals(0, reader.exitValue(), output);
    return output.isEmpty() ? List.of() : List.of(output.split("\n"));
  }

  // The Teentaal's notes (16 beats, 480 ticks each) squeezed into `beats`
  // beats from `beat`.
  private static List<String> shifted(List<String> teentaal, int beat, int beats) {
    List<String> notes = new ArrayList<>();
    for (String note : teentaal) {
      String[] parts = note.split(":");
      if (parts[0].equals("end")) continue;
      long tick = Long.parseLong(parts[0]);
      notes.add((480L * beat + tick * beats / 16) + ":" + parts[1]);
    }
    return notes;
  }

  private static String location(Class<?> of) throws URISyntaxException {
    return Path.of(of.getProtectionDomain().getCodeSource().getLocation().toURI()).toString();
  }

  @Test
  void arrangedCompositionSavesReloadsAndRendersAsArranged() throws Exception {
    final String teentaal = BasesTest.teentaalHandle();
    PerformanceManager.SetCurrentItem(null, teentaal);
    final int tempo = PerformanceManager.GetCurrentBPM();
    assertTrue(PerformanceManager.SaveItemAsMidi(DIR.resolve("teentaal").toString()));
    final List<String> teentaalNotes = notesOf(DIR.resolve("teentaal.mid"));
    assertTrue(teentaalNotes.size() > 1);

    assertTrue(PerformanceManager.ClearComposition(0));
    PerformanceManager.SetCompositionBPM(tempo);
    assertEquals(1, PerformanceManager.AddTrack(0, "Tabla", 1, "Tabla", 0, 1, 80, 0));
    assertEquals(0, PerformanceManager.AddTrack(0, "Tabla", 17, "Tabla", 0, 1, 80, 0));
    assertTrue(PerformanceManager.UpdateTrack(0, 0, "", 2, "Tabla", 3, 9, 100, -20));
    PerformanceManager.SetTrackAlternateChannel(0, 0, false);
    assertTrue(PerformanceManager.UsedChannel(0, 2));
    assertFalse(PerformanceManager.UsedChannel(0, 1));

    // An item over beats 0 to 4 that plays the whole Teentaal.
    final String item = PerformanceManager.AddTrackItem(0, 4);
    assertNotNull(item);
    assertEquals(4, PerformanceManager.GetTrackItemDuration(0, item, 1));
    PerformanceManager.SetCurrentItem(null, item);
    PerformanceManager.SetCopyItem(teentaal);
    assertTrue(PerformanceManager.PasteCells(new int[] {0}));
    assertEquals(4, PerformanceManager.GetTrackItemDuration(0, item, 1));

    // Copies at 4 and 8; the one at 4 made independent; the one at 8 moved
    // to 14, after refusals that changed nothing.
    assertTrue(PerformanceManager.CreateLinkedCopies(0, item, 1, 2));
    assertEquals(4, PerformanceManager.GetTrackItemDuration(0, item, 3));
    final String detached = PerformanceManager.DetachLinkedCopy(0, item, 2);
    assertNotNull(detached);
    assertEquals("Copy of New Component", PerformanceManager.GetItemName(detached));
    assertEquals(4, PerformanceManager.GetTrackItemDuration(0, detached, 1));
    assertFalse(PerformanceManager.CanMoveToTrack(0, 14 * PER_BEAT, 1, item, 2));
    assertFalse(PerformanceManager.CanMoveToTrack(0, 2 * PER_BEAT, 0, item, 2));
    assertFalse(PerformanceManager.MoveTrackItem(0, item, 2, 5 * PER_BEAT));
    assertFalse(PerformanceManager.MoveTrackItem(0, item, 2, -PER_BEAT));
    assertTrue(PerformanceManager.CanMoveToTrack(0, 14 * PER_BEAT, 0, item, 2));
    assertTrue(PerformanceManager.MoveTrackItem(0, item, 2, 14 * PER_BEAT));

    // A silent item in the first empty time (8), renamed, lengthened to 3
    // beats; the detached copy cannot grow over it.
    final String rest = PerformanceManager.AddTrackItem(0, 2);
    assertTrue(PerformanceManager.RenameTrackItem(0, rest, 1, "Rest"));
    assertEquals("Rest", PerformanceManager.GetItemName(rest));
    PerformanceManager.SetTrackItemDuration(0, detached, 1, 6);
    assertEquals(4, PerformanceManager.GetTrackItemDuration(0, detached, 1));
    PerformanceManager.SetTrackItemDuration(0, rest, 1, 3);
    assertEquals(3, PerformanceManager.GetTrackItemDuration(0, rest, 1));

    PerformanceManager.SetLoopPoints(0, "2" + SEP + "50" + SEP + "12" + SEP + "0" + SEP);
    PerformanceManager.SetLoopRepeats(0, 2);
    assertEquals("2" + SEP + "50" + SEP + "12" + SEP + "0" + SEP, PerformanceManager.GetLoopPoints(0));
    PerformanceManager.SetVolumePoints(item, "1" + SEP + "0" + SEP + "100" + SEP + "3" + SEP + "50" + SEP + "64" + SEP);
    assertEquals("1" + SEP + "0" + SEP + "100" + SEP + "3" + SEP + "50" + SEP + "64" + SEP,
        PerformanceManager.GetVolumePoints(item));
    assertTrue(PerformanceManager.CanUndo());
    assertTrue(PerformanceManager.WasUpdated(0));

    final Path saved = DIR.resolve("arranged.vnc");
    final Path midi = DIR.resolve("arranged.mid");
    assertTrue(PerformanceManager.SaveCompositionAs(0, saved.toString()));
    assertTrue(PerformanceManager.SaveAsMidi(0, midi.toString()));
    final String settings = settings();

    // The Teentaal sounds, squeezed into 4 beats, at 0, 4 and 14; the rest
    // is silent. The arrangement, trimmed to its 18 beats when saved, is
    // played pass after pass while the tempo map lasts.
    List<String> rendered = notesOf(midi);
    final long end = Long.parseLong(rendered.get(0).substring("end:".length()));
    assertTrue(end >= 18 * 480, rendered.get(0));
    TreeSet<String> expected = new TreeSet<>();
    expected.add(rendered.get(0));
    for (int pass = 0; 18L * 480 * pass < end; ++pass) {
      for (int beat : new int[] {0, 4, 14}) expected.addAll(shifted(teentaalNotes, 18 * pass + beat, 4));
    }
    assertEquals(expected, new TreeSet<>(rendered));

    // A second JVM opens the file in this folder and writes it again.
    PerformanceManager.Exit(0);
    final Path again = DIR.resolve("again.vnc");
    final Path againMidi = DIR.resolve("again.mid");
    List<String> command = new ArrayList<>();
    command.add(ProcessHandle.current().info().command().orElse("java"));
    command.add("-Xcheck:jni");
    command.add("-Djava.library.path=" + System.getProperty("java.library.path"));
    command.add("-Dvela.library=" + System.getProperty("vela.library", "velacore"));
    command.add("-cp");
    command.add(location(ArrangementTest.class) + File.pathSeparator + location(PerformanceManager.class)
        + File.pathSeparator + location(Test.class) + File.pathSeparator + location(org.opentest4j.AssertionFailedError.class));
    command.add("ArrangementReload");
    command.add(saved.toString());
    command.add(again.toString());
    command.add(againMidi.toString());
    command.add(DIR.resolve("again2.vnc").toString());
    Process child = new ProcessBuilder(command).directory(DIR.toFile()).redirectErrorStream(true).start();
    assertTrue(child.waitFor(120, TimeUnit.SECONDS));
    String output = new String(child.getInputStream().readAllBytes(), StandardCharsets.UTF_8).trim();
    assertEquals(0, child.exitValue(), output);
    String[] lines = output.split("\n");
    assertEquals("loaded=true|saved=true|exported=true|reopened=true|" + settings, lines[lines.length - 1], output);
    assertArrayEquals(Files.readAllBytes(again), Files.readAllBytes(DIR.resolve("again2.vnc")));
    assertArrayEquals(Files.readAllBytes(midi), Files.readAllBytes(againMidi));
    assertEquals(0, PerformanceManager.InitNudra(0));
  }
}

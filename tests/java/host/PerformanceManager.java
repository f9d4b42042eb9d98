import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/**
 * The host's view of the core: every operation is a static native method
 * here. SetStatusBarText is the one callback the core makes on this class.
 */
public final class PerformanceManager {
  static {
    NativeLibrary.load();
  }

  public static final List<String> statusTexts = Collections.synchronizedList(new ArrayList<>());

  private PerformanceManager() {}

  public static void SetStatusBarText(String text) {
    statusTexts.add(text);
  }

  public static native void InstrumentPlaybackOver();

  // Start-up and shut-down.
  public static native int InitNudra(int mode);

  public static native void Exit(int unused);

  // Preferences.
  public static native int GetPlaybackQuality();

  public static native void SetPlaybackQuality(int quality);

  public static native boolean GetIndianTerminology();

  public static native void SetIndianTerminology(boolean on);

  public static native int GetTerminology();

  public static native void SetTerminology(int value);

  public static native boolean GetRomanScript();

  public static native void SetRomanScript(boolean on);

  public static native int GetStrokesScript();

  public static native void SetStrokesScript(int value);

  public static native boolean GetAngloSaxonNotation();

  public static native void SetAngloSaxonNotation(boolean on);

  public static native boolean GetHindusthaniNotation();

  public static native void SetHindusthaniNotation(boolean on);

  public static native boolean GetUseAlternateChannels();

  public static native void SetUseAlternateChannels(boolean on);

  public static native String GetIndianFont();

  public static native void SetIndianFont(String name);

  public static native int GetIndianFontSize();

  public static native void SetIndianFontSize(int size);

  public static native int GetDefaultSa();

  public static native void SetDefaultSa(int sa);

  public static native int GetPitchAdjustement();

  public static native void SetPitchAdjustment(int adjustment);

  public static native int GetBaseVelocity();

  public static native void SetBaseVelocity(int velocity);

  public static native int GetDefaultVolume();

  public static native void SetDefaultVolume(int volume);

  public static native String GetAudioDevice();

  public static native void SetAudioDevice(String name);

  public static native String GetAutoLoadBases();

  public static native void SetAutoLoadBases(String list);

  public static native int GetExportNrOfLoops();

  public static native void SetExportNrOfLoops(int loops);

  public static native int GetExportPatchType();

  public static native void SetExportPatchType(int type);

  public static native boolean GetIncludeMIDIHeader();

  public static native void SetIncludeMIDIHeader(boolean on);

  public static native int GetPracticeViewWidth(int which);

  public static native void SetPracticeViewWidth(int which, int width);

  public static native String GetNamesSeparator();

  public static native String GetDefaultBasesPath();

  public static native String GetDefaultCompositionsPath();

  public static native String GetDefaultExportPath();

  public static native int SetCurrentPane(int pane);

  public static native void SetCurrentPracticePart(int part);

  public static native void SetCurrentComposeView(int view);

  // View metrics.
  public static native int GetBackgroundColor();

  public static native int GetSVNrOfNotes();

  public static native int GetSVBeatWidth();

  public static native int GetSVLineHeight();

  public static native int GetSVLeftMargin();

  public static native int GetSVTopMargin();

  public static native int GetSVGapBetweenScores();

  public static native int GetPRVNrOfKeys();

  public static native int GetPRVBeatWidth();

  public static native int GetPRVLeftMargin();

  public static native int GetPRVTopMargin();

  public static native int GetPRVLineHeight();

  public static native int GetBVCellHeight();

  public static native int GetBVLeftMargin();

  public static native int GetBVTopMargin();

  public static native int GetBVGapBetweenCells();

  public static native int GetBVGapForHeader();

  public static native int GetTVLineHeight();

  public static native int GetPVTimeBetweenPhotos();

  // Sequence attributes, by sequence handle; their lists by instrument handle.
  public static native String GetAllGharanas(String instrument);

  public static native String GetAllComposers(String instrument);

  public static native String GetAllReporters(String instrument);

  public static native String GetAllStyles(String instrument);

  public static native String GetAllCycles(String instrument);

  public static native String GetSequenceGharana(String sequence);

  public static native String GetSequenceComposer(String sequence);

  public static native String GetSequenceReporter(String sequence);

  public static native String GetSequenceStyle(String sequence);

  public static native String GetSequenceCycle(String sequence);

  public static native void SetGharana(String sequence, String text);

  public static native void SetComposer(String sequence, String text);

  public static native void SetReporter(String sequence, String text);

  public static native void SetStyle(String sequence, String text);

  public static native void SetCycle(String sequence, String text);

  // Bases.
  public static native boolean LoadComponents();

  public static native boolean LoadUserComponents();

  public static native String GetBases();

  public static native boolean LoadBase(String path);

  public static native boolean ImportV2Base(String path);

  public static native void SetCurrentBase(String alias);

  public static native String GetCurrentBase();

  public static native boolean SaveCurrentBase();

  public static native boolean SaveAllBases();

  public static native boolean SaveAllComponents();

  public static native boolean CheckUpdatedBases();

  public static native boolean IsRhythmicBase(String instrument);

  public static native int GetCurrentBaseTradition();

  public static native boolean GetCurrentBaseDirtyFlag();

  public static native void SetCurrentBaseDirtyFlag(boolean dirty);

  public static native String GetRhythmicInstruments(int practice);

  public static native String GetMelodicInstruments(int practice);

  public static native String GetAllInstruments();

  public static native String GetPossibleTrackInstruments();

  public static native int GetInstrumentsCount();

  public static native String GetInstrument(String base);

  public static native String GetCurrentInstrument();

  public static native int GetCurrentInstrumentIndex();

  public static native String GetAllAvailableStrokes(String instrument);

  // Folders and items of the bases.
  public static native String GetRootFolders(String base);

  public static native String GetSubFolders(String base, String folder);

  public static native String GetItems(String base, String folder);

  public static native String GetItems(String unused);

  public static native String GetItems(String a, String b, String c);

  public static native String AddSubFolder(String parent);

  public static native boolean RenameFolder(String folder, String name);

  public static native boolean DeleteFolder(String folder);

  public static native boolean RenameItem(String item, String name);

  public static native String DeleteItem(String item);

  public static native boolean ExistingItem(String folder, String name);

  public static native String GetItemName(String item);

  public static native String GetItemAlias(String item);

  public static native String GetItemVernacularAlias(String item);

  public static native String GetItemComments(String item);

  public static native void SetItemAlias(String item, String text);

  public static native void SetItemVernacularAlias(String item, String text);

  public static native void SetItemComments(String item, String text);

  public static native boolean isSequence(String item);

  public static native int GetNrOfBeats(String item);

  public static native int GetSam(String item);

  // Selection.
  public static native void SetCurrentItem(String unused, String item);

  public static native String GetCurrentItem();

  public static native String GetCurrentFolder();

  public static native String GetSelectedItemPath();

  public static native void SetCurrentTrack(int track);

  public static native int GetCurrentBPM();

  public static native void SetCurrentBPM(int bpm);

  // Compositions: slot 0 the main composition, slots 1 to 3 the practice parts.
  public static native boolean LoadComposition(String path, int slot);

  public static native boolean OpenComposition(int slot, String path);

  public static native boolean SaveComposition(int slot);

  public static native boolean SaveCompositionAs(int slot, String path);

  public static native boolean ClearComposition(int slot);

  public static native boolean WasUpdated(int unused);

  public static native boolean CheckUpdatedCompositions();

  public static native int GetCompositionBPM();

  public static native void SetCompositionBPM(int bpm);

  // MIDI files: flag 0 the main composition, any other practice part 1.
  public static native boolean SaveAsMidi(int flag, String path);

  public static native boolean SaveItemAsMidi(String path);

  public static native int MidiFileSize(int slot);

  public static native int MidiFileSize();

  // Wave files (through the converter MIDIToWave beside the core); the sizes
  // are estimates in kilobytes of one pass without lead-in.
  public static native boolean SaveAsWave(int flag, String path);

  public static native boolean SaveItemAsWave(String path);

  public static native int WaveFileSize(int slot);

  public static native int WaveFileSize();

  // Timing of the practice parts.
  public static native int GetDuration(int practice);

  public static native void SetDuration(int practice, int preset);

  public static native int GetIncreaseBy(int practice);

  public static native void SetIncreaseBy(int practice, int value);

  public static native int GetAvartans(int practice);

  public static native void SetAvartans(int practice, int value);

  public static native int GetTempo(int practice);

  public static native void SetTempo(int practice, int preset);

  public static native int GetDeltaTempo(int practice);

  public static native void SetDeltaTempo(int practice, int delta);

  // The cells of the current item.
  public static native String GetAncestor(int cell);

  public static native String GetAncestorPath(int cell);

  public static native String GetAncestorFullPath(int cell);

  // Cell editing of the current item.
  public static native boolean UpdateCells(int first, int last, String text);

  public static native boolean UpdateCells(int first, int last);

  public static native boolean InsertCells(int index, int count);

  public static native boolean DeleteCells(int[] cells);

  public static native boolean MergeCells(int first, int last);

  public static native boolean SplitCells(int[] cells, int n);

  public static native boolean CellWidth(int first, int last, int numerator, int denominator);

  public static native int[] GetCellWidth(int first, int last);

  public static native boolean AppendRows(int n);

  public static native int[] GetBoundCells(int cell);

  public static native void RestoreCells(int[] cells);

  public static native void PropagateCells(int[] cells);

  public static native void RestoreItem(String item);

  public static native void PropagateItem(String item);

  public static native void RemoveUselessSpecifics(int cell);

  public static native String GetCellAlias(int cell);

  public static native void SetCellAlias(int cell, String text);

  public static native String GetCellVernacularAlias(int cell);

  public static native void SetCellVernacularAlias(int cell, String text);

  public static native String GetCellComments(int cell);

  public static native void SetCellComments(int cell, String text);

  public static native String GetMultiStroke(int cell);

  public static native String GetMultiStroke(String item);

  public static native void SetCellStrokesEmphasis(int cell, int value);

  public static native void SetCellStrokesPitch(int cell, int value);

  public static native void SetCellStrokesOctave(int cell, int value);

  public static native void SetCellStrokesStyle(int cell, String style);

  public static native String GetSingleStrokes(String strokes);

  public static native String GetSingleStrokeName(String stroke);

  public static native String GetSingleStrokeStyle(String stroke);

  public static native int GetSingleStrokeEmphasis(String stroke);

  public static native int GetSingleStrokePitch(String stroke);

  public static native int GetSingleStrokeOctave(String stroke);

  public static native String AddSingleStroke(String strokes, String sound, int emphasis, int pitch, int octave,
      String style);

  public static native boolean RemoveSingleStroke(String strokes, String stroke);

  public static native void RemoveAllSingleStrokes(String strokes);

  public static native String GetAllStrokeStyles(String instrument);

  public static native String AddStroke(String instrument, String folder, String name, String alias,
      String vernacularAlias, String comments);

  public static native String AddSequence(String instrument, String folder, String name, String comments, int beats,
      int wrapAt, int rows, int sam);

  public static native int GetWrapAt(String item);

  public static native int GetNrOfRows(String item);

  public static native int GetFromTempo(String item);

  public static native int GetToTempo(String item);

  public static native void SetNrOfBeats(String item, int beats);

  public static native void SetWrapAt(String item, int wrapAt);

  public static native void SetNrOfRows(String item, int rows);

  public static native void SetSam(String item, int sam);

  public static native void SetTempoRange(String item, int from, int to);

  public static native boolean AddNewNote(int a, int b);

  public static native boolean DeleteNote(int a, int b);

  public static native boolean MoveCellsBoundaries(int a, int b);

  public static native boolean MoveCellsBoundaries(int a, int b, fraction c);

  public static native boolean MoveNote(int a, int b, int c, int d);

  // ---- tracks and their arrangements

  public static native int AddTrack(int slot, String base, int channel, String patch, int sa, int signature,
      int volume, int pan);

  public static native boolean UpdateTrack(int slot, int track, String base, int channel, String patch, int sa,
      int signature, int volume, int pan);

  public static native boolean RemoveTrack(int slot, int track);

  public static native String GetTrackInstrument(int slot, int track);

  public static native int GetTrackChannel(int slot, int track);

  public static native int GetTrackSa(int slot, int track);

  public static native int GetTrackSignature(int slot, int track);

  public static native int GetTrackVolume(int slot, int track);

  public static native int GetTrackPan(int slot, int track);

  public static native boolean GetTrackAlternateChannel(int slot, int track);

  public static native void SetTrackAlternateChannel(int slot, int track, boolean flag);

  public static native boolean UsedChannel(int slot, int channel);

  public static native void ResetCompositionSa(int sa);

  public static native int GetLoopRepeats(int slot);

  public static native void SetLoopRepeats(int slot, int repeats);

  public static native String GetLoopPoints(int slot);

  public static native void SetLoopPoints(int slot, String points);

  public static native String AddTrackItem(int track, int duration);

  public static native boolean RenameTrackItem(int track, String item, int occurrence, String name);

  public static native int GetTrackItemDuration(int track, String item, int occurrence);

  public static native void SetTrackItemDuration(int track, String item, int occurrence, int duration);

  public static native boolean RemoveTrackItem(int track, String item, int occurrence);

  public static native boolean CreateLinkedCopies(int track, String item, int occurrence, int count);

  public static native String DetachLinkedCopy(int track, String item, int occurrence);

  public static native boolean CanPasteToTrack(int track, int position);

  public static native boolean PasteToTrack(int track, int position);

  public static native boolean CanMoveToTrack(int fromTrack, int position, int toTrack, String item,
      int occurrence);

  public static native boolean MoveTrackItem(int track, String item, int occurrence, int position);

  public static native String GetVolumePoints(String item);

  public static native void SetVolumePoints(String item, String points);

  // ---- clipboard and undo

  public static native void CancelCopy();

  public static native void SetCopyItem(String item);

  public static native boolean SetCutItem(String item);

  public static native void SetCopyFolder(String folder);

  public static native boolean SetCutFolder(String folder);

  public static native void SetCopyCells(int first, int last);

  public static native boolean SetCutCells(int first, int last);

  public static native void ToggleMoveFlag(boolean flag);

  public static native boolean CanPasteItem(String unused);

  public static native boolean PasteItem(String unused);

  public static native boolean CanPasteFolder(String folder);

  public static native boolean PasteFolder(String folder);

  public static native boolean CanPasteCells(int[] cells);

  public static native boolean PasteCells(int[] cells);

  public static native boolean PasteCells(int cell);

  public static native boolean CanUndo();

  public static native int Undo();
  public static native void AddSingleStrokes(String a, String b, int c, int d, int e);

  public static native String GetAllSingleStrokes(String unused);

  // Glides of the cells of the current item: X the interval, Y the span,
  // Depth the fifth value.
  public static native void SetMeend(int cell, int x, int y, int playNext, int function, int depth);

  public static native int GetMeendX(int cell);

  public static native int GetMeendY(int cell);

  public static native boolean GetMeendPlayNext(int cell);

  public static native int GetMeendFunction(int cell);

  public static native int GetMeendDepth(int cell);

  // Ragas, named by the handle of any folder of theirs.
  public static native boolean AddNewRaga(String base, String name, int thaat, int jati, int vadi, int[] moods,
      int[] aroha, int[] avaroha, int samvadi, int time);

  public static native boolean UpdateRaga(String folder, String name, int thaat, int jati, int vadi, int samvadi,
      int time, int[] moods);

  public static native boolean RemoveRaga(String folder);

  public static native String GetRagaName(String folder);

  public static native int GetRagaThaat(String folder);

  public static native int GetRagaJati(String folder);

  public static native int GetRagaVadi(String folder);

  public static native int GetRagaSamvadi(String folder);

  public static native int GetRagaTime(String folder);

  public static native int[] GetRagaMoods(String folder);

  public static native int[] GetRagaAroha(String folder);

  public static native int[] GetRagaAvaroha(String folder);
  // Playback.
  public static native void Play(int slot, int repeat);

  public static native void PlayCurrentItem(int repetitions, int startCell);

  public static native void PausePlayback();

  public static native void ResumePlayback();

  public static native void StopPlayback();

  public static native void StopAllPlayback();

  public static native void RewindPlayback();

  public static native int GetCurrentPlayPosition();

  public static native void SetCurrentPlayPosition(int position);

  public static native boolean GetMutedChannel(int channel);

  public static native void SetMutedChannel(int channel, boolean on);

  public static native boolean PlayScale(int[] notes);

  // The patch table.
  public static native String GetMIDIPatches();

  public static native boolean isPatchRhythmic(String patch);

  public static native String GetTrackMIDIPatch(int slot, int track);

  public static native boolean LoadMIDIParms();

  // The practice parts' tracks.
  public static native boolean PlayRhythmic(int practice);

  public static native boolean PlayMelodic(int practice);

  public static native boolean PlayTanpura(int practice);

  public static native boolean StopRhythmic(int practice);

  public static native boolean StopMelodic(int practice);

  public static native boolean StopTanpura(int practice);

  public static native String GetRhythmicInstrument(int practice);

  public static native void SetRhythmicInstrument(int practice, String name);

  public static native String GetMelodicInstrument(int practice);

  public static native void SetMelodicInstrument(int practice, String name);

  public static native String GetRhythmicCycles(int practice);

  public static native String GetRhythmicCycle(int practice);

  public static native void SetRhythmicCycle(int practice, String name);

  public static native String GetRagas(int practice);

  public static native String GetRaga(int practice);

  public static native void SetRaga(int practice, String name);

  public static native String GetTunes(int practice, String raga);

  public static native String GetTune(int practice);

  public static native void SetTune(int practice, String name);

  public static native int GetSa(int practice);

  public static native void SetSa(int practice, int sa);

  public static native int GetPracticePartVolume(int practice, int track);

  public static native void SetPracticePartVolume(int practice, int track, int volume);

  public static native int GetTanpuraSequence(int practice);

  public static native void SetTanpuraSequence(int practice, int n);

  public static native int GetTanpuraSpeed(int practice);

  public static native void SetTanpuraSpeed(int practice, int speed);

  public static native int GetFirstTanpuraString(int practice);

  public static native void SetFirstTanpuraString(int practice, int position);

  public static native boolean GetReciteMode(int practice);

  public static native void SetReciteMode(int practice, boolean on);

  public static native boolean GetReciteModeMelodic(int practice);

  public static native void SetReciteModeMelodic(int practice, boolean on);
  // Layouts of the views: the core builds them from createNewViewLayouts down.
  public static ViewLayouts createNewViewLayouts() {
    return new ViewLayouts();
  }

  public static native ViewLayouts RefreshLayouts(int view, int unused, int width);

  public static native ViewLayouts RefreshPracticeLayouts(int part, int unusedA, int unusedB, int unusedC);

  public static native ViewLayout RefreshPracticeLayout(int part, int track);

  public static native String GetPVPath(String name);

  public static native ViewElementFormat GetBVHeadersStyle();
}

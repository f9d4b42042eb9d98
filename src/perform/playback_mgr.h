// The playback manager: turns a request to play into a prepared performance
// (the composition rendered to "Default.mid" and one CVelaPlayerController
// for it with the banks its tracks use), and keeps the host informed while it
// plays: each sounding note becomes ShowCurrentlyPlayingElement of its view's
// element, the end becomes StopPerformance. It owns the patch table.
//
// Threads. Everything but the two callbacks runs on the host's calling
// thread. Note reports and the end arrive on the controller's reporter
// thread. One lock guards what both sides touch (the controller slot, its
// generation, the retired controllers, the highlight copy). Each prepared
// controller gets a new generation; a report or an end carrying an older one
// is ignored, so a late end never releases a newer performance. The end only
// moves the controller aside; controllers are destroyed on the host thread
// (the reporter cannot join itself), at the next host call or at shut-down.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "compose/performance_control.h"
#include "instruments/midi_patch.h"
#include "perform/highlight_map.h"
#include "perform/player_controller.h"
#include "platform/rw_cstring.h"

class TWComposition;
class TWCompositionsMgr;
class TWInstrumentTrack;
class TWPreferences;

class TWPlaybackMgr : public TWPerformanceControl {
 public:
  // Position units per beat exchanged with the host.
  static constexpr int kPositionUnitsPerBeat = 60;
  // Engine units per beat, and where the first beat of the music starts after
  // the two-beat lead-in.
  static constexpr int kUnitsPerBeat = 768;
  static constexpr int kFirstBeat = 2 * kUnitsPerBeat;

  // Renders a composition and writes it as a MIDI file; false when it cannot.
  using MidiWriter = std::function<bool(TWComposition& composition, const std::string& fileName)>;

  explicit TWPlaybackMgr(const TWPreferences& preferences);
  TWPlaybackMgr(const TWPlaybackMgr&) = delete;
  TWPlaybackMgr& operator=(const TWPlaybackMgr&) = delete;
  ~TWPlaybackMgr() override;

  void stopPerformance() override { release(); }
  void stopAndRewind() override { stopPlayback(); }

  TWPatchTable& patches() { return patches_; }
  const TWPatchTable& patches() const { return patches_; }

  // Where performances are written and banks are found (model paths);
  // "Default.mid" and ".\DLS\" unless changed.
  void setFiles(std::string midiFile, std::string bankDirectory);
  void setMidiWriter(MidiWriter writer) { midiWriter_ = std::move(writer); }
  // Tests render offline; the host plays in real time.
  void setSinkKind(CVelaSinkKind kind) { sinkKind_ = kind; }

  // ------------------------------------------------------------ performance
  // Renders and loads `composition` with the highlight copy of its view;
  // false (nothing done) when that composition is already prepared.
  bool prepare(TWComposition* composition, TWHighlightMapPtr layouts, int userByte);
  // prepare, then all channels (channel < 0) or only `channel`; true.
  bool play(TWComposition* composition, TWHighlightMapPtr layouts, int channel, int userByte);
  void playWithMutes(TWComposition* composition, TWHighlightMapPtr layouts, int userByte);
  // With a null composition: release and position 0. With a practice part
  // being played: mutes `channel`, releasing when all are muted. True.
  bool stopChannel(TWComposition* composition, int channel);
  // Stops and destroys the controller (when one exists); forgets the
  // composition. True.
  bool release();
  bool isPlaying();
  // The prepared composition is about to be destroyed (an item composition):
  // the manager keeps what it needs of it and stops comparing with it.
  void forgetComposition(const TWComposition* composition);
  // The track banks of `composition`, each followed by the names separator.
  RWCString soundBanks(const TWComposition& composition) const;
  void applyStartPosition();
  bool writeMidiFile(TWComposition* composition, const std::string& fileName);

  // ------------------------------------------------------------ host operations
  // Where Play, PlayCurrentItem and the practice tracks find their
  // compositions; without it they do nothing.
  void setCompositions(TWCompositionsMgr* compositions) { compositions_ = compositions; }
  // The highlight copy of view slot `view` (0 track view, 1 bol view, 2..4
  // practice views); the views install it, null until then.
  using HighlightSource = std::function<TWHighlightMapPtr(int view)>;
  void setHighlightSource(HighlightSource source) { highlightSource_ = std::move(source); }
  // Plays the composition of `slot`; repeat above 1 plays for 30 passes'
  // time. Nothing without a composition or a playable arrangement.
  void playSlot(std::int64_t slot, std::int32_t repeat);
  // Plays the current item (a sequence) alone on its channel, `repetitions`
  // times (30 when above 1), from `startCell` or, when it is negative, from
  // the cell of its sam. False when there is no current sequence.
  bool playCurrentItem(std::int32_t repetitions, std::int32_t startCell);
  // Track 0 (rhythm), 1 (melody) or 2 (drone) of practice part `part`; the
  // first one started renders the part, later ones only unmute their channel.
  bool playPracticeTrack(std::int64_t part, int track);
  // Mutes that track's channel; the last one stopped ends the performance.
  bool stopPracticeTrack(std::int64_t part, int track);
  void pausePlayback() { release(); }
  void stopPlayback() { stopChannel(nullptr, 0); }
  void stopAllPlayback() { release(); }
  void rewindPlayback();
  // Sixtieths of a beat from the first beat; loop passes are folded back.
  std::int32_t currentPlayPosition();
  // The host position of engine time `t` with that loop (no loop when the
  // span is empty or there are no repeats).
  static std::int32_t hostPosition(std::int64_t t, std::uint32_t loopStart, std::uint32_t loopEnd,
                                   std::uint32_t repeats);
  // The engine time a host position starts at (0 at the least).
  static std::uint32_t startPointOf(std::int32_t position);
  void setCurrentPlayPosition(std::int32_t position) { storedPosition_ = position; }
  // Channels 1..16; other numbers are refused (false, nothing changed).
  bool mutedChannel(int channel) const;
  bool setMutedChannel(int channel, bool muted);
  std::uint16_t mutedChannels() const { return mutedChannels_; }

  bool compositionPlay() const { return compositionPlay_; }
  void setCompositionPlay(bool on) { compositionPlay_ = on; }
  bool midiExport() const { return midiExport_; }
  void setMidiExport(bool on) { midiExport_ = on; }
  std::uint32_t loopStart() const { return loopStart_; }
  std::uint32_t loopEnd() const { return loopEnd_; }
  std::uint32_t loopRepeats() const { return loopRepeats_; }

  // ------------------------------------------------------------ practice settings
  // (playback_mgr_practice.cc) What the three tracks of practice part `part`
  // play: track 0 the rhythm, 1 the melody, 2 the drone. A missing part or
  // track gives "" or -1 (GetSa: 0 for a refused part number); the setters
  // stop the performance first (not the volume's) and then do nothing.
  RWCString practiceTrackName(std::int64_t part, int track) const;
  void setPracticeInstrument(std::int64_t part, int track, const RWCString& name);
  // The folders of the rhythm instrument's "Thekas\" ("Cycles\" for the
  // Carnatic tradition) holding a practice cycle for the part's tempo.
  std::string rhythmicCycles(std::int64_t part) const;
  RWCString rhythmicCycle(std::int64_t part) const;
  void setRhythmicCycle(std::int64_t part, const RWCString& name);
  // The root folders (one per raga) of the base named like the melody
  // track, across its libraries; "" without the part, track or base.
  std::string ragas(std::int64_t part) const;
  // The melody track's raga; "" without the track.
  RWCString raga(std::int64_t part) const;
  void setRaga(std::int64_t part, const RWCString& name);
  // The same for the melody instrument's "<raga>:Cycles\".
  std::string tunes(std::int64_t part, const RWCString& raga) const;
  RWCString tune(std::int64_t part) const;
  void setTune(std::int64_t part, const RWCString& name);
  std::int32_t practiceSa(std::int64_t part) const;
  // Every track's Sa; the drone takes the low-range tanpura below Sa 5,
  // else the mid range.
  void setPracticeSa(std::int64_t part, std::int32_t sa);
  std::int32_t practiceVolume(std::int64_t part, int track) const;
  void setPracticeVolume(std::int64_t part, int track, std::int32_t volume);
  // The drone patterns are the sequences of the drone library's
  // "Drones\" folder and its sub-folders, in the library's order; the
  // sequence number is the position of the drone's arrangement among them.
  std::int32_t tanpuraSequence(std::int64_t part) const;
  void setTanpuraSequence(std::int64_t part, std::int32_t n);
  // -100..100 around tempo 80: tempo = 80 + speed / 2.
  std::int32_t tanpuraSpeed(std::int64_t part) const;
  void setTanpuraSpeed(std::int64_t part, std::int32_t speed);
  // The scale position (1..12) of the first string: the note of the first
  // stroke of the drone arrangement's first cell.
  std::int32_t firstTanpuraString(std::int64_t part) const;
  void setFirstTanpuraString(std::int64_t part, std::int32_t position);

  // ------------------------------------------------------------ callbacks
  // On the reporter thread of the controller of `generation`.
  void noteReport(std::uint64_t generation, int channel, std::uint32_t ordinal);
  void segmentEnded(std::uint64_t generation);

  // For tests: the controller being played (host thread only), its generation.
  CVelaPlayerController* controller();
  std::uint64_t generation();

 private:
  std::unique_ptr<CVelaPlayerController> makeController(std::shared_ptr<const TWSmfSong> song, int userByte);
  // Takes the controller out (bumping the generation) with the retired ones;
  // the caller destroys them outside the lock, or retires them again when it
  // runs on a reporter thread.
  void dispose(std::vector<std::unique_ptr<CVelaPlayerController>> controllers);
  void reapRetired();

  TWComposition* practicePart(std::int64_t part) const;
  TWInstrumentTrack* practiceTrack(std::int64_t part, int track) const;

  TWHighlightMapPtr highlights(int view) const { return highlightSource_ ? highlightSource_(view) : nullptr; }

  const TWPreferences& preferences_;
  TWCompositionsMgr* compositions_ = nullptr;
  HighlightSource highlightSource_;
  TWPatchTable patches_;
  std::string midiFile_ = "Default.mid";
  std::string bankDirectory_ = ".\\DLS\\";
  MidiWriter midiWriter_;
  CVelaSinkKind sinkKind_ = CVelaSinkKind::realtime;

  // Host-thread state.
  const TWComposition* composition_ = nullptr;
  RWCString banks_;  // of the prepared composition, kept for a rewind
  std::uint16_t mutedChannels_ = 0;
  std::int32_t storedPosition_ = 0;
  bool compositionPlay_ = false;
  bool midiExport_ = false;
  std::uint32_t loopStart_ = 0, loopEnd_ = 0, loopRepeats_ = 0;

  // Shared with the reporter threads, under lock_.
  std::mutex lock_;
  std::unique_ptr<CVelaPlayerController> controller_;
  std::uint64_t generation_ = 0;
  TWHighlightMapPtr layouts_;
  bool highlighting_ = true;
  std::vector<std::unique_ptr<CVelaPlayerController>> retired_;
};

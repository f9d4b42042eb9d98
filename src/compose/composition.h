// A composition: instrument tracks with the settings of the whole (tempo,
// cycle length, playing time, tempo increase, loop points). The same class
// is the main composition, each of the three practice parts (rhythm, melody
// and drone tracks) and the composition built to play or export one item.
//
// The composition owns its tracks and its control track. It is stored as the
// one object of a ".vnc" (composition) or ".vnp" (practice part) file; see
// composition_file.h for reading and writing files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "compose/composition_services.h"
#include "compose/instrument_track.h"
#include "compose/track.h"
#include "model/fraction.h"
#include "model/owned_collections.h"
#include "model/version_tags.h"
#include "platform/rw_collectable_string.h"

class TWRhythmicItem;
class TWTrackRenderer;

class TWComposition : public RWCollectable {
  VELA_COLLECTABLE(TWComposition, 313)

 public:
  static constexpr const char* kVersionTag = kCurrentVersionTag;
  static constexpr const char* kItemCompositionName = "Current Item";
  static constexpr const char* kControlTrackName = "Control";
  static constexpr std::uint16_t kChannels = 16;

  // The default composition: no tracks, a control track "Control", and no
  // services (tracks added get no instrument or patch).
  TWComposition();
  explicit TWComposition(const TWCompositionServices& services);
  // The composition that plays `item` `repetitions` times: one track named
  // `trackName` playing the item (see TWInstrumentTrack), the item's tempo,
  // its length as the cycle, and the playing time those give (at least 1).
  TWComposition(const RWCString& trackName, TWRhythmicItem* item, std::uint32_t repetitions,
                const TWCompositionServices& services);
  // Copies the settings and each track's settings (TWInstrumentTrack's
  // copy: no instruments, no arrangements). Nothing copies compositions;
  // the slot needs it.
  TWComposition(const TWComposition& other);
  TWComposition& operator=(const TWComposition&) = delete;
  ~TWComposition() override;

  // ---- Tracks.
  std::size_t trackCount() const { return tracks_.entries(); }
  // Null out of range.
  TWInstrumentTrack* track(std::int64_t index) const;
  // "" out of range.
  RWCString trackName(std::int64_t index) const;
  // A new track playing a copy of the base named `name`, appended.
  TWInstrumentTrack* addTrack(const RWCString& name);
  // addTrack, then channel, patch, sa, signature (whole beats), volume and
  // pan, and the arrangement set up. The number of tracks; the track count
  // unchanged (nothing added) when the channel is above 15 or the signature
  // below 1.
  std::size_t addTrack(const RWCString& name, std::uint16_t channel, const RWCString& patchName, std::int32_t sa,
                       std::int32_t signature, std::int32_t volume, std::int32_t pan);
  // A new track for base `name` in the place of track `index`, keeping its
  // flags, sa, signature, volume, raga and channel; the old track is
  // destroyed. The new track owns a copy of the base with its library
  // (TWInstrumentTrack::takeBaseWithLibrary), or without a library when the
  // bases have none. Null (nothing changed) out of range.
  TWInstrumentTrack* replaceTrack(std::int64_t index, const RWCString& name);
  // False out of range.
  bool removeTrack(std::int64_t index);
  // Appends a track built elsewhere (owned from now on); it joins this
  // composition.
  TWInstrumentTrack* adoptTrack(std::unique_ptr<TWInstrumentTrack> track);

  // ---- Channels.
  bool channelUsed(std::uint16_t channel, bool alsoAlternates) const;
  void setSaOfAllTracks(std::int32_t sa);
  // The first track with an instrument, or null.
  TWInstrumentTrack* firstPlayableTrack() const;
  // The control track and one per track, two for a track whose alternate
  // channel differs from its channel.
  std::size_t midiTrackCount() const;
  // Tracks on channel 9 (the percussion channel of General MIDI) move to the
  // lowest channel no track uses; they stay when all are used.
  void moveOffChannel10();
  // Every alternate channel := the track's channel; then, when the
  // preferences allow alternate channels, each track that needs one gets the
  // lowest channel not used as channel or alternate (none free: its own).
  void assignAlternateChannels();
  // False for a practice part or without tracks; otherwise trims every
  // track to the longest used length (at least 4 units).
  bool equaliseTrackLengths();

  // ---- Rendering.
  // Fills the renderer's event lists: the tempo map, then every track in
  // order (their set-up events one after the other from half the lead-in),
  // then, with a lead-in, a fast tempo for it. Always true.
  bool render(TWTrackRenderer& renderer) const;

  // ---- Settings.
  const RWCollectableString& name() const { return name_; }
  void setName(const RWCString& name) { name_ = RWCollectableString(name); }
  const TWTrack& controlTrack() const { return controlTrack_; }
  // Beats per minute. Setting refuses (false, nothing changed) a tempo of 0
  // or less: playing times are divided by it.
  const LMFraction& tempo() const { return tempo_; }
  bool setTempo(const LMFraction& tempo);
  const LMFraction& spareFraction() const { return spareFraction_; }
  // Beats of one cycle of the tempo map; 0 or more (false otherwise).
  const LMFraction& cycleBeats() const { return cycleBeats_; }
  bool setCycleBeats(const LMFraction& beats);
  // Tenths of a second.
  std::int32_t duration() const { return duration_; }
  void setDuration(std::int32_t tenths) { duration_ = tenths; }
  std::int32_t increaseBy() const { return increaseBy_; }
  void setIncreaseBy(std::int32_t value) { increaseBy_ = value; }
  std::int32_t avartans() const { return avartans_; }
  void setAvartans(std::int32_t value) { avartans_ = value; }
  std::int32_t tempoIndex() const { return tempoIndex_; }
  void setTempoIndex(std::int32_t value) { tempoIndex_ = value; }
  std::uint32_t loopRepeats() const { return loopRepeats_; }
  const LMFraction& loopStart() const { return loopStart_; }
  const LMFraction& loopEnd() const { return loopEnd_; }
  // Refuses (false) a start after the end.
  bool setLoop(std::uint32_t repeats, const LMFraction& start, const LMFraction& end);

  const std::string& path() const { return path_; }
  void setPath(const std::string& path) { path_ = path; }
  bool dirty() const { return dirty_; }
  void setDirty(bool dirty) { dirty_ = dirty; }
  bool practicePart() const { return practicePart_; }
  void setPracticePart(bool practice) { practicePart_ = practice; }
  // The tag of the file read ("VN309" once read, and for a new one).
  const RWCollectableString& version() const { return version_; }
  // Set by reading a file whose tag is newer than kVersionTag: nothing past
  // the tag was read and the composition holds its defaults.
  bool fromNewerVersion() const { return fromNewerVersion_; }
  // The tag the file read began with; "" for a composition not read.
  const RWCString& fileVersion() const { return fileVersion_; }
  const TWCompositionServices& services() const { return services_; }

  // The tag; name; tracks; tempoIndex, duration, increaseBy, avartans;
  // control track; tempo, spareFraction, cycleBeats; loopRepeats,
  // loopStart, loopEnd. Always writes kVersionTag. Reading takes the loop
  // fields from "VN306" on, reads nothing past a newer tag, takes the
  // stream's TWCompositionServices (when set) as its own and assigns the
  // alternate channels. A stored tempo of 0 or less reads as 120.
  void saveGuts(RWvostream& out) const override;
  void restoreGuts(RWvistream& in) override;
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;

 private:
  bool allowsAlternateChannels() const;
  std::int32_t defaultVolume() const;

  RWCollectableString name_;
  TWOwnedOrdered<TWInstrumentTrack> tracks_;
  std::int32_t duration_ = 4;
  std::int32_t increaseBy_ = -1;
  std::int32_t avartans_ = 1;
  std::int32_t tempoIndex_ = 3;
  TWTrack controlTrack_{kControlTrackName, this};
  LMFraction tempo_{120};
  LMFraction spareFraction_{4};
  LMFraction cycleBeats_{0};
  std::string path_;
  bool dirty_ = false;
  bool practicePart_ = false;
  RWCollectableString version_{kVersionTag};
  std::uint32_t loopRepeats_ = 0;
  LMFraction loopStart_{1};
  LMFraction loopEnd_{1};
  bool fromNewerVersion_ = false;
  RWCString fileVersion_;
  TWCompositionServices services_;
};

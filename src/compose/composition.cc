/*
 * Keeps the tracks and settings of one piece consistent while they are built, edited, stored and
 * rendered. Tracks enter through adoptTrack, replaceTrack or restoreGuts, and each of these ties
 * the track to this object and to its own copy of the services. Main channels are settled first;
 * assignAlternateChannels then hands out what is left, and its result holds only until tracks or
 * channels change. Rendering reads this state without changing it and fills the renderer, tempo
 * map first.
 */
#include "compose/composition.h"

#include <algorithm>
#include <limits>

#include "compose/track_renderer.h"
#include "settings/preferences.h"
#include "model/rhythmic_sequence.h"
#include "platform/rw_stream.h"

TWComposition::TWComposition() = default;

TWComposition::TWComposition(const TWCompositionServices& services) : services_(services) {}

TWComposition::TWComposition(const RWCString& trackName, TWRhythmicItem* item, std::uint32_t repetitions,
                             const TWCompositionServices& services)
    : name_(kItemCompositionName),
      increaseBy_(0),
      avartans_(0),
      tempoIndex_(0),
      loopStart_(0),
      loopEnd_(0),
      services_(services) {
  // A null item, or one that is not a sequence, fails the cast and keeps the header's tempo of 120
  // and cycle of 0, which gives a duration of 1 below.
  if (auto* sequence = dynamic_cast<TWRhythmicSequence*>(item)) {
    if (sequence->tempo() > LMFraction(0)) tempo_ = sequence->tempo();
    cycleBeats_ = sequence->length();
  }
  try {
    // Beats times 600 over beats per minute gives tenths of a second: a cycle of 8 beats played
    // twice at tempo 120 is 8 * 2 * 600 / 120 = 80, or 8 seconds. The count is capped first so
    // that the cast to a signed type cannot turn it negative.
    duration_ = (cycleBeats_ * LMFraction(static_cast<std::int32_t>(std::min<std::uint32_t>(
                                   repetitions, std::numeric_limits<std::int32_t>::max()))) *
                 LMFraction(600) / tempo_)
                    .integerPart();
  } catch (const LMFractionError&) {
    // Longer than any performance can be.
    duration_ = std::numeric_limits<std::int32_t>::max();
  }
  if (duration_ <= 0) duration_ = 1;
  adoptTrack(std::make_unique<TWInstrumentTrack>(trackName, this, item, services_));
}

TWComposition::TWComposition(const TWComposition& other)
    : RWCollectable(other),
      name_(other.name_),
      duration_(other.duration_),
      increaseBy_(other.increaseBy_),
      avartans_(other.avartans_),
      tempoIndex_(other.tempoIndex_),
      controlTrack_(other.controlTrack_),
      tempo_(other.tempo_),
      spareFraction_(other.spareFraction_),
      cycleBeats_(other.cycleBeats_),
      path_(other.path_),
      dirty_(other.dirty_),
      practicePart_(other.practicePart_),
      version_(other.version_),
      loopRepeats_(other.loopRepeats_),
      loopStart_(other.loopStart_),
      loopEnd_(other.loopEnd_),
      services_(other.services_) {
  // Points the copied control track at this composition instead of the source.
  controlTrack_.setComposition(this);
  // The track list is left out of the initialisers and starts empty because it owns its members;
  // each track is copied and adopted, so the two compositions never share one.
  for (std::size_t i = 0; i < other.trackCount(); ++i)
    adoptTrack(std::make_unique<TWInstrumentTrack>(*other.tracks_.member(i)));
}

TWComposition::~TWComposition() = default;

// ---------------------------------------------------------------- tracks

TWInstrumentTrack* TWComposition::track(std::int64_t index) const {
  if (index < 0 || static_cast<std::uint64_t>(index) >= trackCount()) return nullptr;
  return tracks_.member(static_cast<std::size_t>(index));
}

RWCString TWComposition::trackName(std::int64_t index) const {
  TWInstrumentTrack* found = track(index);
  return found != nullptr ? RWCString(found->name()) : RWCString();
}

TWInstrumentTrack* TWComposition::adoptTrack(std::unique_ptr<TWInstrumentTrack> track) {
  if (track == nullptr) return nullptr;
  track->setComposition(this);
  // The track gets the address of this composition's own copy, not of the caller's struct, which
  // may be gone sooner.
  track->setServices(&services_);
  TWInstrumentTrack* added = track.release();
  tracks_.append(added);
  return added;
}

TWInstrumentTrack* TWComposition::addTrack(const RWCString& name) {
  return adoptTrack(std::make_unique<TWInstrumentTrack>(name, this, services_));
}

std::size_t TWComposition::addTrack(const RWCString& name, std::uint16_t channel, const RWCString& patchName,
                                    std::int32_t sa, std::int32_t signature, std::int32_t volume,
                                    std::int32_t pan) {
  // Checked before anything is created, so a caller can tell a refusal by the unchanged count.
  if (channel >= kChannels || signature < 1) return trackCount();
  TWInstrumentTrack* added = addTrack(name);
  added->setChannel(channel);
  added->setPatch(patchName);
  added->setSa(sa);
  added->setSignature(LMFraction(signature));
  added->setVolume(volume);
  added->setPan(pan);
  added->setUpArrangement();
  return trackCount();
}

TWInstrumentTrack* TWComposition::replaceTrack(std::int64_t index, const RWCString& name) {
  TWInstrumentTrack* old = track(index);
  if (old == nullptr) return nullptr;
  auto replacement = std::make_unique<TWInstrumentTrack>(name, this, services_);
  replacement->setServices(&services_);
  replacement->setFlags(old->flagA(), old->flagB(), old->flagC());
  replacement->setSa(old->sa());
  replacement->setSignature(old->signature());
  replacement->setVolume(old->volume());
  replacement->setRagaName(old->ragaName());
  replacement->setChannel(old->channel());
  // Starts equal to the main channel, so midiTrackCount counts this track once until
  // assignAlternateChannels picks another.
  replacement->setAlternateChannel(old->channel());
  // The practice operations choose what the new track plays from the base's
  // library; the copy made by name has none.
  replacement->takeBaseWithLibrary();
  RWOrdered& list = tracks_;
  // The slot is overwritten before the old track is deleted, so the list never holds a dangling
  // pointer.
  list[static_cast<std::size_t>(index)] = replacement.release();
  delete old;
  return track(index);
}

bool TWComposition::removeTrack(std::int64_t index) {
  if (track(index) == nullptr) return false;
  // Taking the pointer out of the list does not destroy the track, hence the delete; later tracks
  // move down one index.
  delete tracks_.removeAt(static_cast<std::size_t>(index));
  return true;
}

// ---------------------------------------------------------------- channels

bool TWComposition::channelUsed(std::uint16_t channel, bool alsoAlternates) const {
  for (std::size_t i = 0; i < trackCount(); ++i) {
    const TWInstrumentTrack* t = tracks_.member(i);
    if (t->channel() == channel || (alsoAlternates && t->alternateChannel() == channel)) return true;
  }
  return false;
}

void TWComposition::setSaOfAllTracks(std::int32_t sa) {
  for (std::size_t i = 0; i < trackCount(); ++i) tracks_.member(i)->setSa(sa);
}

TWInstrumentTrack* TWComposition::firstPlayableTrack() const {
  for (std::size_t i = 0; i < trackCount(); ++i)
    if (tracks_.member(i)->instrument() != nullptr) return tracks_.member(i);
  return nullptr;
}

std::size_t TWComposition::midiTrackCount() const {
  // Starts at 1 for the control track: three tracks, one of them with a separate alternate
  // channel, give 1 + 1 + 1 + 2 = 5.
  std::size_t count = 1;
  for (std::size_t i = 0; i < trackCount(); ++i) {
    const TWInstrumentTrack* t = tracks_.member(i);
    count += t->alternateChannel() != t->channel() ? 2 : 1;
  }
  return count;
}

void TWComposition::moveOffChannel10() {
  for (std::size_t i = 0; i < trackCount(); ++i) {
    TWInstrumentTrack* t = tracks_.member(i);
    if (t->channel() != 9) continue;
    for (std::uint16_t channel = 0; channel < kChannels; ++channel) {
      // Each move counts at once for the next search: with channel 0 taken and two tracks on 9,
      // the first goes to 1 and the second to 2. Channel 9 itself is never picked, as this track
      // still holds it. Alternates are not looked at here.
      if (!channelUsed(channel, false)) {
        t->setChannel(channel);
        break;
      }
    }
  }
}

bool TWComposition::allowsAlternateChannels() const {
  // Without preferences, the default of a fresh TWPreferences decides.
  return services_.preferences != nullptr ? services_.preferences->useAlternateChannels
                                          : TWPreferences().useAlternateChannels;
}

void TWComposition::assignAlternateChannels() {
  // Old alternates are dropped first; otherwise they would count as used in the search below and
  // block free channels.
  for (std::size_t i = 0; i < trackCount(); ++i) tracks_.member(i)->setAlternateChannel(tracks_.member(i)->channel());
  if (!allowsAlternateChannels()) return;
  for (std::size_t i = 0; i < trackCount(); ++i) {
    TWInstrumentTrack* t = tracks_.member(i);
    if (!t->needsAlternateChannel()) continue;
    for (std::uint16_t channel = 0; channel < kChannels; ++channel) {
      // Alternates given out earlier in this loop count as taken too: two tracks on 0 and 1 that
      // both need one get 2 and 3.
      if (!channelUsed(channel, true)) {
        t->setAlternateChannel(channel);
        break;
      }
    }
  }
}

bool TWComposition::equaliseTrackLengths() {
  if (practicePart_ || trackCount() == 0) return false;
  // The longest length must be known before any track is trimmed, hence two passes. Used lengths
  // 3, 10 and 7 trim all to 10; lengths 2 and 3 give the minimum, 4.
  std::int32_t length = 4;
  for (std::size_t i = 0; i < trackCount(); ++i) length = std::max(length, tracks_.member(i)->usedLength());
  for (std::size_t i = 0; i < trackCount(); ++i) tracks_.member(i)->trimLength(length);
  return true;
}

// ---------------------------------------------------------------- rendering

bool TWComposition::render(TWTrackRenderer& renderer) const {
  const std::int64_t leadIn = renderer.leadIn();
  // A lead-in of 200 starts the set-up events at tick 100. The same variable goes through every
  // track, and the lead-in tempo is placed 4 ticks past its final value.
  std::int64_t headerTick = leadIn / 2;
  renderer.buildTempoMap(*this);
  for (std::size_t i = 0; i < trackCount(); ++i) tracks_.member(i)->render(renderer, headerTick);
  // Set-up events need no time: the lead-in runs at the fastest tempo a
  // tempo event carries until the map's first entry takes over.
  if (leadIn > 4) renderer.addLeadInTempo(headerTick + 4, LMFraction(255));
  return true;
}

// ---------------------------------------------------------------- settings

bool TWComposition::setTempo(const LMFraction& tempo) {
  if (tempo <= LMFraction(0)) return false;
  tempo_ = tempo;
  return true;
}

bool TWComposition::setCycleBeats(const LMFraction& beats) {
  // Zero is allowed: it is the default, and a composition built for an item that is not a sequence
  // keeps it.
  if (beats < LMFraction(0)) return false;
  cycleBeats_ = beats;
  return true;
}

bool TWComposition::setLoop(std::uint32_t repeats, const LMFraction& start, const LMFraction& end) {
  // Equal points pass, as the defaults of 1 and 1 do.
  if (end < start) return false;
  loopRepeats_ = repeats;
  loopStart_ = start;
  loopEnd_ = end;
  return true;
}

// ---------------------------------------------------------------- persistence

void TWComposition::saveGuts(RWvostream& out) const {
  // This order is the file format, and restoreGuts must read the same sequence. The tag comes
  // first because it decides how the rest is read. The path and practice flag are not stored;
  // readCompositionFile sets them from the file's path.
  RWCollectable::saveGuts(out);
  RWCollectableString(kVersionTag).recursiveSaveOn(out);
  name_.recursiveSaveOn(out);
  tracks_.recursiveSaveOn(out);
  out << tempoIndex_ << duration_ << increaseBy_ << avartans_;
  controlTrack_.recursiveSaveOn(out);
  tempo_.recursiveSaveOn(out);
  spareFraction_.recursiveSaveOn(out);
  cycleBeats_.recursiveSaveOn(out);
  out << loopRepeats_;
  loopStart_.recursiveSaveOn(out);
  loopEnd_.recursiveSaveOn(out);
}

namespace {

// The file's tag is the stream's version while the composition is read (the
// tracks, instruments and items inside branch on it).
class VersionScope {
 public:
  explicit VersionScope(RWvistream& in) : in_(in), previous_(in.version()) {}
  VersionScope(const VersionScope&) = delete;
  VersionScope& operator=(const VersionScope&) = delete;
  // Runs on exceptions too, so a failed read does not leave the stream with this file's version.
  ~VersionScope() { in_.setVersion(previous_); }

 private:
  RWvistream& in_;
  RWCString previous_;
};

}  // namespace

void TWComposition::restoreGuts(RWvistream& in) {
  RWCollectable::restoreGuts(in);
  // Copied by value before the tracks are wired, since they get the address of this copy while the
  // stream's object may be a local of the caller, as in readComposition.
  if (const auto* services = in.services().get<TWCompositionServices>()) services_ = *services;
  VersionScope scope(in);
  version_.recursiveRestoreFrom(in);
  // Kept apart because version_ is overwritten with the current tag at the end; readComposition
  // reports this one.
  fileVersion_ = version_;
  in.setVersion(version_);
  // Tags compare as text: with a current tag of VN309, a file tagged VN310 is newer and one tagged
  // VN306 is not.
  fromNewerVersion_ = RWCString(kVersionTag) < RWCString(version_);
  if (!fromNewerVersion_) {
    name_.recursiveRestoreFrom(in);
    tracks_.recursiveRestoreFrom(in);
    for (std::size_t i = 0; i < trackCount(); ++i) {
      tracks_.member(i)->setComposition(this);
      tracks_.member(i)->setServices(&services_);
    }
    in >> tempoIndex_ >> duration_ >> increaseBy_ >> avartans_;
    controlTrack_.recursiveRestoreFrom(in);
    controlTrack_.setComposition(this);
    tempo_.recursiveRestoreFrom(in);
    // Playing times are divided by the tempo.
    if (tempo_ <= LMFraction(0)) tempo_ = LMFraction(120);
    spareFraction_.recursiveRestoreFrom(in);
    cycleBeats_.recursiveRestoreFrom(in);
    // Tests the version set on the stream above. For an older file the loop fields stay as they
    // were, in a new composition 0 repeats from 1 to 1.
    if (in.readsAtLeast("VN306")) {
      in >> loopRepeats_;
      loopStart_.recursiveRestoreFrom(in);
      loopEnd_.recursiveRestoreFrom(in);
    }
  }
  // Must follow the services and tracks, since it needs the preferences and every main channel.
  assignAlternateChannels();
  version_ = RWCollectableString(kVersionTag);
}

// The play operations of the host: a composition slot, the current item and
// the practice tracks.
#include <limits>

#include "compose/composition.h"
#include "compose/compositions_mgr.h"
#include "compose/instrument_track.h"
#include "instruments/instrument.h"
#include "library/factory.h"
#include "model/fraction.h"
#include "model/rhythmic_cycle.h"
#include "model/rhythmic_sequence.h"
#include "perform/playback_mgr.h"

namespace {

// The playing time in tenths of a second of `passes` passes of `arrangement`.
std::int32_t durationOf(const TWRhythmicSequence& arrangement, std::int32_t passes, const LMFraction& tempo) {
  try {
    // Length in beats over beats per minute gives minutes, and 600 turns minutes into tenths of a
    // second. An arrangement of 16 beats played 30 times at tempo 120 gives 16 * 30 * 600 / 120 =
    // 2400, four minutes.
    return (arrangement.length() * LMFraction(passes) * LMFraction(600) / tempo).integerPart();
  } catch (const LMFractionError&) {
    // Fraction arithmetic that throws is answered with the largest duration, so a caller gets a
    // number and no exception.
    return std::numeric_limits<std::int32_t>::max();
  }
}

}  // namespace

// Each lookup that finds nothing ends the call before the composition is changed. The first
// playable track stands for the whole composition when its duration is worked out.
void TWPlaybackMgr::playSlot(std::int64_t slot, std::int32_t repeat) {
  if (compositions_ == nullptr) return;
  TWComposition* composition = compositions_->composition(slot);
  if (composition == nullptr) return;
  const TWInstrumentTrack* track = composition->firstPlayableTrack();
  const TWRhythmicSequence* arrangement = track != nullptr ? track->arrangement() : nullptr;
  if (arrangement == nullptr) return;
  // A repeat above 1 counts as 30 passes whatever its value, while 1 or less is passed on as it
  // is. For 16 beats at tempo 120, repeat 1 gives 80 tenths of a second and repeat 5 gives 2400.
  composition->setDuration(durationOf(*arrangement, repeat > 1 ? 30 : repeat, composition->tempo()));
  composition->assignAlternateChannels();
  compositionPlay_ = true;
  playWithMutes(composition, highlights(0), 0);
}

// Wraps the current item in a temporary one-item composition, plays that and drops it again. True
// means that an item was found and handed to play; the result of play itself is not passed on.
bool TWPlaybackMgr::playCurrentItem(std::int32_t repetitions, std::int32_t startCell) {
  if (compositions_ == nullptr) return false;
  TWRhythmicSequence* item = compositions_->currentSequence();
  if (item == nullptr) return false;
  std::uint32_t start = 0;
  // A negative startCell means that the caller names no cell: a rhythmic cycle then begins at its
  // samCell and any other sequence at cell 0. The item's own start cell is set just for an
  // explicit choice.
  if (startCell >= 0) {
    item->setStartCell(startCell);
    start = static_cast<std::uint32_t>(startCell);
  } else if (const auto* cycle = dynamic_cast<const TWRhythmicCycle*>(item)) {
    start = static_cast<std::uint32_t>(cycle->samCell());
  }
  // The track is named as the host names the item's base, so it finds that
  // base's patch.
  const TWFactory* library = item->library();
  const TWInstrument* instrument = library != nullptr ? library->owner() : nullptr;
  RWCString trackName = instrument != nullptr ? RWCString(instrument->name()) : RWCString();
  if (instrument != nullptr && compositions_->currentInstrument() == instrument) {
    trackName = compositions_->currentBaseName();
  }
  // Fewer than two repetitions become one pass and anything else becomes 30, the same figure
  // playSlot uses.
  auto composition = std::make_unique<TWComposition>(trackName, item, repetitions < 2 ? 1u : 30u,
                                                     compositions_->compositionServices());
  composition->setPracticePart(true);
  const TWInstrumentTrack* track = composition->track(0);
  compositionPlay_ = false;
  play(composition.get(), startingAtCell(highlights(1), start), track != nullptr ? track->channel() : -1, 0);
  // The item composition goes now; the performance keeps what it needs.
  forgetComposition(composition.get());
  composition.reset();
  // The item outlives this call, so the start cell set above is cleared once play has returned;
  // otherwise the choice would stay on the item.
  item->setStartCell(-1);
  return true;
}

// Plays one track of a practice part on that track's channel. The highlight slot is the practice
// slot plus one.
bool TWPlaybackMgr::playPracticeTrack(std::int64_t part, int index) {
  if (compositions_ == nullptr) return false;
  TWComposition* composition = compositions_->composition(TWCompositionsMgr::practiceSlot(part));
  if (composition == nullptr) return false;
  TWInstrumentTrack* rhythm = composition->track(0);
  TWInstrumentTrack* melody = composition->track(1);
  // The melody takes over the rhythm's tempo before either track plays, even when index names
  // another track. If one of the two has no arrangement, both tempos stay as they are.
  if (rhythm && melody && rhythm->arrangement() && melody->arrangement()) {
    melody->arrangement()->setTempo(rhythm->arrangement()->tempo());
  }
  const TWInstrumentTrack* track = composition->track(index);
  if (track == nullptr) return false;
  // Channels are handed out just while nothing plays. Tracks of one part can be started one after
  // another, and stopPracticeTrack finds a sounding track by its channel, so the numbers must not
  // move during a performance.
  if (!isPlaying()) composition->assignAlternateChannels();
  compositionPlay_ = false;
  return play(composition, highlights(static_cast<int>(TWCompositionsMgr::practiceSlot(part)) + 1), track->channel(),
              0);
}

bool TWPlaybackMgr::stopPracticeTrack(std::int64_t part, int index) {
  if (compositions_ == nullptr) return false;
  TWComposition* composition = compositions_->composition(TWCompositionsMgr::practiceSlot(part));
  const TWInstrumentTrack* track = composition != nullptr ? composition->track(index) : nullptr;
  if (track == nullptr) return false;
  return stopChannel(composition, track->channel());
}

/*
 * Derives flat views of a finished render: its event lists in file order, its notes numbered per
 * channel, and its event total.
 */
#include "perform/rendered_composition.h"

#include <algorithm>
#include <map>

// The pointers refer into this object, so they dangle once it is destroyed or its tracks vector
// reallocates.
std::vector<const TWMIDITrack*> TWRenderedComposition::fileTracks() const {
  std::vector<const TWMIDITrack*> lists{&control};
  for (const TWRenderedTrack& track : tracks) {
    lists.push_back(&track.midi);
    if (track.hasAlternate()) lists.push_back(&track.alternate);
  }
  return lists;
}

std::vector<TWRenderedComposition::NumberedNote> TWRenderedComposition::numberedNotes() const {
  std::vector<NumberedNote> all;
  for (const TWRenderedTrack& track : tracks)
    for (const TWRenderedNote& note : track.notes) all.push_back(NumberedNote{note, track.trackIndex, 0});
  // Repeated passes and several tracks leave the list out of time order. Stability keeps notes of
  // one tick in track order, which makes their numbers repeatable.
  std::stable_sort(all.begin(), all.end(),
                   [](const NumberedNote& a, const NumberedNote& b) { return a.note.tick < b.note.tick; });
  std::map<std::uint16_t, std::uint32_t> counts;
  // A new channel's counter starts at zero, so its first note becomes 1.
  for (NumberedNote& numbered : all) numbered.number = ++counts[numbered.note.trackChannel];
  return all;
}

std::size_t TWRenderedComposition::eventCount() const {
  std::size_t count = 0;
  for (const TWMIDITrack* list : fileTracks()) count += list->events().size();
  return count;
}

// The written forms of a semitone: its short letter and its names in the
// Hindustani and the Carnatic tradition, each also in the vernacular display
// font's encoding. The vernacular texts are passed on byte for byte; the core
// never interprets them.
//
// The twelve semitone forms and the komal and tivra marks are fixed data of
// the program, so they live here as constants; the note-name manager holds its
// own copies and TWSwar's name operations read the same constants.
#pragma once

#include "platform/rw_collectable_string.h"

struct TWSwarAlias {
  RWCollectableString letter;
  RWCollectableString hindustaniName;
  RWCollectableString hindustaniVernacular;
  RWCollectableString carnaticName;
  RWCollectableString carnaticVernacular;

  // The forms of semitone `index` (position - 1, 0 to 11); null outside that range.
  static const TWSwarAlias* semitone(int index);
  // The marks added to the label and full name of a komal or tivra note.
  static const TWSwarAlias& komalMark();
  static const TWSwarAlias& tivraMark();
};

/*
 * Stores a note reference and then its offset, and reads both back in that order, the note through
 * TWSwarManager.
 */
#include "model/delta_pitch.h"

#include "library/swar_manager.h"
#include "platform/rw_stream.h"

void TWDeltaPitch::saveGuts(RWvostream& out) const {
  RWCollectable::saveGuts(out);
  out << note_;
  out << delta_;
}

void TWDeltaPitch::restoreGuts(RWvistream& in) {
  RWCollectable::restoreGuts(in);
  note_ = TWSwarManager::restoreNote(in);
  in >> delta_;
}

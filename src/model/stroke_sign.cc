/*
 * Streams the base part, the sign, then the value; both methods must keep this order to match.
 */
#include "model/stroke_sign.h"

#include "platform/rw_collectable_string.h"
#include "platform/rw_stream.h"

void TWStrokeSign::saveGuts(RWvostream& out) const {
  RWCollectable::saveGuts(out);
  out << sign_;
  value_.recursiveSaveOn(out);
}

void TWStrokeSign::restoreGuts(RWvistream& in) {
  RWCollectable::restoreGuts(in);
  in >> sign_;
  value_.recursiveRestoreFrom(in);
}

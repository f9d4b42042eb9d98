// What compositions and tracks need from the running program: the
// preferences (default volume and Sa, alternate channels), the bases whose
// instruments new tracks copy, the patch table tracks find their patches in,
// and the managers readers of a composition file reach through the stream.
//
// Every member may be null: a track then gets no instrument or no patch, and
// the preferences' defaults stand in for missing preferences. The objects
// named must outlive every composition built or read with them.
#pragma once

class TWComponentsMgr;
class TWPatchTable;
class TWPreferences;
class TWStrokesManager;
class TWSwarManager;

struct TWCompositionServices {
  const TWPreferences* preferences = nullptr;
  TWComponentsMgr* bases = nullptr;
  const TWPatchTable* patches = nullptr;
  TWSwarManager* notes = nullptr;
  TWStrokesManager* strokes = nullptr;
};

// How a render is asked for: playing (with the two-beat lead-in) or a MIDI
// file export (without it unless the preferences include it, with the
// export patch type, repeating a main composition up to the tempo map's
// end), whether it lists the notes it starts, and the preferences that
// shape the events.
#pragma once

class TWPreferences;

struct TWRenderOptions {
  // A MIDI file export (the playback manager's midiExport).
  bool midiExport = false;
  // The main composition is being played (compositionPlay).
  bool compositionPlay = false;
  // Whether each track lists the notes it starts (TWRenderedTrack::notes).
  // A render made only to be written as a file leaves them out: the events
  // are the same, and four hours of practice list a quarter million notes.
  bool listNotes = true;
  // Base velocity, pitch adjustment, export patch type and the lead-in
  // choice; null: the defaults.
  const TWPreferences* preferences = nullptr;
};

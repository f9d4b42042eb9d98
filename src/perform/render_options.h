// How a render is asked for: playing (with the two-beat lead-in) or a MIDI
// file export (without it unless the preferences include it, with the
// export patch type, repeating a main composition up to the tempo map's
// end), and the preferences that shape the events.
#pragma once

class TWPreferences;

struct TWRenderOptions {
  // A MIDI file export (the playback manager's midiExport).
  bool midiExport = false;
  // The main composition is being played (compositionPlay).
  bool compositionPlay = false;
  // Base velocity, pitch adjustment, export patch type and the lead-in
  // choice; null: the defaults.
  const TWPreferences* preferences = nullptr;
};

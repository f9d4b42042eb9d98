// The accessors of the running core's long-lived managers.
//
// The managers are ordinary classes gathered in one TWCore (host/core.h),
// which tests construct fresh; only this file makes the library's instance.
// It is a function-local static, built on first use (thread-safe, once) and
// destroyed at library unload, its members in the reverse order of
// construction. Only export shims call these accessors; nothing else under
// src/ reaches a manager through them.
#pragma once

class TWComponentsMgr;
class TWCompositionsMgr;
class TWCore;
class TWMidiExporter;
class TWPlaybackMgr;
class TWPracticeTiming;
class TWPreferences;
class TWStrokesManager;
class TWSwarManager;

TWCore& core();

// The user's settings; built first, destroyed last.
TWPreferences& preferences();
// The 132 shared notes and their names.
TWSwarManager& swarManager();
// The tables of legacy strokes while old files are converted.
TWStrokesManager& strokesManager();
// The loaded bases, their component files and aliases.
TWComponentsMgr& componentsMgr();
// The compositions, the selection, layouts, clipboard and undo.
TWCompositionsMgr& compositionsMgr();
// The practice parts' timing settings.
TWPracticeTiming& practiceTiming();
// The MIDI file exports.
TWMidiExporter& midiExporter();
// The performance, the patch table and the practice settings.
TWPlaybackMgr& playbackMgr();

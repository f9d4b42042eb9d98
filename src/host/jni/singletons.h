// The accessors of the running core's long-lived managers.
//
// The managers are ordinary classes that tests construct fresh; only this
// file makes one instance of each for the library. Each accessor returns a
// function-local static, so the first call builds the object (thread-safe,
// once) and the object is destroyed at library unload in the reverse order of
// construction.
//
// Rules for an accessor:
//  - It first calls the accessors of every manager its object uses, even if
//    the constructor does not need them yet. That builds those first, so they
//    are destroyed after it, and a destructor that saves files still finds the
//    preferences and bases it writes with.
//  - Only export shims call accessors; nothing under src/ other than this
//    folder reaches a manager through one, so the managers stay testable.
//  - The start-up order is preferences, note names, strokes, bases,
//    compositions, playback; an accessor that follows the first rule keeps it.
//
// The pattern, in singletons.cc:
//   TWPreferences& preferences() {
//     static TWPreferences instance;
//     return instance;
//   }
//   TWCompositionsMgr& compositionsMgr() {
//     preferences(); swarManager(); strokesManager(); componentsMgr();
//     static TWCompositionsMgr instance;
//     return instance;
//   }
// Each accessor is declared below as its manager joins the library.
#pragma once

class TWCompositionsMgr;
class TWComponentsMgr;
class TWPreferences;
class TWStrokesManager;
class TWSwarManager;

// The user's settings; built first, destroyed last.
TWPreferences& preferences();
// The 132 shared notes and their names.
TWSwarManager& swarManager();
// The tables of legacy strokes while old files are converted.
TWStrokesManager& strokesManager();
// The loaded bases, their component files and aliases.
TWComponentsMgr& componentsMgr();
// The selection and, as they join, compositions, layouts, clipboard, undo.
TWCompositionsMgr& compositionsMgr();

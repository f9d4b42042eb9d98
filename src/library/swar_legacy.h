// The note layout of files older than "VN300". Kept apart from TWSwar so that
// the current reader stays the plain mirror of its writer.
#pragma once

#include "library/swar.h"

class RWvistream;

// Reads two strings, komal, key, a string, position, octave, a string, tivra
// and two strings. The strings are owned by value in those files; they are read
// into `texts`, which the caller keeps until the stream is done. Throws
// RWStreamError subclasses on truncated or corrupt bytes.
TWSwarFields readLegacySwarFields(RWvistream& in, TWSwarLegacyTexts& texts);

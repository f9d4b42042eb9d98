// Where the code that is running was loaded from, so that programs installed
// beside the core (the wave converter) are found wherever the core is.
#pragma once

#include <string>

// The directory of the file (shared library or program) that holds the core's
// code, as a native absolute path without a trailing separator; "" when the
// system cannot tell.
std::string coreModuleDirectory();

// The version tag every stored file begins with. Writers always write the
// newest layout under this tag; readers compare the tag they read with the
// tags at which a layout changed, and refuse a file whose tag sorts after it
// (it was written by a newer version of the program).
#pragma once

inline constexpr const char* kCurrentVersionTag = "VN309";

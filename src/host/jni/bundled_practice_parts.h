// The practice parts bundled with the host library: the files "Part1.vnp" to
// "Part3.vnp" the build generates (tools/make_practice, docs/practice_parts.md),
// compiled in, so that a working directory without them, even one without
// any base, starts with the same three parts.
#pragma once

#include <cstdint>
#include <string_view>

// The bytes of part `number` (1 to 3) as its file holds them; empty for any
// other number.
std::string_view bundledPracticePart(std::int64_t number);

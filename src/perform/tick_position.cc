/*
 * Lifts the 32-bit fractions into a small 128-bit fraction type, multiplies, divides and adds them
 * there, and turns the result into a whole number once, at the end. Both entry points answer a
 * zero multiplier first, because the division below needs a non-zero divisor.
 */
#include "perform/tick_position.h"

#include <limits>

namespace {

constexpr std::int64_t kTicksPerBeat = 480;

TWInt128 magnitude(TWInt128 v) { return v < 0 ? -v : v; }

// Euclid's algorithm on magnitudes. Two zeros give 1, so callers can divide by the result.
TWInt128 gcd(TWInt128 a, TWInt128 b) {
  a = magnitude(a);
  b = magnitude(b);
  while (b != 0) {
    const TWInt128 r = a % b;
    a = b;
    b = r;
  }
  return a == 0 ? 1 : a;
}

// A fraction of 128-bit integers, kept in lowest terms, denominator > 0.
struct Wide {
  TWInt128 num = 0;
  TWInt128 den = 1;

  static Wide of(const LMFraction& f) { return Wide{f.numerator(), f.denominator()}; }
  Wide reduced() const {
    const TWInt128 g = gcd(num, den);
    return Wide{num / g, den / g};
  }
  friend Wide operator*(const Wide& a, const Wide& b) {
    // Cancel across first so the products stay small.
    const TWInt128 g1 = gcd(a.num, b.den);
    // For 3/4 × 2/9, g1 is 3 and g2 is 2, which leaves 1/2 × 1/3 = 1/6.
    const TWInt128 g2 = gcd(b.num, a.den);
    return Wide{(a.num / g1) * (b.num / g2), (a.den / g2) * (b.den / g1)}.reduced();
  }
  friend Wide operator/(const Wide& a, const Wide& b) {
    Wide inverse{b.den, b.num};
    // Moves the sign to the numerator, since gcd and whole rely on a positive denominator.
    if (inverse.den < 0) inverse = Wide{-inverse.num, -inverse.den};
    return a * inverse;
  }
  friend Wide operator+(const Wide& a, const Wide& b) {
    const TWInt128 g = gcd(a.den, b.den);
    // Uses the least common denominator: 1/6 + 1/4 has g = 2 and gives (2 + 3)/12.
    return Wide{a.num * (b.den / g) + b.num * (a.den / g), a.den / g * b.den}.reduced();
  }
  // Toward zero, limited to the 64-bit range.
  std::int64_t whole() const {
    const TWInt128 w = num / den;
    if (w > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
    if (w < std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(w);
  }
};

}  // namespace

std::int64_t tickAt(std::int64_t leadIn, const TWPassPlace& place, const LMFraction& a, const LMFraction& b) {
  if (place.multiplier.numerator() == 0) return leadIn;
  const Wide beat{kTicksPerBeat, 1};
  // The multiplier divides only the offset inside the pass. Pass 2, length 4, a × b = 2 and
  // multiplier 2 give 3840 + 480 = 4320 ticks after the lead-in.
  const Wide sum =
      Wide::of(place.pass) * Wide::of(place.length) * beat + Wide::of(a) * Wide::of(b) * beat / Wide::of(place.multiplier);
  const std::int64_t ticks = sum.whole();
  return ticks < 0 ? leadIn : leadIn + ticks;
}

std::int64_t passTicks(const LMFraction& length, const LMFraction& widths, const LMFraction& multiplier) {
  if (multiplier.numerator() == 0) return 0;
  return (Wide::of(length) * Wide::of(widths) * Wide{kTicksPerBeat, 1} / Wide::of(multiplier)).whole();
}

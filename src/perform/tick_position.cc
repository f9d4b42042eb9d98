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
    const TWInt128 g2 = gcd(b.num, a.den);
    return Wide{(a.num / g1) * (b.num / g2), (a.den / g2) * (b.den / g1)}.reduced();
  }
  friend Wide operator/(const Wide& a, const Wide& b) {
    Wide inverse{b.den, b.num};
    if (inverse.den < 0) inverse = Wide{-inverse.num, -inverse.den};
    return a * inverse;
  }
  friend Wide operator+(const Wide& a, const Wide& b) {
    const TWInt128 g = gcd(a.den, b.den);
    return Wide{a.num * (b.den / g) + b.num * (a.den / g), a.den / g * b.den}.reduced();
  }
  std::int64_t whole() const;
};

// Whether the product of two values below this bound fits 128 bits.
constexpr TWInt128 kProductBound = TWInt128{1} << 62;

bool small(TWInt128 v) { return magnitude(v) < kProductBound; }

bool fits64(TWInt128 v) {
  return v >= std::numeric_limits<std::int64_t>::min() && v <= std::numeric_limits<std::int64_t>::max();
}

std::int64_t wholeOf(TWInt128 num, TWInt128 den) {
  const TWInt128 w = num / den;
  if (w > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
  if (w < std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(w);
}

std::int64_t Wide::whole() const { return wholeOf(num, den); }

// The two terms of tickAt as plain quotients, the second with a positive
// denominator.
struct Terms {
  TWInt128 num1 = 0;
  TWInt128 den1 = 1;
  TWInt128 num2 = 0;
  TWInt128 den2 = 1;
};

void passTerm(const TWPassPlace& place, Terms& terms) {
  terms.num1 = TWInt128{place.pass.numerator()} * place.length.numerator() * kTicksPerBeat;
  terms.den1 = TWInt128{place.pass.denominator()} * place.length.denominator();
}

void offsetTerm(const TWPassPlace& place, const LMFraction& a, const LMFraction& b, Terms& terms) {
  const LMFraction& m = place.multiplier;
  terms.num2 = TWInt128{a.numerator()} * b.numerator() * kTicksPerBeat * m.denominator();
  terms.den2 = TWInt128{a.denominator()} * b.denominator() * m.numerator();
  if (terms.den2 < 0) {
    terms.num2 = -terms.num2;
    terms.den2 = -terms.den2;
  }
}

// tickAt sums the terms exactly when each part is below this bound; the
// split terms are only given within it, and then below 2^62 each, so their
// sum is the same exact tick.
bool exact(TWInt128 num, TWInt128 den) { return small(num) && small(den); }

}  // namespace

bool passStartTicks(const TWPassPlace& place, std::int64_t& passStart) {
  Terms terms;
  passTerm(place, terms);
  if (!exact(terms.num1, terms.den1) || terms.num1 < 0) return false;
  // Below 2^62, so in 64 bits: a 128-bit division is a library call.
  const auto num = static_cast<std::int64_t>(terms.num1);
  const auto den = static_cast<std::int64_t>(terms.den1);
  if (num % den != 0) return false;
  passStart = num / den;
  return true;
}

bool offsetTicks(const TWPassPlace& place, const LMFraction& a, const LMFraction& b, std::int64_t& offset) {
  if (place.multiplier.numerator() == 0) return false;
  Terms terms;
  offsetTerm(place, a, b, terms);
  if (!exact(terms.num2, terms.den2) || terms.num2 < 0) return false;
  offset = static_cast<std::int64_t>(terms.num2) / static_cast<std::int64_t>(terms.den2);
  return true;
}

std::int64_t tickAt(std::int64_t leadIn, const TWPassPlace& place, const LMFraction& a, const LMFraction& b) {
  if (place.multiplier.numerator() == 0) return leadIn;
  // The two terms as plain quotients; summed over their common product
  // when that fits (every ordinary position), so one division does.
  Terms terms;
  passTerm(place, terms);
  offsetTerm(place, a, b, terms);
  const auto [num1, den1, num2, den2] = terms;
  if (small(num1) && small(den1) && small(num2) && small(den2)) {
    const TWInt128 num = num1 * den2 + num2 * den1;
    const TWInt128 den = den1 * den2;
    // A 128-bit division is a library call several times slower than a
    // 64-bit one, and ordinary positions fit 64 bits.
    const std::int64_t ticks = fits64(num) && fits64(den)
                                   ? static_cast<std::int64_t>(num) / static_cast<std::int64_t>(den)
                                   : wholeOf(num, den);
    return ticks < 0 ? leadIn : leadIn + ticks;
  }
  const Wide beat{kTicksPerBeat, 1};
  const Wide sum =
      Wide::of(place.pass) * Wide::of(place.length) * beat + Wide::of(a) * Wide::of(b) * beat / Wide::of(place.multiplier);
  const std::int64_t ticks = sum.whole();
  return ticks < 0 ? leadIn : leadIn + ticks;
}

std::int64_t passTicks(const LMFraction& length, const LMFraction& widths, const LMFraction& multiplier) {
  if (multiplier.numerator() == 0) return 0;
  // The same exact quotient, unreduced, when it fits 64 bits (a pass of an
  // ordinary arrangement at an ordinary tempo).
  const TWInt128 num = TWInt128{length.numerator()} * widths.numerator() * kTicksPerBeat * multiplier.denominator();
  const TWInt128 den = TWInt128{length.denominator()} * widths.denominator() * multiplier.numerator();
  if (small(num) && small(den)) return static_cast<std::int64_t>(num) / static_cast<std::int64_t>(den);
  return (Wide::of(length) * Wide::of(widths) * Wide{kTicksPerBeat, 1} / Wide::of(multiplier)).whole();
}

#include "perform/tick_position.h"

#include <limits>

namespace {

constexpr std::int64_t kTicksPerBeat = 480;

TWInt128 magnitude(TWInt128 v) { return v < 0 ? -v : v; }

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

}  // namespace

std::int64_t tickAt(std::int64_t leadIn, const TWPassPlace& place, const LMFraction& a, const LMFraction& b) {
  if (place.multiplier.numerator() == 0) return leadIn;
  // The two terms as plain quotients; summed over their common product
  // when that fits (every ordinary position), so one division does.
  const LMFraction& m = place.multiplier;
  const TWInt128 num1 = TWInt128{place.pass.numerator()} * place.length.numerator() * kTicksPerBeat;
  const TWInt128 den1 = TWInt128{place.pass.denominator()} * place.length.denominator();
  TWInt128 num2 = TWInt128{a.numerator()} * b.numerator() * kTicksPerBeat * m.denominator();
  TWInt128 den2 = TWInt128{a.denominator()} * b.denominator() * m.numerator();
  if (den2 < 0) {
    num2 = -num2;
    den2 = -den2;
  }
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
  return (Wide::of(length) * Wide::of(widths) * Wide{kTicksPerBeat, 1} / Wide::of(multiplier)).whole();
}

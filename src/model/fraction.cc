#include "model/fraction.h"

#include <cstddef>
#include <numeric>
#include <string>
#include <string_view>

#include "platform/rw_ctokenizer.h"
#include "platform/rw_stream.h"

namespace {

// A sum of two cross products needs 65 bits; GCC and Clang both provide this.
__extension__ typedef __int128 Wide;

constexpr std::uint64_t kMaxPositive = 0x7FFFFFFFu;
constexpr std::uint64_t kMaxNegative = 0x80000000u;  // |INT32_MIN|
constexpr std::uint64_t kMaxDenominator = 0xFFFFFFFFu;

std::uint64_t magnitude(std::int64_t value) {
  return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

// Whether numerator/denominator is the canonical form of its value. Asked
// for every fraction read (some 130,000 a base load): the usual widths and
// positions (whole numbers, 1/d, an odd numerator over a power of two) are
// settled without a gcd, and the rest take one in 32 bits, which both
// magnitudes fit.
bool isLowestTerms(std::int32_t numerator, std::uint32_t denominator) {
  if (denominator == 0) return false;
  if (numerator == 0) return denominator == 1;
  const auto top = static_cast<std::uint32_t>(magnitude(numerator));
  if (denominator == 1 || top == 1) return true;
  if ((denominator & (denominator - 1)) == 0) return (top & 1) != 0;
  return std::gcd(top, denominator) == 1;
}

// C white space: what a "%u" scan skips before the number.
bool isScanSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads one token the way a "%u" scan would (skip white space, optional sign,
// decimal digits, stop at anything else; no digits reads as 0) but keeps the
// value signed and wide enough to range-check instead of wrapping it. A token
// that is nothing but white space is the scan's input failure.
std::int64_t scanNumber(std::string_view token) {
  std::size_t i = 0;
  while (i < token.size() && isScanSpace(token[i])) ++i;
  if (i == token.size()) throw LMFractionError("fraction text holds an empty number");
  bool negative = false;
  if (token[i] == '+' || token[i] == '-') negative = token[i++] == '-';
  // Anything beyond 2^40 is out of range for both fields; stop growing there.
  constexpr std::int64_t kCap = std::int64_t{1} << 40;
  std::int64_t value = 0;
  for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i)
    if (value < kCap) value = value * 10 + (token[i] - '0');
  return negative ? -value : value;
}

}  // namespace

LMFraction LMFraction::narrow(bool negative, std::uint64_t magnitudeValue, std::uint64_t denominator) {
  LMFraction result;
  if (magnitudeValue == 0) return result;
  if (denominator > kMaxDenominator || magnitudeValue > (negative ? kMaxNegative : kMaxPositive))
    throw LMFractionError("fraction does not fit 32-bit fields");
  result.numerator_ = negative ? static_cast<std::int32_t>(0 - magnitudeValue)
                               : static_cast<std::int32_t>(magnitudeValue);
  result.denominator_ = static_cast<std::uint32_t>(denominator);
  return result;
}

LMFraction LMFraction::reduce(std::int64_t numerator, std::int64_t denominator) {
  if (denominator == 0) throw LMFractionError("fraction with a zero denominator");
  std::uint64_t top = magnitude(numerator);
  std::uint64_t bottom = magnitude(denominator);
  if (top == 0) return LMFraction();
  std::uint64_t g = std::gcd(top, bottom);
  return narrow((numerator < 0) != (denominator < 0), top / g, bottom / g);
}

LMFraction::LMFraction(std::int32_t numerator, std::uint32_t denominator)
    : LMFraction(reduce(numerator, static_cast<std::int64_t>(denominator))) {}

LMFraction::LMFraction(std::int32_t numerator, std::int32_t denominator)
    : LMFraction(reduce(numerator, denominator)) {}

LMFraction::LMFraction(const RWCString& text) {
  RWCTokenizer next(text);
  std::int64_t numerator = 0;
  std::int64_t denominator = 1;
  RWCString first = next("/ \t\n");
  if (!first.isNull()) {
    numerator = scanNumber(first.view());
    RWCString second = next("/ \t\n");
    if (!second.isNull()) denominator = scanNumber(second.view());
  }
  // A "%u" scan would store -3 bit for bit, which is what a leading minus
  // sign relies on; values beyond the fields' range are refused rather than
  // wrapped into some other number.
  if (numerator < -static_cast<std::int64_t>(kMaxNegative) ||
      numerator > static_cast<std::int64_t>(kMaxPositive))
    throw LMFractionError("fraction numerator out of range in \"" + text.str() + "\"");
  if (magnitude(denominator) > kMaxDenominator)
    throw LMFractionError("fraction denominator out of range in \"" + text.str() + "\"");
  *this = reduce(numerator, denominator);
}

std::int32_t LMFraction::integerPart() const {
  if (denominator_ == 1) return numerator_;
  // In 64 bits: int32 / uint32 would convert the numerator to unsigned.
  return static_cast<std::int32_t>(static_cast<std::int64_t>(numerator_) /
                                   static_cast<std::int64_t>(denominator_));
}

namespace {

// a/b ± c/d = (a·(d/g) ± c·(b/g)) / ((b/g)·d), g = gcd(b, d). Each product is
// below 2^63 in magnitude and their sum below 2^64, so the numerator is exact
// in 128 bits and its magnitude fits 64. `reduced` tells that the parts are
// already in lowest terms.
struct Sum {
  bool negative;
  std::uint64_t magnitude;
  std::uint64_t denominator;
  bool reduced;
};

// `c` is the second operand's numerator with the operation's sign, so that
// the negation of INT32_MIN needs no special case.
Sum addParts(std::int64_t a, std::uint32_t b, std::int64_t c, std::uint32_t d) {
  // With either denominator 1, or the two coprime, the sum is in lowest
  // terms already: a prime of b·d divides just one of them, say b, and then
  // neither a nor d, so it divides c·b but not a·d. Most sums of widths and
  // beats are such; they skip the divisions and the second gcd.
  // Equal denominators (cells of one split) need neither gcd nor division.
  std::uint64_t g = 1;
  std::uint64_t bg = b;
  std::uint64_t dg = d;
  if (b == d) {
    g = b;
    bg = dg = 1;
  } else if (b != 1 && d != 1) {
    g = std::gcd<std::uint64_t, std::uint64_t>(b, d);
    if (g != 1) {
      bg /= g;
      dg /= g;
    }
  }
  Wide top = static_cast<Wide>(a) * static_cast<Wide>(dg) + static_cast<Wide>(c) * static_cast<Wide>(bg);
  bool negative = top < 0;
  auto size = static_cast<std::uint64_t>(negative ? -top : top);
  return Sum{negative, size, bg * d, g == 1};
}

Sum lowestTerms(Sum sum) {
  if (sum.reduced || sum.magnitude == 0) return sum;
  std::uint64_t g = std::gcd(sum.magnitude, sum.denominator);
  return Sum{sum.negative, sum.magnitude / g, sum.denominator / g, true};
}

}  // namespace

LMFraction& LMFraction::operator+=(const LMFraction& other) {
  if (other.numerator_ == 0) return *this;
  Sum sum = lowestTerms(addParts(numerator_, denominator_, other.numerator_, other.denominator_));
  return *this = narrow(sum.negative, sum.magnitude, sum.denominator);
}

LMFraction& LMFraction::operator-=(const LMFraction& other) {
  if (other.numerator_ == 0) return *this;
  Sum sum = lowestTerms(
      addParts(numerator_, denominator_, -static_cast<std::int64_t>(other.numerator_), other.denominator_));
  return *this = narrow(sum.negative, sum.magnitude, sum.denominator);
}

LMFraction& LMFraction::operator*=(const LMFraction& other) {
  if (numerator_ == 0) return *this;
  if (other.numerator_ == 0) return *this = LMFraction();
  // Cross-reduce: (a/g1)·(c/g2) / ((b/g2)·(d/g1)), g1 = gcd(|a|, d),
  // g2 = gcd(|c|, b); in lowest terms when both operands are. A
  // denominator of 1 makes its gcd 1 without computing it.
  std::uint64_t a = magnitude(numerator_);
  std::uint64_t b = denominator_;
  std::uint64_t c = magnitude(other.numerator_);
  std::uint64_t d = other.denominator_;
  std::uint64_t g1 = d == 1 ? 1 : std::gcd(a, d);
  std::uint64_t g2 = b == 1 ? 1 : std::gcd(c, b);
  if (g1 != 1) {
    a /= g1;
    d /= g1;
  }
  if (g2 != 1) {
    c /= g2;
    b /= g2;
  }
  return *this = narrow((numerator_ < 0) != (other.numerator_ < 0), a * c, b * d);
}

LMFraction& LMFraction::operator/=(const LMFraction& other) {
  if (other.numerator_ == 0) throw LMFractionError("fraction division by zero");
  if (numerator_ == 0) return *this;
  // s·(a/g1)·(d/g2) / ((|c|/g1)·(b/g2)), g1 = gcd(|a|, |c|), g2 = gcd(b, d).
  std::uint64_t a = magnitude(numerator_);
  std::uint64_t c = magnitude(other.numerator_);
  std::uint64_t g1 = std::gcd(a, c);
  std::uint64_t g2 = std::gcd<std::uint64_t, std::uint64_t>(denominator_, other.denominator_);
  return *this = narrow((numerator_ < 0) != (other.numerator_ < 0), (a / g1) * (other.denominator_ / g2),
                        (c / g1) * (denominator_ / g2));
}

LMFraction operator+(const LMFraction& a, const LMFraction& b) { return LMFraction(a) += b; }
LMFraction operator-(const LMFraction& a, const LMFraction& b) { return LMFraction(a) -= b; }
LMFraction operator*(const LMFraction& a, const LMFraction& b) { return LMFraction(a) *= b; }
LMFraction operator/(const LMFraction& a, const LMFraction& b) { return LMFraction(a) /= b; }

bool LMFraction::isEqual(const RWCollectable* other) const {
  auto* fraction = dynamic_cast<const LMFraction*>(other);
  return fraction != nullptr && *fraction == *this;
}

int LMFraction::compareTo(const RWCollectable* other) const {
  auto* fraction = dynamic_cast<const LMFraction*>(other);
  if (fraction == nullptr) return RWCollectable::compareTo(other);
  if (*this == *fraction) return 0;
  return *this < *fraction ? -1 : 1;
}

void LMFraction::saveGuts(RWvostream& out) const {
  RWCollectable::saveGuts(out);
  out << numerator_ << denominator_;
}

void LMFraction::restoreGuts(RWvistream& in) {
  RWCollectable::restoreGuts(in);
  std::int32_t numerator;
  std::uint32_t denominator;
  in >> numerator >> denominator;
  // Writers store lowest terms, and the fields are taken as they stand; a
  // value that is not canonical can only come from a damaged file.
  if (!isLowestTerms(numerator, denominator))
    throw RWCorruptStreamError("stored fraction " + std::to_string(numerator) + "/" +
                               std::to_string(denominator) + " is not in lowest terms");
  numerator_ = numerator;
  denominator_ = denominator;
}

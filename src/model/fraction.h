// The exact rational number of the musical model: every count and position in
// beats and every relative cell width. Cells are split into thirds, fifths and
// sevenths and merged again, and the widths of a sequence must add up to
// exactly one, so nothing here ever passes through floating point.
//
// Invariant (kept by every operation that makes a value): the sign is in the
// numerator, the denominator is positive, and gcd(|numerator|, denominator)
// is 1; zero is 0/1. Equality compares the fields, which is exact only because
// of this invariant.
//
// Products and sums are formed in 64 (or 128) bits and narrowed with a check:
// a result whose lowest terms do not fit the 32-bit fields throws
// LMFractionError and leaves the operands as they were. The operations
// allocate nothing.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <type_traits>

#include "platform/rw_collectable.h"
#include "platform/rw_cstring.h"

// Division by zero, a zero denominator, unreadable text, and results that do
// not fit the 32-bit fields.
class LMFractionError : public std::domain_error {
 public:
  using std::domain_error::domain_error;
};

class LMFraction : public RWCollectable {
  VELA_COLLECTABLE(LMFraction, 40)

 public:
  // 0/1.
  LMFraction() = default;
  // whole/1.
  explicit LMFraction(std::int32_t whole) : numerator_(whole) {}
  // numerator/denominator in lowest terms. Throws LMFractionError when the
  // denominator is 0.
  LMFraction(std::int32_t numerator, std::uint32_t denominator);
  // As above, with the sign of a negative denominator moved to the numerator
  // (the form in which the host hands over a width). Throws LMFractionError
  // when the denominator is 0 or the value does not fit (INT32_MIN / -1).
  LMFraction(std::int32_t numerator, std::int32_t denominator);
  // Reads "n", "n/d" or "n / d": tokens split at any of "/ \t\n", each read as
  // a decimal with an optional sign (a missing token keeps 0 or 1, a token
  // that does not start with a number reads as 0). Throws LMFractionError for
  // a token holding only other white space (a lone carriage return), for a
  // zero denominator and for numbers outside the fields' range. A negative
  // denominator moves its sign to the numerator.
  explicit LMFraction(const RWCString& text);
  LMFraction(const LMFraction&) = default;
  LMFraction& operator=(const LMFraction&) = default;
  ~LMFraction() override = default;

  // n/1.
  LMFraction& operator=(std::int32_t whole) {
    numerator_ = whole;
    denominator_ = 1;
    return *this;
  }

  // No floating point: a double would be truncated silently (0.75 -> 0).
  template <class Real>
    requires std::is_floating_point_v<Real>
  LMFraction(Real) = delete;
  template <class Real>
    requires std::is_floating_point_v<Real>
  LMFraction& operator=(Real) = delete;

  std::int32_t numerator() const { return numerator_; }
  std::uint32_t denominator() const { return denominator_; }

  // The quotient truncated toward zero: 7/2 -> 3, -7/2 -> -3. This is the
  // integer the host reads for a fraction-valued property.
  std::int32_t integerPart() const;

  // In place; each returns *this so that expressions chain. On
  // LMFractionError (overflow, division by zero) the value is unchanged.
  LMFraction& operator+=(const LMFraction& other);
  LMFraction& operator-=(const LMFraction& other);
  LMFraction& operator*=(const LMFraction& other);
  LMFraction& operator/=(const LMFraction& other);

  // Field-by-field equality; false for an object of another class.
  bool isEqual(const RWCollectable* other) const override;
  // 0 when equal, -1 when this is smaller, else 1. Objects of another class
  // are ordered as the base class orders them.
  int compareTo(const RWCollectable* other) const override;

  // Numerator as a signed 32-bit integer, then denominator as an unsigned
  // 32-bit integer. Reading refuses (RWCorruptStreamError) a zero
  // denominator and any value not in lowest terms, because field-wise
  // equality would silently fail on it and a zero would later be divided by.
  void saveGuts(RWvostream& out) const override;
  void restoreGuts(RWvistream& in) override;
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;

  friend bool operator==(const LMFraction& a, const LMFraction& b) {
    return a.numerator_ == b.numerator_ && a.denominator_ == b.denominator_;
  }
  // Exact: compares a·d with c·b in 64 bits, so it never overflows (|a|·d
  // and |c|·b stay below 2^63, unlike forming a − b). Inline: every cell
  // read compares its width with zero.
  friend bool operator<(const LMFraction& a, const LMFraction& b) {
    return static_cast<std::int64_t>(a.numerator_) * b.denominator_ <
           static_cast<std::int64_t>(b.numerator_) * a.denominator_;
  }
  friend bool operator>(const LMFraction& a, const LMFraction& b) { return b < a; }
  friend bool operator<=(const LMFraction& a, const LMFraction& b) { return !(b < a); }
  friend bool operator>=(const LMFraction& a, const LMFraction& b) { return !(a < b); }

 private:
  // The value from a sign and magnitudes already in lowest terms; throws
  // when they do not fit.
  static LMFraction narrow(bool negative, std::uint64_t magnitude, std::uint64_t denominator);
  // Lowest terms of numerator/denominator (magnitudes below 2^41, signs
  // anywhere); throws for a zero denominator or a result that does not fit.
  static LMFraction reduce(std::int64_t numerator, std::int64_t denominator);

  std::int32_t numerator_ = 0;
  std::uint32_t denominator_ = 1;
};

LMFraction operator+(const LMFraction& a, const LMFraction& b);
LMFraction operator-(const LMFraction& a, const LMFraction& b);
LMFraction operator*(const LMFraction& a, const LMFraction& b);
// Throws LMFractionError when b is zero.
LMFraction operator/(const LMFraction& a, const LMFraction& b);

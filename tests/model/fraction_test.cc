#include "model/fraction.h"

#include <gtest/gtest.h>

#include <type_traits>

#include <cstdint>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/rw_stream.h"

namespace {

// The numerator range is lopsided: kMin has no positive counterpart in 32 bits, so negating it
// over a denominator of 1 has to throw.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::uint32_t kMaxDen = std::numeric_limits<std::uint32_t>::max();

// Expected values are kept as plain numbers, so that the expected side never passes through the
// reduction being tested.
struct Parts {
  std::int32_t n;
  std::uint32_t d;
};

// Compares the two parts and not the fractions, so a result left as 6/8 fails against 3/4 whatever
// operator== makes of it.
void expectParts(const LMFraction& f, Parts want, const std::string& context) {
  EXPECT_EQ(f.numerator(), want.n) << context;
  EXPECT_EQ(f.denominator(), want.d) << context;
}

LMFraction F(std::int32_t n, std::uint32_t d = 1) { return LMFraction(n, d); }

// A double would be truncated without a word (0.75 -> 0): it must not compile.
static_assert(!std::is_constructible_v<LMFraction, double>);
static_assert(!std::is_constructible_v<LMFraction, float>);
static_assert(!std::is_assignable_v<LMFraction&, double>);
// Shows that the checks above turn away floating point in particular, and not construction from
// numbers in general.
static_assert(std::is_constructible_v<LMFraction, std::int32_t>);

TEST(LMFractionTest, ConstructionFromPartsIsCanonical) {
  const struct {
    std::int32_t n;
    // 64 bits wide so that one column can hold both -8 and 4294967295.
    std::int64_t d;  // taken as signed when it fits, else as unsigned
    std::optional<Parts> want;  // nullopt: throws
  } cases[] = {
      {6, 8, Parts{3, 4}},
      {0, 5, Parts{0, 1}},
      {0, -5, Parts{0, 1}},
      {3, -4, Parts{-3, 4}},
      {-6, -8, Parts{3, 4}},
      {-6, 8, Parts{-3, 4}},
      {kMin, 1, Parts{kMin, 1}},
      {kMin, 2, Parts{-(1 << 30), 1}},
      {kMin, -2, Parts{1 << 30, 1}},
      {kMax, kMaxDen, Parts{kMax, kMaxDen}},
      {kMin, -1, std::nullopt},  // 2^31 does not fit the numerator
      {1, 0, std::nullopt},
      {0, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    std::string context = std::to_string(c.n) + "/" + std::to_string(c.d);
    // Construction is wrapped in a lambda so that the throwing rows run it inside EXPECT_THROW and
    // not before it.
    auto build = [&] {
      // Chooses the overload by range: -4 needs the signed denominator, while 4294967295 lies
      // above kMax and fits only the unsigned one.
      if (c.d >= kMin && c.d <= kMax) return LMFraction(c.n, static_cast<std::int32_t>(c.d));
      return LMFraction(c.n, static_cast<std::uint32_t>(c.d));
    };
    if (c.want) {
      expectParts(build(), *c.want, context);
      // A denominator that is not negative must give the same parts through the unsigned overload.
      // Negative ones are left out because the cast would turn -4 into 4294967292.
      if (c.d >= 0) expectParts(LMFraction(c.n, static_cast<std::uint32_t>(c.d)), *c.want, context + " unsigned");
    } else {
      EXPECT_THROW(build(), LMFractionError) << context;
    }
  }
  expectParts(LMFraction(), {0, 1}, "default");
  expectParts(LMFraction(-5), {-5, 1}, "whole");
  LMFraction assigned(3, 4);
  assigned = -7;
  expectParts(assigned, {-7, 1}, "assigned from an integer");
}

// A number is read from the front of a token and the rest is dropped, so "12abc/8" is 12/8,
// reduced to 3/2. A token without digits counts as 0, which is a valid numerator in "x/4" but an
// error as the denominator in "3/abc". A missing denominator counts as 1.
TEST(LMFractionTest, TextForms) {
  const struct {
    const char* text;
    std::optional<Parts> want;  // nullopt: throws
  } cases[] = {
      {"3/4", Parts{3, 4}},
      {"3", Parts{3, 1}},
      {"6 / 8", Parts{3, 4}},
      {"6\t/\n8", Parts{3, 4}},
      {"-3/4", Parts{-3, 4}},
      {"+6/+8", Parts{3, 4}},
      {"3/4/5", Parts{3, 4}},
      {"", Parts{0, 1}},
      {"  / ", Parts{0, 1}},
      {"3/", Parts{3, 1}},
      {"/4", Parts{4, 1}},  // leading delimiters are skipped: "4" is the first token
      {"abc", Parts{0, 1}},
      {"x/4", Parts{0, 1}},
      {"12abc/8", Parts{3, 2}},
      {"3\r/4\r", Parts{3, 4}},
      {"\r3/4", Parts{3, 4}},
      {"-2147483648", Parts{kMin, 1}},
      {"1/4294967295", Parts{1, kMaxDen}},
      {"3/-4", Parts{-3, 4}},
      {"\r/4", std::nullopt},  // the scan finds nothing but white space
      {"3/\r", std::nullopt},
      {"3/0", std::nullopt},
      {"3/abc", std::nullopt},  // reads as 0: a zero denominator
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"1/4294967296", std::nullopt},
      {"99999999999999999999999/1", std::nullopt},
  };
  for (const auto& c : cases) {
    if (c.want)
      expectParts(LMFraction(RWCString(c.text)), *c.want, c.text);
    else
      EXPECT_THROW(LMFraction(RWCString(c.text)), LMFractionError) << c.text;
  }
}

// A "%u" scan stores 4294967295 bit for bit, which made the numerator -1.
TEST(LMFractionTest, RegressionTextNumeratorBeyondInt32IsRefusedNotWrapped) {
  EXPECT_THROW(LMFraction(RWCString("4294967295/2")), LMFractionError);
  // 3000000000 is above kMax but below 2^32, so an unsigned 32-bit scan would take it without
  // complaint. This form also has no slash, unlike the one before.
  EXPECT_THROW(LMFraction(RWCString("3000000000")), LMFractionError);
}

enum class Op { kAdd, kSub, kMul, kDiv };

LMFraction apply(Op op, const LMFraction& a, const LMFraction& b) {
  switch (op) {
    case Op::kAdd: return a + b;
    case Op::kSub: return a - b;
    case Op::kMul: return a * b;
    case Op::kDiv: return a / b;
  }
  // None of the four enumerators gets here; the return gives the function a value on every path.
  return LMFraction();
}

// Passes on the reference that the compound operator itself returned, so the caller can check that
// it is the left operand.
LMFraction& applyInPlace(Op op, LMFraction& a, const LMFraction& b) {
  switch (op) {
    case Op::kAdd: return a += b;
    case Op::kSub: return a -= b;
    case Op::kMul: return a *= b;
    case Op::kDiv: return a /= b;
  }
  return a;
}

// Several rows overflow only on the way to a result that fits. 65536/65537 times 65537/65536 has
// 4295032832 above and below before it reduces to 1/1, and kMax/2 + 1/2 passes through 2^31 before
// it halves to 2^30. By contrast 1/65536 squared is 1/2^32 with nothing to cancel, so it must
// throw.
TEST(LMFractionTest, ArithmeticTable) {
  const struct {
    Op op;
    LMFraction a, b;
    std::optional<Parts> want;  // nullopt: throws, leaving the left operand unchanged
  } cases[] = {
      {Op::kAdd, F(1, 3), F(1, 6), Parts{1, 2}},
      {Op::kSub, F(1, 2), F(1, 2), Parts{0, 1}},
      {Op::kMul, F(2, 3), F(3, 4), Parts{1, 2}},
      {Op::kDiv, F(-3, 4), F(-3, 8), Parts{2, 1}},
      {Op::kDiv, F(3, 4), F(-3, 8), Parts{-2, 1}},
      {Op::kMul, F(0), F(5, 7), Parts{0, 1}},
      {Op::kMul, F(5, 7), F(0), Parts{0, 1}},
      {Op::kDiv, F(0), F(-5, 7), Parts{0, 1}},
      {Op::kAdd, F(1, 4), F(-3, 4), Parts{-1, 2}},
      {Op::kSub, F(kMin), F(kMin), Parts{0, 1}},
      {Op::kMul, F(65536, 65537), F(65537, 65536), Parts{1, 1}},
      {Op::kMul, F(1, 65536), F(1, 65535), Parts{1, 4294901760u}},
      {Op::kAdd, F(kMax, 2), F(1, 2), Parts{1 << 30, 1}},
      // (b/g)·d is 6.8e11 here: the sum is only right when formed in 64 bits.
      {Op::kAdd, F(2148805, 3372220416u), F(1, 3405774848u), Parts{26, 40803}},
      {Op::kSub, F(26, 40803), F(1, 3405774848u), Parts{2148805, 3372220416u}},
      {Op::kDiv, F(kMin), F(-1), std::nullopt},
      {Op::kMul, F(kMin), F(-1), std::nullopt},
      {Op::kAdd, F(kMax), F(1), std::nullopt},
      {Op::kSub, F(kMin), F(1), std::nullopt},
      {Op::kMul, F(1, 65536), F(1, 65536), std::nullopt},
      {Op::kDiv, F(1, kMaxDen), F(2), std::nullopt},
      {Op::kDiv, F(3, 4), F(0), std::nullopt},
  };
  for (const auto& c : cases) {
    std::string context = std::to_string(static_cast<int>(c.op)) + ": " + std::to_string(c.a.numerator()) + "/" +
                          std::to_string(c.a.denominator()) + " , " + std::to_string(c.b.numerator()) + "/" +
                          std::to_string(c.b.denominator());
    // A working copy, since the in-place operators change their left operand and c.a is still
    // needed for comparison afterwards.
    LMFraction left = c.a;
    if (c.want) {
      expectParts(apply(c.op, c.a, c.b), *c.want, context);
      LMFraction& chained = applyInPlace(c.op, left, c.b);
      // Compares addresses: the operator must return the operand itself, not an equal temporary.
      EXPECT_EQ(&chained, &left) << context;
      expectParts(left, *c.want, context + " in place");
    } else {
      EXPECT_THROW(apply(c.op, c.a, c.b), LMFractionError) << context;
      EXPECT_THROW(applyInPlace(c.op, left, c.b), LMFractionError) << context;
      // A failed compound operation must not have written either part, so the range check has to
      // precede the assignment.
      EXPECT_EQ(left, c.a) << context << ": operand changed by a failed operation";
    }
  }
}


TEST(LMFractionTest, DivisionByZeroLeavesTheDividend) {
  LMFraction x(5, 7);
  // A default LMFraction is 0/1, so this divides by zero without the value being spelled out.
  EXPECT_THROW(x /= LMFraction(), LMFractionError);
  expectParts(x, {5, 7}, "dividend");
}

// The last row is the tightest: its cross products, kMax * (kMaxDen - 2) and (kMax - 1) * kMaxDen,
// differ by exactly 1. A comparison through double would lose that difference.
TEST(LMFractionTest, ComparisonTable) {
  const struct {
    LMFraction a, b;
    // The exact answer wanted from compareTo, -1, 0 or 1, and not just its sign.
    int order;
  } cases[] = {
      {F(1, 2), LMFraction(2, 4), 0},
      {F(1, 3), F(1, 2), -1},
      {F(1, 2), F(1, 3), 1},
      {F(-1, 2), F(-1, 3), -1},
      {F(0), F(0, 7), 0},
      // a − b overflows here; cross multiplication in 64 bits does not.
      {F(kMax), F(kMin), 1},
      {F(kMin), F(kMax), -1},
      {F(-1, kMaxDen), F(1, kMaxDen), -1},
      {F(kMax, kMaxDen), F(kMax - 1, kMaxDen - 2), 1},
  };
  for (const auto& c : cases) {
    std::string context = std::to_string(c.a.numerator()) + "/" + std::to_string(c.a.denominator()) + " vs " +
                          std::to_string(c.b.numerator()) + "/" + std::to_string(c.b.denominator());
    EXPECT_EQ(c.a.compareTo(&c.b), c.order) << context;
    // Swapping the operands must negate the answer, so each row also tests the opposite order.
    EXPECT_EQ(c.b.compareTo(&c.a), -c.order) << context;
    EXPECT_EQ(c.a < c.b, c.order < 0) << context;
    EXPECT_EQ(c.a == c.b, c.order == 0) << context;
    EXPECT_EQ(c.a.isEqual(&c.b), c.order == 0) << context;
  }
}

// The argument's type has to be established before its parts are read; another class and a null
// pointer both answer false.
TEST(LMFractionTest, IsEqualIsFalseForOtherClasses) {
  LMFraction f(3);
  RWCollectable other;
  EXPECT_FALSE(f.isEqual(&other));
  EXPECT_FALSE(f.isEqual(nullptr));
}

// int32 / uint32 converts the numerator to unsigned: -7/2 came out huge.
TEST(LMFractionTest, RegressionIntegerPartOfNegativeTruncatesTowardZero) {
  // Rounding down would give -4 for -7/2 and -1 for -1/3, where the rows want -3 and 0. kMin/3 is
  // about -715827882.67 and loses only its fraction.
  const struct {
    LMFraction f;
    std::int32_t whole;
  } cases[] = {
      {F(7, 2), 3}, {F(-7, 2), -3}, {F(-1, 3), 0}, {F(kMin), kMin},
      {F(kMin, 3), -715827882}, {F(kMax, kMaxDen), 0}, {F(-6, 1), -6},
  };
  for (const auto& c : cases) EXPECT_EQ(c.f.integerPart(), c.whole) << c.f.numerator() << "/" << c.f.denominator();
}

TEST(LMFractionTest, CopyAndNewSpecies) {
  LMFraction f(-3, 8);
  // Both calls hand over a new object that the caller owns, hence the unique_ptrs.
  std::unique_ptr<RWCollectable> copy(f.copy());
  std::unique_ptr<RWCollectable> fresh(f.newSpecies());
  ASSERT_NE(dynamic_cast<LMFraction*>(copy.get()), nullptr);
  ASSERT_NE(dynamic_cast<LMFraction*>(fresh.get()), nullptr);
  EXPECT_EQ(*dynamic_cast<LMFraction*>(copy.get()), f);
  // newSpecies gives an object of the same class with the default value 0/1, not the value of its
  // source.
  EXPECT_EQ(*dynamic_cast<LMFraction*>(fresh.get()), LMFraction());
  // storedFraction below writes this same number as the class id, so the two must stay in step.
  EXPECT_EQ(f.isA(), 40);
}

TEST(LMFractionTest, PersistenceRoundTrip) {
  const LMFraction values[] = {F(0), F(3, 4), F(-3, 4), F(kMin), F(kMax, kMaxDen), F(1, kMaxDen)};
  for (const LMFraction& value : values) {
    // The writer lives in an inner scope and is gone before the reader opens the same bytes. The
    // reads below must follow the order of the three writes.
    std::stringstream bytes;
    {
      RWpostream out(bytes);
      value.recursiveSaveOn(out);
      out << &value;  // the same object again: a back reference
      LMFraction other = value;
      out << &other;  // an equal object of its own
    }
    RWpistream in(bytes);
    // 9/2 is none of the tested values, so a restore that changed nothing would be noticed.
    LMFraction embedded(9, 2);
    embedded.recursiveRestoreFrom(in);
    EXPECT_EQ(embedded, value);
    RWCollectable* again = nullptr;
    in >> again;
    // The back reference leads to the object restored in place. That one lives on the stack, so
    // this pointer owns nothing and must not be deleted.
    EXPECT_EQ(again, &embedded);
    // The equal copy had an address of its own when written, so it comes back as a separate
    // object, which the caller owns.
    std::unique_ptr<LMFraction> other(in.restoreTyped<LMFraction>());
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(*other, value);
  }
}

// Bytes of one fraction written by pointer: tag, class id, numerator, denominator.
std::string storedFraction(std::int32_t n, std::uint32_t d) {
  std::string bytes;
  // Writes the low byte first: 40 in two bytes becomes 28 00 in hexadecimal.
  auto put = [&bytes](std::uint64_t v, int count) {
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<char>(v >> (8 * i)));
  };
  put(1, 1);
  put(40, 2);
  // The cast keeps the bit pattern: -3 becomes 4294967293, stored as FD FF FF FF.
  put(static_cast<std::uint32_t>(n), 4);
  put(d, 4);
  return bytes;
}

TEST(LMFractionTest, StoredValueThatIsNotCanonicalIsRefused) {
  // Zero denominators, pairs with a common factor, and a zero over 5 where the only accepted form
  // is 0/1.
  const Parts stored[] = {{1, 0}, {0, 0}, {2, 4}, {0, 5}, {-6, 4}, {kMin, 2}};
  for (const Parts& p : stored) {
    std::istringstream bytes(storedFraction(p.n, p.d));
    RWpistream in(bytes);
    EXPECT_THROW(in.restorePointer(), RWCorruptStreamError) << p.n << "/" << p.d;
  }
  // A reduced value in the same layout must be read, which shows that the refusals above come from
  // the values and not from badly built bytes.
  std::istringstream good(storedFraction(-3, 4));
  RWpistream in(good);
  std::unique_ptr<LMFraction> f(in.restoreTyped<LMFraction>());
  expectParts(*f, {-3, 4}, "canonical stored value");
}

// The reader settles the usual forms without a gcd: every stored pair must
// still be taken exactly when it is in lowest terms, around those shortcuts
// (magnitude 1, denominator 1, powers of two, the extremes).
TEST(LMFractionTest, StoredValueIsTakenExactlyWhenCanonical) {
  const std::int32_t numerators[] = {0, 1, -1, 2, -2, 3, 6, -9, 15, 1 << 30, kMax, kMin, kMin + 1};
  const std::uint32_t denominators[] = {0, 1, 2, 3, 4, 8, 9, 12, 1u << 30, 1u << 31, 3u << 30, kMaxDen, kMaxDen - 1};
  for (std::int32_t n : numerators)
    for (std::uint32_t d : denominators) {
      const std::uint64_t top = n < 0 ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(n))
                                      : static_cast<std::uint64_t>(n);
      const bool canonical = d != 0 && std::gcd<std::uint64_t, std::uint64_t>(top, d) == 1;
      std::istringstream bytes(storedFraction(n, d));
      RWpistream in(bytes);
      const std::string context = std::to_string(n) + "/" + std::to_string(d);
      if (canonical) {
        std::unique_ptr<LMFraction> f(in.restoreTyped<LMFraction>());
        ASSERT_NE(f, nullptr) << context;
        expectParts(*f, {n, d}, context);
      } else {
        EXPECT_THROW(in.restorePointer(), RWCorruptStreamError) << context;
      }
    }
}

// A fraction held by value is read as a member (its class known to the
// reader): it must meet every refusal of a read in place, with the same
// error, leave the value as it was and close the stream.
TEST(LMFractionTest, MemberReadRefusesWhatAnInPlaceReadRefuses) {
  std::string wrongTag = storedFraction(3, 4);  // by pointer, not in place
  std::string wrongClass = storedFraction(3, 4);
  wrongClass[0] = 3;
  wrongClass[1] = 41;
  std::string notCanonical = storedFraction(2, 4);
  notCanonical[0] = 3;
  std::string truncated = storedFraction(3, 4);
  truncated[0] = 3;
  truncated.resize(truncated.size() - 2);
  for (const std::string& stored : {wrongTag, wrongClass, notCanonical, truncated, std::string(1, '\3')}) {
    std::string viaInPlace;
    {
      std::istringstream bytes(stored);
      RWpistream in(bytes);
      LMFraction f(5, 7);
      try {
        f.recursiveRestoreFrom(in);
        ADD_FAILURE() << "an in-place read took damaged bytes";
      } catch (const RWStreamError& error) {
        viaInPlace = std::string(typeid(error).name()) + ": " + error.what();
      }
    }
    std::istringstream bytes(stored);
    RWpistream in(bytes);
    LMFraction f(5, 7);
    try {
      in.restoreMember(f);
      ADD_FAILURE() << "a member read took damaged bytes: " << viaInPlace;
    } catch (const RWStreamError& error) {
      EXPECT_EQ(std::string(typeid(error).name()) + ": " + error.what(), viaInPlace);
    }
    expectParts(f, {5, 7}, "after a refused member read: " + viaInPlace);
    EXPECT_THROW(in.restoreMember(f), RWStreamError) << "the stream stays closed: " << viaInPlace;
    EXPECT_THROW(in.restorePointer(), RWStreamError) << "the stream stays closed: " << viaInPlace;
  }
}

// A member takes its place in the numbering of objects read, so that a
// back reference to it (or to what follows) names the same object as the
// writer meant.
TEST(LMFractionTest, MemberReadKeepsTheNumberingOfObjectsRead) {
  std::stringstream bytes;
  const LMFraction width(3, 8);
  const LMFraction next(1, 3);
  {
    RWpostream out(bytes);
    width.recursiveSaveOn(out);
    out << &next;
    out << &width;  // back references to both
    out << &next;
  }
  RWpistream in(bytes);
  LMFraction member;
  in.restoreMember(member);
  std::unique_ptr<LMFraction> read(in.restoreTyped<LMFraction>());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(in.restorePointer(), &member);
  EXPECT_EQ(in.restorePointer(), read.get());
  expectParts(member, {3, 8}, "member");
  expectParts(*read, {1, 3}, "by pointer");
}

TEST(LMFractionTest, RestoreInPlaceKeepsTheValueOnRefusal) {
  std::string bytes = storedFraction(2, 4);
  bytes[0] = 3;  // in place
  std::istringstream stream(bytes);
  RWpistream in(stream);
  // The stored pair must be checked before either field of an existing object is assigned, or 5/7
  // would be lost.
  LMFraction f(5, 7);
  EXPECT_THROW(f.recursiveRestoreFrom(in), RWCorruptStreamError);
  expectParts(f, {5, 7}, "after a refused read");
}

// Exact reference arithmetic on 128-bit integers.
__extension__ typedef __int128 Wide;

// Euclid's algorithm on magnitudes, because % takes the sign of its left operand and the divisor
// could otherwise come out negative. For -6 and 4 the remainders are 2 and 0, giving 2.
Wide gcdWide(Wide a, Wide b) {
  if (a < 0) a = -a;
  if (b < 0) b = -b;
  while (b != 0) {
    Wide r = a % b;
    a = b;
    b = r;
  }
  return a;
}

// The canonical parts of n/d, or nullopt when they do not fit the fields.
std::optional<Parts> exact(Wide n, Wide d) {
  if (d < 0) {
    n = -n;
    d = -d;
  }
  // Zero has a single form, whatever the denominator was.
  if (n == 0) return Parts{0, 1};
  Wide g = gcdWide(n, d);
  n /= g;
  d /= g;
  // The range is tested after reduction, so 2^31/2 passes as 2^30. The denominator is positive by
  // now and needs only an upper bound.
  if (n < kMin || n > kMax || d > kMaxDen) return std::nullopt;
  return Parts{static_cast<std::int32_t>(n), static_cast<std::uint32_t>(d)};
}

// One product of two parts can reach a magnitude of nearly 2^63, and the sum of two such products
// no longer fits 64 bits, hence Wide. For division b * c may be negative; exact moves the sign to
// the numerator.
std::optional<Parts> reference(Op op, const LMFraction& x, const LMFraction& y) {
  Wide a = x.numerator(), b = x.denominator(), c = y.numerator(), d = y.denominator();
  switch (op) {
    case Op::kAdd: return exact(a * d + c * b, b * d);
    case Op::kSub: return exact(a * d - c * b, b * d);
    case Op::kMul: return exact(a * c, b * d);
    case Op::kDiv: return exact(a * d, b * c);
  }
  return std::nullopt;
}

void checkAgainstReference(const LMFraction& x, const LMFraction& y) {
  for (Op op : {Op::kAdd, Op::kSub, Op::kMul, Op::kDiv}) {
    std::string context = std::to_string(static_cast<int>(op)) + ": " + std::to_string(x.numerator()) + "/" +
                          std::to_string(x.denominator()) + " , " + std::to_string(y.numerator()) + "/" +
                          std::to_string(y.denominator());
    // Handled before reference is asked: with a zero divisor and a nonzero dividend, exact would
    // return 1/0 or -1/0 and not nullopt.
    if (op == Op::kDiv && y.numerator() == 0) {
      EXPECT_THROW(apply(op, x, y), LMFractionError) << context;
      continue;
    }
    std::optional<Parts> want = reference(op, x, y);
    if (want)
      expectParts(apply(op, x, y), *want, context);
    else
      EXPECT_THROW(apply(op, x, y), LMFractionError) << context;
  }
  // Both denominators are positive, so multiplying across keeps the order.
  Wide left = static_cast<Wide>(x.numerator()) * y.denominator();
  Wide right = static_cast<Wide>(y.numerator()) * x.denominator();
  EXPECT_EQ(x < y, left < right);
  EXPECT_EQ(x.compareTo(&y), left < right ? -1 : (left > right ? 1 : 0));
}

// With parts of at most 60, no result exceeds 7200 in either part before reduction, so division by
// zero is the only throw expected here.
TEST(LMFractionTest, PropertySmallValuesMatchExactArithmetic) {
  std::mt19937 random(20240611);
  std::uniform_int_distribution<std::int32_t> numerator(-60, 60);
  std::uniform_int_distribution<std::int32_t> denominator(1, 60);
  for (int i = 0; i < 5000; ++i) {
    LMFraction x(numerator(random), denominator(random));
    LMFraction y(numerator(random), denominator(random));
    checkAgainstReference(x, y);
    // Beat arithmetic round trip: (x + y) − y == x.
    EXPECT_EQ((x + y) - y, x);
  }
}

// Every pair of operands at the edges the arithmetic treats apart: zero,
// whole numbers (denominator 1), equal and coprime denominators, and the
// extremes of both fields, whose results reduce into range or overflow.
TEST(LMFractionTest, EdgeOperandsMatchExactArithmetic) {
  const std::int32_t numerators[] = {0, 1, -1, 2, 3, -3, 7, kMax, kMin, kMax - 1, kMin + 1, 65536};
  const std::uint32_t denominators[] = {1, 2, 3, 16, 65536, 65537, 2147483648u, kMaxDen, kMaxDen - 1};
  std::vector<LMFraction> values;
  for (std::int32_t n : numerators)
    for (std::uint32_t d : denominators) values.push_back(F(n, d));
  for (const LMFraction& x : values)
    for (const LMFraction& y : values) checkAgainstReference(x, y);
}

TEST(LMFractionTest, PropertyFullRangeDetectsEveryOverflow) {
  std::mt19937 random(7);
  std::uniform_int_distribution<std::int32_t> numerator(kMin, kMax);
  std::uniform_int_distribution<std::uint32_t> denominator(1, kMaxDen);
  // Denominators that share large factors, so that some sums reduce back
  // into range and others do not.
  std::uniform_int_distribution<std::uint32_t> small(1, 1 << 12);
  for (int i = 0; i < 5000; ++i) {
    std::uint32_t shared = small(random);
    // Odd steps draw denominators from the whole range. Even steps multiply two factors of at most
    // 2^12, so the product stays within 2^24, and x and y share one of the factors.
    LMFraction x(numerator(random), i % 2 ? denominator(random) : shared * small(random));
    // The shift runs from 0 to 30 bits and so varies the size of y's numerator from the full range
    // down to -2 to 1.
    LMFraction y(numerator(random) >> (i % 31), i % 2 ? denominator(random) : shared * small(random));
    checkAgainstReference(x, y);
  }
}

}  // namespace

// Long random runs of the cell algorithms, each step checked against a
// simple model that knows nothing of widths: a list of cells with their
// duration in beats and what they play. Starts and durations must agree
// exactly, totals must be what each operation promises, the users lists must
// hold one entry per using cell, and no cell may refer to anything that is
// gone.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "model/rhythmic_sequence.h"
#include "model/sequence_fixture.h"

namespace {

LMFraction F(int n, unsigned d = 1) { return LMFraction(n, d); }

struct ModelCell {
  LMFraction beats;  // duration
  TWRhythmicItem* item;
  std::size_t sub;
};
using Model = std::vector<ModelCell>;

LMFraction total(const Model& m) {
  LMFraction sum;
  for (const ModelCell& c : m) sum += c.beats;
  return sum;
}

// A played sequence as the model knows it: durations in beats fixed when it
// was built, never read back from its cells.
struct Played {
  TWRhythmicSequence* sequence;
  std::vector<LMFraction> beats;
  LMFraction length;
};

// The group around `i`: adjacent cells playing consecutive cells of one
// sequence.
std::pair<std::size_t, std::size_t> groupOf(const Model& m, std::size_t i) {
  std::size_t first = i, last = i;
  if (m[i].item == nullptr || !m[i].item->isSequence()) return {i, i};
  while (first > 0 && m[first - 1].item == m[i].item && m[first - 1].sub + 1 == m[first].sub) --first;
  while (last + 1 < m.size() && m[last + 1].item == m[i].item && m[last].sub + 1 == m[last + 1].sub) ++last;
  return {first, last};
}

// The cells beats [from, from + span) of `p` turn into, scaled to `width`
// beats: whole cells play `p`, parts of cells are silence.
Model expandRange(const Played& p, LMFraction from, LMFraction span, const LMFraction& width,
                  TWRhythmicItem* silence) {
  LMFraction whole;
  for (const LMFraction& b : p.beats) whole += b;
  Model out;
  bool all = span == LMFraction() || from >= whole || (from == LMFraction() && from + span >= whole);
  if (all) {
    from = LMFraction();
    span = whole;
  }
  LMFraction end = std::min(from + span, whole);
  LMFraction scale = width / (end - from);
  LMFraction at;
  for (std::size_t j = 0; j < p.beats.size(); ++j) {
    LMFraction cellEnd = at + p.beats[j];
    LMFraction lo = std::max(at, from), hi = std::min(cellEnd, end);
    if (lo < hi) {
      bool full = lo == at && hi == cellEnd;
      out.push_back({(hi - lo) * scale, full ? p.sequence : silence, full ? j : 0});
    }
    at = cellEnd;
  }
  return out;
}

class CellAlgorithmsProperty : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 4; ++i) bols.push_back(lib.bol("B" + std::to_string(i)));
    // Three sequences to play: equal cells, uneven cells, thirds.
    auto* even = lib.cycle("Even", 16);
    for (std::size_t i = 0; i < 16; ++i) even->replaceCells(bols[i % 4], i, i, F(0), F(0));
    played.push_back({even, std::vector<LMFraction>(16, F(1)), F(16)});

    auto* uneven = lib.cycle("Uneven", 5);
    uneven->mergeCells(1, 2);  // 1, 2, 1, 1 beats
    uneven->splitCells(0, 2);  // 1/2, 1/2, 2, 1, 1
    for (std::size_t i = 0; i < uneven->cellCount(); ++i) uneven->replaceCells(bols[i % 4], i, i, F(0), F(0));
    played.push_back({uneven, {F(1, 2), F(1, 2), F(2), F(1), F(1)}, F(5)});

    auto* thirds = lib.cycle("Thirds", 2);
    thirds->splitCells(1, 3);  // 1, 1/3, 1/3, 1/3
    played.push_back({thirds, {F(1), F(1, 3), F(1, 3), F(1, 3)}, F(2)});

    subject = lib.cycle("Subject", 8);
    model = Model(8, ModelCell{F(1), lib.silence, 0});
  }

  // Every check of one step; `promised` is the total duration in beats the
  // operation promises, or none for an operation that normalises.
  void check(const std::string& step, const LMFraction* promised) {
    SCOPED_TRACE(step);
    ASSERT_EQ(subject->cellCount(), model.size());
    const LMFraction& length = subject->length();
    LMFraction start;
    for (std::size_t i = 0; i < model.size(); ++i) {
      const TWSequencedItem* cell = subject->cell(i);
      ASSERT_EQ(cell->width() * length, model[i].beats) << "cell " << i;
      ASSERT_EQ(subject->startOf(i) * length, start) << "cell " << i;
      ASSERT_EQ(cell->item(), model[i].item) << "cell " << i;
      ASSERT_EQ(cell->subIndex(), model[i].sub) << "cell " << i;
      ASSERT_EQ(cell->owner(), subject);
      ASSERT_TRUE(cell->item() == nullptr || lib.factory.ownsItem(cell->item()));
      for (const Played& p : played) {
        if (cell->item() != p.sequence) continue;
        LMFraction sourceStart = F(1);
        for (std::size_t j = 0; j < cell->subIndex(); ++j) sourceStart += p.beats[j];
        ASSERT_EQ(cell->sourceStart(), sourceStart);
        ASSERT_EQ(cell->sourceLength(), p.beats[cell->subIndex()]);
      }
      start += model[i].beats;
    }
    if (promised != nullptr)
      ASSERT_EQ(subject->duration(), *promised);
    else
      ASSERT_EQ(subject->sumWidths(), F(1));
    ASSERT_EQ(subject->duration(), total(model));
    checkUsers();
  }

  // One users entry per cell of each sequence that plays the item.
  void checkUsers() {
    std::vector<TWRhythmicSequence*> sequences{subject};
    for (const Played& p : played) sequences.push_back(p.sequence);
    sequences.insert(sequences.end(), others.begin(), others.end());
    std::vector<TWRhythmicItem*> items{lib.silence};
    for (TWJoinedStroke* b : bols) items.push_back(b);
    for (const Played& p : played) items.push_back(p.sequence);
    for (TWRhythmicItem* item : items) {
      std::map<const RWCollectable*, std::size_t> expected, found;
      for (TWRhythmicSequence* s : sequences)
        for (std::size_t i = 0; i < s->cellCount(); ++i)
          if (s->cell(i)->item() == item) ++expected[s];
      for (RWCollectable* user : item->users()) ++found[user];
      ASSERT_EQ(found, expected) << item->fullPath().str();
    }
  }

  SequenceLibrary lib;
  std::vector<TWJoinedStroke*> bols;
  std::vector<Played> played;
  TWRhythmicCycle* subject = nullptr;
  Model model;
  // Further sequences of the library whose cells count in the users lists.
  std::vector<TWRhythmicSequence*> others;
};

TEST_F(CellAlgorithmsProperty, RandomEditsAgreeWithTheBeatModel) {
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    std::mt19937 random(seed);
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    for (int step = 0; step < 400; ++step) {
      std::string name = "seed " + std::to_string(seed) + " step " + std::to_string(step);
      LMFraction before = subject->duration();
      // Keep the cells few and the fractions small enough for 32 bits: a
      // reset leaves one cell of the whole length.
      std::uint64_t largest = 1;
      for (std::size_t i = 0; i < subject->cellCount(); ++i)
        largest = std::max<std::uint64_t>(largest, subject->cell(i)->width().denominator());
      if (subject->cellCount() > 40 || largest > 50000) {
        subject->normaliseWidths();
        subject->replaceCells(bols[0], 0, subject->cellCount() - 1, F(0), F(0));
        model = Model{{subject->length(), bols[0], 0}};
        check(name + " reset", nullptr);
        continue;
      }
      std::size_t count = subject->cellCount();
      std::size_t at = pick(count);
      switch (pick(8)) {
        case 0: {  // split into 2, 3, 5 or 7
          std::size_t n = std::vector<std::size_t>{2, 3, 5, 7}[pick(4)];
          subject->splitCells(at, n);
          auto [first, last] = groupOf(model, at);
          Model group(model.begin() + first, model.begin() + last + 1);
          for (ModelCell& c : group) c.beats /= F(static_cast<int>(n));
          model.erase(model.begin() + first, model.begin() + last + 1);
          for (std::size_t k = 0; k < n; ++k) model.insert(model.begin() + first, group.begin(), group.end());
          check(name + " split", &before);
          break;
        }
        case 1: {  // merge
          std::size_t n = 1 + pick(4);
          subject->mergeCells(at, n);
          auto [first, last] = groupOf(model, at);
          std::size_t size = last - first + 1;
          if (n > size) {
            std::size_t absorbed = std::min(n - size, model.size() - 1 - last);
            LMFraction freed, group;
            for (std::size_t k = 1; k <= absorbed; ++k) freed += model[last + k].beats;
            for (std::size_t k = first; k <= last; ++k) group += model[k].beats;
            model.erase(model.begin() + last + 1, model.begin() + last + 1 + absorbed);
            for (std::size_t k = first; k <= last; ++k) model[k].beats += model[k].beats * freed / group;
          }
          check(name + " merge", &before);
          break;
        }
        case 2: {  // insert one-beat cells
          std::size_t n = 1 + pick(3);
          std::size_t where = pick(count + 1);
          subject->insertCells(where, n);
          model.insert(model.begin() + where, n, ModelCell{F(1), lib.silence, 0});
          LMFraction promised = before + F(static_cast<int>(n));
          check(name + " insert", &promised);
          break;
        }
        case 3: {  // delete a cell
          if (count < 2) break;
          LMFraction promised = before - model[at].beats;
          subject->deleteCell(at);
          model.erase(model.begin() + at);
          check(name + " delete", &promised);
          break;
        }
        case 4: {  // replace a short run by a bol
          std::size_t last = std::min(count - 1, at + pick(3));
          TWJoinedStroke* b = bols[pick(bols.size())];
          ASSERT_EQ(subject->replaceCells(b, at, last, F(0), F(0)), 1u);
          LMFraction width;
          for (std::size_t k = at; k <= last; ++k) width += model[k].beats;
          model.erase(model.begin() + at, model.begin() + last + 1);
          model.insert(model.begin() + at, ModelCell{width, b, 0});
          check(name + " replace by bol", &before);
          break;
        }
        case 5:
        case 6: {  // replace by all or a range of beats of a played sequence
          const Played& p = played[pick(played.size())];
          std::size_t last = std::min(count - 1, at + pick(2));
          LMFraction start, span;
          if (pick(4) != 0) {
            // Start on a half or third of a beat, last up to a few beats.
            unsigned d = pick(2) == 0 ? 2u : 3u;
            int whole = p.length.integerPart();
            start = F(1) + F(static_cast<int>(pick(static_cast<std::size_t>(whole) * d)), d);
            span = F(1 + static_cast<int>(pick(4 * d)), d);
          }
          LMFraction width;
          for (std::size_t k = at; k <= last; ++k) width += model[k].beats;
          std::size_t made = subject->replaceCells(p.sequence, at, last, start, span);
          Model cells = start == LMFraction() ? expandRange(p, F(0), F(0), width, lib.silence)
                                              : expandRange(p, start - F(1), span, width, lib.silence);
          ASSERT_EQ(made, cells.size()) << name;
          model.erase(model.begin() + at, model.begin() + last + 1);
          model.insert(model.begin() + at, cells.begin(), cells.end());
          check(name + " replace by range", &before);
          break;
        }
        case 7: {  // operations that normalise
          LMFraction length = subject->length();
          if (pick(2) == 0) {
            int rows = 1 + static_cast<int>(pick(2));
            ASSERT_TRUE(subject->setRows(F(rows)));
            length = F(rows) * subject->NrOfBeats();
          } else {
            subject->normaliseWidths();
          }
          LMFraction sum = total(model);
          for (ModelCell& c : model) c.beats = c.beats / sum * length;
          check(name + " normalise", nullptr);
          break;
        }
      }
      if (HasFatalFailure()) return;
    }
  }
}

// The sequences that play a changed sequence are rebuilt to play the same
// beats of it as before.
TEST_F(CellAlgorithmsProperty, UsersFollowTheSequenceTheyPlay) {
  const Played& inner = played[0];  // Even: 16 one-beat cells
  TWRhythmicCycle* outer = lib.cycle("Outer", 4);
  outer->replaceCells(inner.sequence, 0, 0, F(0), F(0));  // all of it in beat 1
  outer->replaceCells(inner.sequence, 16, 16, F(5), F(4));  // beats 5 to 8 in beat 2
  outer->replaceCells(inner.sequence, 20, 20, F(13), F(4));  // beats 13 to 16 in beat 3
  ASSERT_EQ(outer->cellCount(), 25u);
  TWRhythmicCycle* top = lib.cycle("Top", 2);
  top->replaceCells(outer, 0, 0, F(0), F(0));

  struct Group {
    LMFraction from, span;
  };
  const Group groups[] = {{F(0), F(16)}, {F(4), F(4)}, {F(12), F(4)}};

  // Splits, and one-beat inserts at whole beats, keep every whole beat on a
  // cell boundary, so the groups' ranges never begin or end inside a cell.
  // (A part of a cell becomes a default cell, which no longer says what it
  // stood for.)
  std::mt19937 random(7);
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  auto* changed = inner.sequence;
  for (int step = 0; step < 30; ++step) {
    if (pick(2) == 0)
      changed->splitCells(pick(changed->cellCount()), 2 + pick(2));
    else {
      std::vector<std::size_t> onBeats;
      for (std::size_t i = 0; i < changed->cellCount(); ++i)
        if ((changed->startOf(i) * changed->length()).denominator() == 1) onBeats.push_back(i);
      changed->insertCells(onBeats[pick(onBeats.size())], 1);
    }
    changed->refreshUsers();
    // What the groups must be now, from the changed sequence's cells.
    Played now{changed, {}, changed->length()};
    for (std::size_t i = 0; i < changed->cellCount(); ++i)
      now.beats.push_back(changed->cell(i)->width() * changed->length());
    Model expected;
    for (const Group& g : groups) {
      Model cells = expandRange(now, g.from, g.span, F(1), lib.silence);
      expected.insert(expected.end(), cells.begin(), cells.end());
    }
    expected.push_back({F(1), lib.silence, 0});
    SCOPED_TRACE("step " + std::to_string(step));
    ASSERT_EQ(outer->cellCount(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(outer->cell(i)->width() * outer->length(), expected[i].beats) << i;
      ASSERT_EQ(outer->cell(i)->item(), expected[i].item) << i;
      ASSERT_EQ(outer->cell(i)->subIndex(), expected[i].sub) << i;
    }
    ASSERT_EQ(outer->sumWidths(), F(1));
    // Outer changed in turn, so Top now plays all of its new cells.
    ASSERT_EQ(top->cellCount(), outer->cellCount() + 1);
    ASSERT_EQ(top->sumWidths(), F(1));
    std::size_t entries = 0;
    for (RWCollectable* user : changed->users()) entries += user == outer ? 1 : 0;
    std::size_t playing = 0;
    for (std::size_t i = 0; i < outer->cellCount(); ++i) playing += outer->cell(i)->item() == changed ? 1 : 0;
    ASSERT_EQ(entries, playing);
    ASSERT_EQ(changed->users().entries(), playing);
  }
}

// Removing a sequence that cells still play (a library can be made to) and
// destroying one outside any library both leave cells that play nothing, not
// cells pointing at freed memory.
TEST_F(CellAlgorithmsProperty, DeletingThePlayedSequenceLeavesNothingDangling) {
  TWRhythmicCycle* outer = lib.cycle("Outer", 4);
  others.push_back(outer);
  TWRhythmicSequence* uneven = played[1].sequence;
  outer->replaceCells(uneven, 0, 0, F(0), F(0));
  ASSERT_EQ(outer->cellCount(), 8u);
  EXPECT_FALSE(lib.factory.canDeleteItem(uneven));

  std::unique_ptr<TWRhythmicItem> loose(played[0].sequence->clone());
  auto* copy = static_cast<TWRhythmicSequence*>(loose.get());
  ASSERT_EQ(outer->replaceCells(copy, 5, 5, F(3), F(2)), 2u);
  ASSERT_EQ(copy->users().entries(), 2u);
  loose.reset();
  ASSERT_EQ(outer->cellCount(), 9u);
  EXPECT_EQ(outer->cell(5)->item(), nullptr);
  EXPECT_EQ(outer->cell(6)->item(), nullptr);
  EXPECT_FALSE(outer->cell(5)->holdsUsersEntry());
  EXPECT_EQ(outer->resolve(5), nullptr);
  EXPECT_EQ(outer->strokes(5), nullptr);
  // The cells can still be edited.
  outer->replaceCells(bols[1], 5, 6, F(0), F(0));
  EXPECT_EQ(outer->cell(5)->item(), bols[1]);
  EXPECT_EQ(outer->sumWidths(), F(1));

  ASSERT_TRUE(lib.factory.removeItem(uneven));
  played.erase(played.begin() + 1);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(outer->cell(i)->item(), nullptr);
  EXPECT_EQ(outer->sumWidths(), F(1));
  checkUsers();
  outer->replaceCells(bols[0], 0, 4, F(0), F(0));
  checkUsers();
}

}  // namespace

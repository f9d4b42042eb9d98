// Fixed metrics of the views, in the host's pixels (and the background colour
// index), answered to the host as they stand.
#pragma once

struct TWViewMetrics {
  static constexpr int kBackgroundColor = 17;
  static constexpr int kSVNrOfNotes = 14;
  static constexpr int kSVBeatWidth = 13;
  static constexpr int kSVLineHeight = 5;
  static constexpr int kSVLeftMargin = 11;
  static constexpr int kSVTopMargin = 10;
  static constexpr int kSVGapBetweenScores = 20;
  static constexpr int kPRVNrOfKeys = 9;
  static constexpr int kPRVBeatWidth = 60;
  static constexpr int kPRVLeftMargin = 6;
  static constexpr int kPRVTopMargin = 5;
  static constexpr int kPRVLineHeight = 10;
  // Also the track-view width of one grid unit.
  static constexpr int kBVCellHeight = 60;
  static constexpr int kBVLeftMargin = 10;
  static constexpr int kBVTopMargin = 20;
  static constexpr int kBVGapBetweenCells = 20;
  static constexpr int kBVGapForHeader = 7;
  static constexpr int kTVLineHeight = 20;
  // Seconds.
  static constexpr int kPVTimeBetweenPhotos = 10;
  // Host play positions are counted in sixtieths of a beat.
  static constexpr int kPositionUnitsPerBeat = 60;
};


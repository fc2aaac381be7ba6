/*
 * Finds the known name closest to a misspelt word by giving each candidate an edit distance.
 * NearestName keeps the lowest distance within a limit that grows with the word's length.
 * DidYouMean turns that name into a suffix for a message.
 */
#include "engine/core/NearestName.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace cw {

namespace {
// Letters changed, added or left out, and two neighbouring letters swapped, each one slip ("widht" is
// one slip from "width"); compared without regard to case.
size_t EditDistance(const std::string& a, const std::string& b) {
  auto same = [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  };
  // Three rows of the table are enough: row is the previous one, before the one ahead of it
  // (needed for swaps), and next is being filled.
  std::vector<size_t> before(b.size() + 1), row(b.size() + 1), next(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    next[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      next[j] = std::min({row[j] + 1, next[j - 1] + 1, row[j - 1] + (same(a[i - 1], b[j - 1]) ? 0 : 1)});
      if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1])) {
        next[j] = std::min(next[j], before[j - 2] + 1);
      }
    }
    // Moves each row back by one; next receives the oldest buffer, which the following pass
    // overwrites.
    std::swap(before, row);
    std::swap(row, next);
  }
  return row[b.size()];
}
}  // namespace

std::string NearestName(const std::string& word, const std::vector<std::string>& candidates) {
  // Integer division: five letters allow one slip, nine allow three.
  const size_t allowed = std::max<size_t>(1, word.size() / 3);
  std::string best;
  size_t bestDistance = allowed + 1;
  for (const auto& c : candidates) {
    const size_t d = EditDistance(word, c);
    // Strictly less, so the earliest candidate wins a tie.
    if (d < bestDistance) {
      bestDistance = d;
      best = c;
    }
  }
  return best;
}

std::string DidYouMean(const std::string& word, const std::vector<std::string>& candidates) {
  const std::string near = NearestName(word, candidates);
  return near.empty() ? std::string() : " (did you mean \"" + near + "\"?)";
}

}  // namespace cw

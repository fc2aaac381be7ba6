// "Did you mean" for misspelt names in content: the known name closest to a word, by edit distance.
#pragma once

#include <string>
#include <vector>

namespace cw {

// The candidate closest to `word` when it is near enough to be a slip (at most a third of the word's
// letters changed, and at least one), compared without regard to case; "" otherwise.
std::string NearestName(const std::string& word, const std::vector<std::string>& candidates);

// " (did you mean \"name\"?)" for the nearest candidate, or "" when none is near.
std::string DidYouMean(const std::string& word, const std::vector<std::string>& candidates);

}  // namespace cw

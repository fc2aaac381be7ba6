/*
 * Damages a JSON text so that its readers meet malformed and extreme input. Mutate parses the
 * text, changes the tree in one to three random rounds, dumps it, fills in raw text for values a
 * tree cannot hold, and last cuts or overwrites bytes. All choices come from one generator, so
 * adding, removing or reordering a draw changes what an existing seed produces.
 */
#include "tests/fuzz/ContentMutator.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace cw::fuzz {

namespace {

using Json = nlohmann::json;

// Stand-ins replaced in the dumped text by what no parsed value can hold.
const char* const kSplice = "__cw_splice__";

// Kept as text so that the exact spelling reaches the output; NaN, for one, is not valid JSON at
// all.
const char* const kNumbers[] = {"1e400",  "-1e400", "4294967296",  "-2147483648", "2147483647", "9223372036854775808",
                                "1e-46",  "1e38",   "-3.5e38",     "1e308",       "-0",         "0",
                                "-1",     "0.5",    "1e6",         "-1e6",        "65536",      "NaN",
                                "1e39",   "-1e-300", "18446744073709551616"};

// Every value in the tree (the root included), at most `cap` of them, found without recursion.
std::vector<Json*> Nodes(Json& root, size_t cap) {
  // The pointers aim into the tree and may dangle once a container changes, so Mutate collects
  // them afresh each round.
  std::vector<Json*> out{&root}, todo{&root};
  while (!todo.empty() && out.size() < cap) {
    Json* n = todo.back();
    todo.pop_back();
    if (!n->is_structured()) continue;
    for (auto& child : *n) {
      out.push_back(&child);
      if (child.is_structured()) todo.push_back(&child);
      // Checked per child as well, so one very wide list cannot overrun the cap.
      if (out.size() >= cap) break;
    }
  }
  return out;
}

Json OddValue(ContentMutator& rng) {
  switch (rng.Below(10)) {
    case 0: return nullptr;
    case 1: return true;
    case 2: return "x";
    case 3: return 0;
    case 4: return -1;
    case 5: return Json::array();
    case 6: return Json::object();
    case 7: return Json::array({1, 2});
    case 8: return std::string(rng.Below(2) ? 0 : 5000, 'w');
    default: return "@Nowhere/Child";
  }
}

}  // namespace

// The state only steps by an odd constant, so it passes through all 2^64 values before repeating;
// the mixing works on a copy. Unsigned overflow wraps by definition.
uint64_t ContentMutator::Next() {
  // splitmix64
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::string ContentMutator::Mutate(const std::string& text, std::string& what) {
  Json root = Json::parse(text, nullptr, false);
  // Text that does not parse becomes an empty object, so the rounds still have a root to change.
  if (root.is_discarded()) root = Json::object();
  std::vector<std::string> splices;  // text that replaces each stand-in, in order
  const int rounds = 1 + static_cast<int>(Below(3));
  bool cut = false, bytes = false;
  for (int r = 0; r < rounds; ++r) {
    std::vector<Json*> nodes = Nodes(root, 20000);
    Json& n = *nodes[Below(nodes.size())];
    // Numbers hold two of the eleven cases and so come up twice as often. A case that does not fit
    // the chosen value leaves it alone.
    switch (Below(11)) {
      case 0:
        n = OddValue(*this);
        what += "type ";
        break;
      case 1:
        if (n.is_object() && !n.empty()) {
          auto it = n.begin();
          std::advance(it, static_cast<long>(Below(n.size())));
          // The key is read before the erase, which invalidates the iterator.
          what += "delete:" + it.key() + " ";
          n.erase(it);
        } else if (n.is_array() && !n.empty()) {
          n.erase(n.begin() + static_cast<long>(Below(n.size())));
          what += "delete[] ";
        }
        break;
      case 2:
      case 3:
        splices.push_back(kNumbers[Below(std::size(kNumbers))]);
        n = kSplice;
        what += "number:" + splices.back() + " ";
        break;
      case 4: {
        // Deep nesting: lists, or a chain of child objects as a template would hold them.
        const int depth = Below(2) ? 70 : (Below(2) ? 10000 : 100000);
        const bool children = Below(2);
        std::string open, close;
        for (int i = 0; i < depth; ++i) {
          open += children ? "{\"name\": \"d\", \"children\": [" : "[";
          close += children ? "]}" : "]";
        }
        // Built as text because dump() recurses, and a tree 100000 levels deep could exhaust the
        // stack. The old value ends up innermost.
        splices.push_back(open + n.dump() + close);
        n = kSplice;
        what += "deep:" + std::to_string(depth) + " ";
        break;
      }
      case 5:
        if (n.is_array()) {
          // A copy, because a reference to an element would dangle when the growing list
          // reallocates.
          const Json copy = n.empty() ? Json(1) : n[Below(n.size())];
          while (n.size() < 2000) n.push_back(copy);
          what += "array2000 ";
        } else if (n.is_object()) {
          for (int i = 0; i < 2000; ++i) n["k" + std::to_string(i)] = i;
          what += "keys2000 ";
        }
        break;
      case 6:
        if (n.is_array() && !n.empty()) {
          n.push_back(n[Below(n.size())]);
          what += "duplicate ";
        }
        break;
      case 7:
        if (n.is_string()) {
          const char* const odd[] = {"", "../../../etc/passwd", "/abs", "Levels/Level01", "@", "\xe2\x82\xac", "Nope"};
          n = odd[Below(std::size(odd))];
          what += "string ";
        }
        break;
      case 8: {
        // Swap with another value of the tree (a number where a list belongs, say).
        Json& other = *nodes[Below(nodes.size())];
        // Both must be plain values: swapping a container with something inside it would tie the
        // tree into a loop.
        if (&other != &n && !other.is_structured() && !n.is_structured()) std::swap(n, other);
        what += "swap ";
        break;
      }
      case 9:
        // Only noted here, since broken text can be made only after the dump; drawing it twice has
        // no further effect.
        cut = true;
        break;
      default:
        bytes = true;
        break;
    }
  }
  std::string out = root.dump(1);
  size_t at = 0;
  for (const auto& s : splices) {
    const std::string token = std::string("\"") + kSplice + "\"";
    at = out.find(token, at);
    if (at == std::string::npos) break;
    out.replace(at, token.size(), s);
    at += s.size();
  }
  if (cut && !out.empty()) {
    // Below gives at most size - 1, so at least one byte goes and the text may become empty, hence
    // the second check below.
    out.resize(Below(out.size()));
    what += "truncate ";
  }
  if (bytes && !out.empty()) {
    const size_t count = 1 + Below(8);
    for (size_t i = 0; i < count; ++i) out[Below(out.size())] = static_cast<char>(Next() & 0xff);
    what += "bytes ";
  }
  return out;
}

}  // namespace cw::fuzz

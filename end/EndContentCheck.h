// Checks of the end's templates as the content stores them, run by --check-content on every template
// whose root holds a MultiplierBlock: the block's labels, renderers and wall pieces are set, and its
// floor renderer has a material in the slot the block colours (MultiplierBlock::kTrackColorSlot).
// All are warnings: a block without them still counts, but shows its multiplier in the wrong colour or
// not at all.
#pragma once

namespace cw {
class Template;
}  // namespace cw

class EndContentCheck {
 public:
  // Returns the number of warnings reported against the template's file.
  static int CheckMultiplierBlock(const cw::Template& block);
};

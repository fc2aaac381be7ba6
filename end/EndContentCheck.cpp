/*
 * Registers a content check that visits templates with a MultiplierBlock at the root and warns
 * about fields or floor materials the block would miss. Findings go to ContentErrors under the
 * template's JSON path; the registered check ignores the returned count, which serves direct
 * callers.
 */
#include "end/EndContentCheck.h"

#include <string>

#include "end/MultiplierBlock.h"
#include "engine/core/ContentErrors.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Assets.h"
#include "engine/scene/RequiredFields.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"

CW_CONTENT_CHECK(MultiplierBlocksColourTheirFloor, [] {
  cw::ForEachTemplateWithRoot<MultiplierBlock>([](const cw::Template& t, const MultiplierBlock&) { EndContentCheck::CheckMultiplierBlock(t); });
});

int EndContentCheck::CheckMultiplierBlock(const cw::Template& block) {
  const cw::SceneObject* root = block.Root();
  const MultiplierBlock* multiplier = root ? root->GetComponent<MultiplierBlock>() : nullptr;
  // A template with no root, or no MultiplierBlock on it, is not an error here and counts as zero
  // warnings.
  if (!multiplier) return 0;
  const std::string file = cw::Assets::Root() + "/" + block.assetPath + ".json";
  const std::string where = root->name + ": MultiplierBlock";
  int warnings = cw::RequireFields(*multiplier, {"label", "wallLabel", "trackMR", "wallMR", "wallFracturesRoot"}, file,
                                   where, "the block shows its multiplier with it", true);
  // An unset trackMR skips the slot test, since RequireFields above already covers that field.
  if (const cw::MeshRenderer* floor = multiplier->trackMR.Get()) {
    const auto& materials = floor->sharedMaterials;
    const auto slot = static_cast<size_t>(MultiplierBlock::kTrackColorSlot);
    // The size test must come first, as it keeps the index in range. An empty entry in the slot
    // warns too, even when the list is long enough.
    if (materials.size() <= slot || !materials[slot]) {
      cw::ContentErrors::Warn(file, where + ".trackMR",
                              "\"" + floor->Owner()->name + "\" has " + std::to_string(materials.size()) +
                                  " materials; the block colours the one in slot " + std::to_string(slot) +
                                  ", so its floor keeps the template's colour");
      ++warnings;
    }
  }
  return warnings;
}

#pragma once
// What one stored macro op does to a SuperSource box, as a switcher plays it: the mask ops change the
// crop the switcher keeps beside its cropped flag, and the box shows that crop only while the flag
// is on.
#include "macro/macro_ops.h"
#include "switcher/switcher.h"

namespace orvanta::daemon {

// Applies a box op (never a sleep) to the box it names; values are pulled into the box ranges.
void apply_macro_op(ReportedBox& box, const macro::MacroOp& op);

// The first op that names a SuperSource or box the switcher lacks, as a sentence; empty when all fit.
std::string macro_ops_misfit(const macro::MacroOps& ops, int engine_count);

}  // namespace orvanta::daemon

#include "platform/TreeWalk.h"

#include <optional>

#include "platform/DirEntries.h"
#include "platform/TreeWalkCrew.h"
#include "platform/TreeWalkDescriptor.h"
#include "platform/TreeWalkEngine.h"
#include "platform/TreeWalkLinks.h"
#include "platform/TreeWalkPlan.h"

// One thread walks depth first (TreeWalkEngine.h). Several share the work by directories: a
// thread that runs out takes half of what another has left at its shallowest level, or reads on
// in a large directory that another is listing, so that one directory of many entries keeps every
// thread busy too (TreeWalkCrew.h). Each thread keeps only its own few levels open, within a
// share of the descriptors that the open-file limit leaves (TreeWalkPlan.h).
//
// A file of several hard links counts once: every thread asks one set of (device, inode) shared
// by all (TreeWalkLinks.h), and a name adds its sizes where it is the first inserted, in the walk
// and within its part of a split walk, so that the figures do not depend on which thread met
// which name first; the progress record gets only what the totals get.
//
// What an entry is, and how a subdirectory is opened, is MountScope's (DirEntries.h), the rule
// the directory search follows too: the walk stays on the mount it starts on, and a mount point
// below it is neither counted nor opened.

namespace platform {

void WalkTree(const std::string& path, WalkFigures& totals, const WalkOptions& options) {
  if (options.Breakdown != nullptr) *options.Breakdown = WalkBreakdown{};
  walk::Descriptor start(OpenDirectory(path));
  if (!start.IsOpen()) return;
  MountScope mount;  // the start's: a walk never leaves it
  WalkFigures own;   // the start's own blocks
  if (!mount.Start(start.Get(), &own.DiskBytes)) return;
  walk::Tally tally(options.Breakdown != nullptr);
  tally.Add(0, own, {});
  if (options.Progress != nullptr) options.Progress->Add(own);
  std::optional<walk::LinkSet> links;
  if (options.Links == LinkRule::Once) links.emplace(tally.SplitAtStart());
  const walk::CrewPlan plan = walk::PlanThreads(options.Threads);
  const walk::LevelWalker::Setup setup{.Mount = &mount,
                                       .Sums = &tally,
                                       .Cancel = options.Cancel,
                                       .Progress = options.Progress,
                                       .Links = links ? &*links : nullptr,
                                       .MaxOpenLevels = plan.MaxOpenLevels};
  if (plan.ThreadsOnDisk == 1) {
    walk::LevelWalker walker(setup);
    walker.WalkStart(std::move(start));
    walker.Flush();
  } else {
    walk::Crew crew(setup, plan);
    crew.Run(std::move(start));
  }
  tally.AddTo(totals, options.Breakdown);
}

}  // namespace platform

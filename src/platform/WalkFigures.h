// The figures a walk counts, in one record: a tree's totals, each part of a split walk, and what a
// running walk has counted so far. Whatever handles the figures one by one (adding them, the
// running mirror, reading it) goes through WalkFigures::Fields, so that a figure declared in the
// record and listed there reaches the totals, the breakdown and the running figures alike.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

namespace platform {

// Adds `amount` to one figure, wrapping at the figure's width as the plain addition of its bits
// does (never a signed overflow), so that the figures come out the same in whatever order the
// threads add them.
template <class Figure>
constexpr void AddWrapping(Figure& figure, std::type_identity_t<Figure> amount) {
  using Bits = std::make_unsigned_t<Figure>;
  figure =
      static_cast<Figure>(static_cast<Bits>(static_cast<Bits>(figure) + static_cast<Bits>(amount)));
}

struct WalkFigures {
  // The sizes of a file with several hard links count once or once per name, as the walk is
  // told (WalkOptions::Links); Files counts every name either way.
  std::int64_t Bytes = 0;  // the apparent (listed) sizes of the files and links
  // The space they take on disk (st_blocks x 512), and that of the directories themselves: every
  // directory below the start and the start's own (in a split walk, each subdirectory's own
  // blocks count in its own subtree): what du -s -B1 -x gives.
  std::int64_t DiskBytes = 0;
  std::int32_t Files = 0;  // every entry counted but directories: files, links, fifos, devices
  std::int32_t Dirs = 0;   // directories below the starting one
  // What the totals leave out, so that a short total says why (the "platform.walk" logging
  // category names each place): directories met but not readable (no permission, an I/O error),
  // and entries listed that were gone when the walk came to them (deleted, renamed, or a
  // subtree moved away while the walk was below it).
  std::int32_t Unreadable = 0;
  std::int32_t Vanished = 0;

  // Every figure above, once, in the order declared (checked below where the record ends).
  template <class Figures>
  static constexpr auto Fields(Figures& figures) {
    return std::tie(figures.Bytes, figures.DiskBytes, figures.Files, figures.Dirs,
                    figures.Unreadable, figures.Vanished);
  }

  constexpr void Add(const WalkFigures& other);
  bool operator==(const WalkFigures&) const = default;
};

namespace walkfigures {

// Calls `apply` with the i-th elements of the tuples `a` and `b`, for every i.
template <class A, class B, class Apply>
constexpr void Pairwise(A&& a, B&& b, Apply&& apply) {
  constexpr std::size_t kSize = std::tuple_size_v<std::remove_cvref_t<A>>;
  static_assert(kSize == std::tuple_size_v<std::remove_cvref_t<B>>);
  const auto each = [&]<std::size_t... I>(std::index_sequence<I...>) {
    (apply(std::get<I>(a), std::get<I>(b)), ...);
  };
  each(std::make_index_sequence<kSize>{});
}

using FieldRefs = decltype(WalkFigures::Fields(std::declval<WalkFigures&>()));

// One atomic per figure, of the figure's own type, in the order of the fields.
template <class Refs>
struct AtomicsOf;
template <class... Figure>
struct AtomicsOf<std::tuple<Figure&...>> {
  using Type = std::tuple<std::atomic<Figure>...>;
};

// How many members an aggregate has: the most initialisers it takes.
struct AnyFigure {
  template <class Figure>
  constexpr operator Figure() const {
    return Figure{};
  }
};
template <class Record, class... Given>
consteval std::size_t MemberCount() {
  if constexpr (requires { Record{Given{}..., AnyFigure{}}; })
    return MemberCount<Record, Given..., AnyFigure>();
  else
    return sizeof...(Given);
}

// No member is listed twice: each gets its place in the list and reads it back.
consteval bool FieldsAreDistinct() {
  WalkFigures figures;
  auto fields = WalkFigures::Fields(figures);
  int place = 0;
  std::apply(
      [&](auto&... field) {
        ((field = static_cast<std::remove_reference_t<decltype(field)>>(++place)), ...);
      },
      fields);
  place = 0;
  bool distinct = true;
  std::apply([&](auto&... field) { ((distinct = distinct && field == ++place), ...); }, fields);
  return distinct;
}

}  // namespace walkfigures

static_assert(walkfigures::MemberCount<WalkFigures>() ==
                      std::tuple_size_v<walkfigures::FieldRefs> &&
                  walkfigures::FieldsAreDistinct(),
              "WalkFigures::Fields lists every member of WalkFigures, each once");

constexpr void WalkFigures::Add(const WalkFigures& other) {
  walkfigures::Pairwise(Fields(*this), Fields(other),
                        [](auto& figure, auto amount) { AddWrapping(figure, amount); });
}

// What a walk has counted so far, for another thread to show while it runs (a few times a second).
// The walk adds to it as it goes: after each directory's listing and each listing buffer of a
// large one, and, where a look has been taken since it last added, after the entry it is at (so
// that a walk that waits on a slow disk for every entry shows what it has), never for every
// entry. It counts the whole tree, split or not, and when the walk returns it has added exactly
// what the walk added to its totals. It is never reset: a fresh record starts at zero. Any thread
// may add and read at once; each figure is read on its own (relaxed), so a snapshot taken while a
// walk adds may hold one figure's addition and not yet another's of the same buffer.
class WalkProgress {
 public:
  // Adds figures (wrapping as WalkFigures::Add does): one shared addition for each that is not 0.
  void Add(const WalkFigures& more) {
    walkfigures::Pairwise(figures_, WalkFigures::Fields(more), [](auto& mirror, auto amount) {
      if (amount != 0) mirror.fetch_add(amount, std::memory_order_relaxed);
    });
  }
  // What has been added so far; the walk adds what it holds soon after.
  WalkFigures Snapshot() const {
    looks_.fetch_add(1, std::memory_order_relaxed);
    WalkFigures snapshot;
    walkfigures::Pairwise(
        WalkFigures::Fields(snapshot), figures_,
        [](auto& figure, const auto& mirror) { figure = mirror.load(std::memory_order_relaxed); });
    return snapshot;
  }
  // How many snapshots were taken: a walk that sees it change adds what it holds.
  unsigned Looks() const { return looks_.load(std::memory_order_relaxed); }

 private:
  // Additions to an atomic of a signed type wrap as AddWrapping does: no result is undefined.
  typename walkfigures::AtomicsOf<walkfigures::FieldRefs>::Type figures_{};
  // Read by every thread of a walk at each entry and written a few times a second: kept off the
  // figures' cache line, which the walk writes.
  alignas(64) mutable std::atomic<unsigned> looks_{0};
};

}  // namespace platform

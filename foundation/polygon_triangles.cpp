#include "foundation/polygon_triangles.h"

#include <algorithm>
#include <cmath>
#include <queue>

namespace {

double Cross(const Vector2& o, const Vector2& a, const Vector2& b) {
  return (double(a.x) - o.x) * (double(b.y) - o.y) - (double(a.y) - o.y) * (double(b.x) - o.x);
}

class CutterC {
 public:
  CutterC(std::span<const Vector2> ring, PolygonCutC& out)
      : ring_(ring), out_(out), prev_(ring.size()), next_(ring.size()), gone_(ring.size(), false) {}

  void Run() {
    const auto n = static_cast<std::uint32_t>(ring_.size());
    double area = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
      const Vector2& p = ring_[i];
      const Vector2& q = ring_[(i + 1) % n];
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
      area += double(p.x) * q.y - double(q.x) * p.y;
    }
    // Walk counter-clockwise whichever way the ring winds.
    const bool reversed = area < 0;
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint32_t before = (i + n - 1) % n, after = (i + 1) % n;
      prev_[i] = reversed ? after : before;
      next_[i] = reversed ? before : after;
    }
    FileReflexCorners();
    Walk(n);
  }

 private:
  const Vector2& P(std::uint32_t i) const { return ring_[i]; }
  bool Convex(std::uint32_t i) const { return Cross(P(prev_[i]), P(i), P(next_[i])) > 0; }

  // The reflex corners in a tree of boxes, halved along the longer side down to a few corners a
  // leaf; a corner taken out is only counted out of the boxes above it.
  void FileReflexCorners() {
    for (std::uint32_t i = 0; i < ring_.size(); ++i) {
      if (!Convex(i)) order_.push_back(i);
    }
    filed_.assign(ring_.size(), false);
    for (std::uint32_t i : order_) filed_[i] = true;
    if (!order_.empty()) Build(0, 0, static_cast<std::uint32_t>(order_.size()));
    place_.assign(ring_.size(), 0);
    for (std::uint32_t k = 0; k < order_.size(); ++k) place_[order_[k]] = k;
  }

  void Build(std::uint32_t node, std::uint32_t lo, std::uint32_t hi) {
    if (nodes_.size() <= node) nodes_.resize(node + 1);
    BoxC& box = nodes_[node];
    box = {P(order_[lo]).x, P(order_[lo]).y, P(order_[lo]).x, P(order_[lo]).y, hi - lo};
    for (std::uint32_t k = lo; k < hi; ++k) {
      const Vector2& p = P(order_[k]);
      box.minX = std::min(box.minX, p.x), box.maxX = std::max(box.maxX, p.x);
      box.minY = std::min(box.minY, p.y), box.maxY = std::max(box.maxY, p.y);
    }
    if (hi - lo <= kLeaf) return;
    const std::uint32_t mid = lo + (hi - lo) / 2;
    const bool alongX = box.maxX - box.minX >= box.maxY - box.minY;
    std::nth_element(order_.begin() + lo, order_.begin() + mid, order_.begin() + hi,
                     [&](std::uint32_t a, std::uint32_t b) {
                       return alongX ? P(a).x < P(b).x : P(a).y < P(b).y;
                     });
    Build(2 * node + 1, lo, mid);
    Build(2 * node + 2, mid, hi);
  }

  // Takes a corner out of the tree once it is cut or has turned convex: it can never lie inside
  // an ear again.
  void Unfile(std::uint32_t i) {
    if (!filed_[i]) return;
    filed_[i] = false;
    std::uint32_t node = 0, lo = 0, hi = static_cast<std::uint32_t>(order_.size());
    while (true) {
      --nodes_[node].alive;
      if (hi - lo <= kLeaf) break;
      const std::uint32_t mid = lo + (hi - lo) / 2;
      if (place_[i] < mid) {
        node = 2 * node + 1, hi = mid;
      } else {
        node = 2 * node + 2, lo = mid;
      }
    }
  }

  // Whether a box can hold a point of the counter-clockwise triangle: it overlaps the
  // triangle's box and lies wholly outside none of its edges.
  struct BoxC {
    float minX, minY, maxX, maxY;
    std::uint32_t alive;
  };
  static bool Touches(const BoxC& box, const Vector2& a, const Vector2& b, const Vector2& c) {
    if (box.maxX < std::min({a.x, b.x, c.x}) || box.minX > std::max({a.x, b.x, c.x}) ||
        box.maxY < std::min({a.y, b.y, c.y}) || box.minY > std::max({a.y, b.y, c.y})) {
      return false;
    }
    const Vector2 corners[] = {
        {box.minX, box.minY}, {box.maxX, box.minY}, {box.maxX, box.maxY}, {box.minX, box.maxY}};
    for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}}) {
      bool outside = true;
      for (const Vector2& corner : corners) outside = outside && Cross(from, to, corner) < 0;
      if (outside) return false;
    }
    return true;
  }

  // A reflex corner other than the triangle's own inside it or on its edges.
  bool Blocked(std::uint32_t node, std::uint32_t lo, std::uint32_t hi, std::uint32_t a,
               std::uint32_t b, std::uint32_t c) {
    const BoxC& box = nodes_[node];
    ++out_.pointTests;
    if (box.alive == 0 || !Touches(box, P(a), P(b), P(c))) return false;
    if (hi - lo <= kLeaf) {
      for (std::uint32_t k = lo; k < hi; ++k) {
        const std::uint32_t r = order_[k];
        if (!filed_[r] || r == a || r == b || r == c) continue;
        ++out_.pointTests;
        const Vector2& p = P(r);
        if (Cross(P(a), P(b), p) >= 0 && Cross(P(b), P(c), p) >= 0 && Cross(P(c), P(a), p) >= 0)
          return true;
      }
      return false;
    }
    const std::uint32_t mid = lo + (hi - lo) / 2;
    return Blocked(2 * node + 1, lo, mid, a, b, c) || Blocked(2 * node + 2, mid, hi, a, b, c);
  }

  bool IsEar(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    if (Cross(P(a), P(b), P(c)) <= 0) return false;
    return order_.empty() || !Blocked(0, 0, static_cast<std::uint32_t>(order_.size()), a, b, c);
  }

  // Takes a corner out of the ring; its neighbours' angles shrink, and one that turns convex
  // leaves the grid.
  void Unlink(std::uint32_t i) {
    Unfile(i);
    gone_[i] = true;
    next_[prev_[i]] = next_[i];
    prev_[next_[i]] = prev_[i];
    for (std::uint32_t n : {prev_[i], next_[i]}) {
      if (filed_[n] && Convex(n)) Unfile(n);
    }
  }

  // Files the ear at corner i, if it is one, under the length of the edge its cut would leave,
  // or drops it at once when it adds no area. Any earlier filing of i is void.
  void Consider(std::uint32_t i) {
    const std::uint32_t stamp = ++stamp_[i];
    const std::uint32_t a = prev_[i], c = next_[i];
    if (Cross(P(a), P(i), P(c)) == 0) {
      ears_.push({-1.0, i, stamp});
    } else if (IsEar(a, i, c)) {
      const double dx = double(P(c).x) - P(a).x, dy = double(P(c).y) - P(a).y;
      ears_.push({dx * dx + dy * dy, i, stamp});
    }
  }

  void Walk(std::uint32_t remaining) {
    const std::size_t budget = kTestsPerPoint * ring_.size();
    const auto n = static_cast<std::uint32_t>(ring_.size());
    stamp_.assign(n, 0);
    for (std::uint32_t i = 0; i < n; ++i) Consider(i);
    std::uint32_t last = 0;
    // The shortest cut first: a ring is cut into triangles of its own scale (a round one into
    // ever larger rounds of small ears) rather than a fan of long slivers, whose boxes would
    // each cover the whole shape for whoever files them (a rigid body's grid).
    while (remaining > 3 && out_.pointTests <= budget) {
      if (ears_.empty()) {
        // Only a ring whose edges cross can run out of known ears: look round it once more.
        for (std::uint32_t i = 0; i < n; ++i) {
          if (!gone_[i]) Consider(i);
        }
        if (ears_.empty()) break;
      }
      const EarC ear = ears_.top();
      ears_.pop();
      if (gone_[ear.corner] || ear.stamp != stamp_[ear.corner]) continue;
      const std::uint32_t a = prev_[ear.corner], c = next_[ear.corner];
      // Corners only leave the ring, so an ear stays one until its neighbours change.
      if (ear.length >= 0) out_.triangles.push_back({a, ear.corner, c});
      Unlink(ear.corner);
      --remaining;
      Consider(a);
      Consider(c);
      last = a;
    }
    if (remaining == 3) {
      const std::uint32_t a = prev_[last], c = next_[last];
      if (Cross(P(a), P(last), P(c)) > 0) out_.triangles.push_back({a, last, c});
    }
    out_.whole = remaining <= 3;
  }

  struct EarC {
    double length;  // squared, of the edge left; below zero for a corner that adds no area
    std::uint32_t corner, stamp;
    bool operator<(const EarC& other) const {  // the heap's top is the shortest, then the first
      return length != other.length ? length > other.length : corner > other.corner;
    }
  };

  std::span<const Vector2> ring_;
  PolygonCutC& out_;
  std::vector<std::uint32_t> prev_, next_;
  std::vector<bool> gone_;  // cut off the ring
  // The tree: node n's children are 2n + 1 and 2n + 2, over halves of its range of order_.
  static constexpr std::uint32_t kLeaf = 8;
  std::vector<std::uint32_t> order_;  // the reflex corners, arranged by the tree
  std::vector<std::uint32_t> place_;  // each corner's place in order_
  std::vector<BoxC> nodes_;
  std::vector<bool> filed_;
  std::priority_queue<EarC> ears_;
  std::vector<std::uint32_t> stamp_;  // each corner's latest filing
};

}  // namespace

PolygonCutC CutPolygon(std::span<const Vector2> ring) {
  PolygonCutC out;
  if (ring.size() < 3) return out;
  CutterC(ring, out).Run();
  return out;
}

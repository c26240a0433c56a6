#include "dict/keyword_matcher.h"

#include <algorithm>
#include <cstring>

#include "dict/dict_format.h"

namespace px {
namespace {

// How many bytes from `from` on a and b have in common, up to `limit`
// (at most both lengths). Eight at a time: a long keyword that does occur
// is compared to its end.
size_t CommonPrefix(const unsigned char* a, const unsigned char* b, size_t from, size_t limit) {
  size_t i = from;
  for (; i + 8 <= limit; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) break;
  }
  while (i < limit && a[i] == b[i]) ++i;
  return i;
}

const unsigned char* Bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// Where the maximal suffix of w (under the byte order, or the reversed one)
// starts, and its period.
size_t MaximalSuffix(const unsigned char* w, size_t m, bool reversed, size_t& period) {
  size_t before = SIZE_MAX;  // the suffix starts at before + 1 (wraps to 0)
  size_t j = 0;
  size_t k = 1;
  size_t p = 1;
  while (j + k < m) {
    const unsigned char a = w[j + k];
    const unsigned char b = w[before + k];
    if (reversed ? a > b : a < b) {
      j += k;
      k = 1;
      p = j - before;
    } else if (a == b) {
      if (k != p) {
        ++k;
      } else {
        j += p;
        k = 1;
      }
    } else {
      before = j++;
      k = p = 1;
    }
  }
  period = p;
  return before + 1;
}

}  // namespace

size_t KeywordMemoryBudget(const PXCStringDict& searched, const PXCStringDict& keywords) {
  size_t bytes = 0;
  for (const PXCStringDict* dict : {&searched, &keywords})
    for (const StringDictRes& res : dict->View())
      bytes += kEntryOverhead + res.engLength + res.chiLength + res.remark00Length;
  return bytes;
}

// The word is cut where its two maximal suffixes say (a critical
// factorization); the right part is matched left to right, then the left
// part right to left, and each mismatch shifts by what the factorization
// allows, so no byte of the text is compared more than a few times.
bool OccursIn(std::string_view text, std::string_view word) {
  const size_t n = text.size();
  const size_t m = word.size();
  if (m == 0 || m > n) return m == 0;
  const unsigned char* t = Bytes(text);
  const unsigned char* w = Bytes(word);
  size_t period = 0;
  size_t reversedPeriod = 0;
  const size_t forward = MaximalSuffix(w, m, false, period);
  const size_t backward = MaximalSuffix(w, m, true, reversedPeriod);
  const size_t split = std::max(forward, backward);
  if (backward >= forward) period = reversedPeriod;

  if (std::memcmp(w, w + period, split) == 0) {
    // The word is periodic: after a full match of the right part, the text
    // already matches the word's period there, which is remembered.
    size_t memory = 0;
    for (size_t j = 0; j + m <= n;) {
      size_t i = CommonPrefix(w, t + j, std::max(split, memory), m);
      if (i < m) {
        j += i - split + 1;
        memory = 0;
        continue;
      }
      i = split;
      while (i > memory && w[i - 1] == t[j + i - 1]) --i;
      if (i <= memory) return true;
      j += period;
      memory = m - period;
    }
    return false;
  }
  const size_t shift = std::max(split, m - split) + 1;
  for (size_t j = 0; j + m <= n;) {
    size_t i = CommonPrefix(w, t + j, split, m);
    if (i < m) {
      j += i - split + 1;
      continue;
    }
    i = split;
    while (i > 0 && w[i - 1] == t[j + i - 1]) --i;
    if (i == 0) return true;
    j += shift;
  }
  return false;
}

uint32_t KeywordMatcher::Memo::NextText() {
  // A number that came round again would find stale records.
  if (++text_ == 0) {
    for (Group& group : groups_) group.text = 0;
    text_ = 1;
  }
  return text_;
}

// The full rows are capped so that a huge keyword list costs memory in
// proportion to its bytes, not to bytes × alphabet; the nodes, so that it
// costs what the run may spend.
KeywordMatcher::KeywordMatcher(std::span<const std::string_view> keywords, size_t memoryBytes,
                               size_t denseBudgetBytes) {
  // Sorted keywords share their prefixes with their neighbours, so the trie
  // grows along one path at a time without any lookup of existing children.
  // Each is sorted by its first eight bytes as one number first, and by
  // its bytes only where those are equal: comparing the texts themselves
  // took most of the building. (Zero padding ties "a" with "a\0"; the texts
  // settle it. string_view compares bytes as unsigned values, as the
  // numbers do.)
  struct Sortable {
    uint64_t head;
    std::string_view text;
  };
  BigVector<Sortable> sorted;
  sorted.reserve(keywords.size());
  for (std::string_view k : keywords) {
    if (k.empty()) continue;
    uint64_t head = 0;
    for (size_t b = 0; b < 8; ++b) head = head << 8 | (b < k.size() ? static_cast<unsigned char>(k[b]) : 0u);
    sorted.push_back({head, k});
  }
  std::sort(sorted.begin(), sorted.end(),
            [](const Sortable& a, const Sortable& b) { return a.head != b.head ? a.head < b.head : a.text < b.text; });
  // A keyword that begins with another is found wherever the other is, so
  // it goes, and so do repeats: in sorted order, whatever begins with a kept
  // keyword follows it directly.
  size_t kept = 0;
  for (size_t i = 0; i < sorted.size(); ++i)
    if (kept == 0 || !sorted[i].text.starts_with(sorted[kept - 1].text)) sorted[kept++] = sorted[i];
  sorted.resize(kept);

  // shared[i]: the bytes keyword i has in common with keyword i - 1, which
  // make no nodes of its own; so the nodes that a depth needs are counted
  // without building anything.
  BigVector<size_t> shared(kept, 0);
  size_t longest = 0;
  for (size_t i = 0; i < kept; ++i) {
    const std::string_view k = sorted[i].text;
    if (i > 0) {
      const std::string_view before = sorted[i - 1].text;
      shared[i] = CommonPrefix(Bytes(before), Bytes(k), 0, std::min(before.size(), k.size()));
    }
    longest = std::max(longest, k.size());
  }
  auto nodesAtDepth = [&](size_t depth) {
    size_t nodes = 1;
    for (size_t i = 0; i < kept; ++i) {
      const size_t held = std::min(sorted[i].text.size(), depth);
      if (held > shared[i]) nodes += held - shared[i];
    }
    return nodes;
  };
  // What a node costs while the automaton is built (itself, the edge to it
  // and its place in the breadth-first queue). What each keyword costs (its
  // place here and, if long, its view and group; while texts are scanned,
  // two threads' records of its group take no more) and half the budget
  // for rows come off first; the rows then get what the nodes leave, up to
  // their own cap, as they halve a scan's time. Node numbers must stay
  // below the state flags. The automaton is one byte deep (at most 257
  // nodes) whatever the budget.
  constexpr size_t kNodeBytes = sizeof(Node) + sizeof(Edge) + sizeof(uint32_t);
  const size_t keywordBytes = kept * (sizeof(Sortable) + sizeof(size_t) + sizeof(std::string_view) + sizeof(Group));
  const size_t leftBytes = memoryBytes > keywordBytes ? memoryBytes - keywordBytes : 0;
  const size_t rowFloor = std::min(denseBudgetBytes, leftBytes / 2);
  const size_t nodeBudget = std::min<size_t>((leftBytes - rowFloor) / kNodeBytes, kLong - 1);
  depth_ = longest;
  if (nodesAtDepth(depth_) > nodeBudget) {
    size_t fits = 1;
    size_t tooDeep = longest;
    while (tooDeep - fits > 1) {
      const size_t middle = fits + (tooDeep - fits) / 2;
      (nodesAtDepth(middle) <= nodeBudget ? fits : tooDeep) = middle;
    }
    depth_ = fits;
  }
  const size_t nodeCount = nodesAtDepth(depth_);
  const size_t rowBytes =
      std::max(rowFloor, std::min(denseBudgetBytes, leftBytes - std::min(leftBytes, nodeCount * kNodeBytes)));

  // Every node at once, so that the tables never move while they grow.
  // Until the edges are laid out, a node's `fail` holds its parent and its
  // `row` the byte that leads to it.
  nodes_.reserve(nodeCount);
  nodes_.emplace_back();
  std::vector<uint32_t> path{0};  // path[d]: the node of the previous keyword's first d bytes
  for (size_t i = 0; i < kept; ++i) {
    const std::string_view k = sorted[i].text;
    const size_t held = std::min(k.size(), depth_);
    const size_t common = std::min(shared[i], held);
    path.resize(common + 1);
    for (size_t d = common; d < held; ++d) {
      const auto child = static_cast<uint32_t>(nodes_.size());
      Node& node = nodes_.emplace_back();
      node.fail = path.back();
      node.row = static_cast<unsigned char>(k[d]);
      ++nodes_[path.back()].edgeCount;
      path.push_back(child);
    }
    Node& end = nodes_[path.back()];
    if (k.size() <= depth_) {
      end.flags |= kEndsKeyword;
      continue;
    }
    // A long keyword: the node of its first depth_ bytes, which has no
    // child, names its group; the keywords that share those bytes follow
    // one another in sorted order.
    if (common < depth_) {
      end.flags |= kStartsLong;
      end.next = static_cast<uint32_t>(groups_.size());
      const auto at = static_cast<uint32_t>(long_.size());
      groups_.push_back({at, at, k.size()});
    }
    Group& group = groups_.back();
    long_.push_back(k);
    group.end = static_cast<uint32_t>(long_.size());
    group.minLength = std::min(group.minLength, k.size());
  }
  std::vector<uint32_t>().swap(path);
  BigVector<size_t>().swap(shared);
  BigVector<Sortable>().swap(sorted);

  // The edges of each node with several children in one run. Each such node
  // first takes the end of its run; children, walked from the last, fill
  // the runs backwards, and a parent's children were numbered in ascending
  // byte, so each run ascends.
  size_t edgeCount = 0;
  for (Node& node : nodes_)
    if (node.edgeCount >= 2) node.next = static_cast<uint32_t>(edgeCount += node.edgeCount);
  edges_.resize(edgeCount);
  for (size_t c = nodes_.size(); c-- > 1;) {
    const Node& child = nodes_[c];
    const auto byte = static_cast<unsigned char>(child.row);
    Node& parent = nodes_[child.fail];
    if (parent.edgeCount == 1) {
      parent.next = static_cast<uint32_t>(c);
      parent.onlyByte = byte;
    } else {
      edges_[--parent.next] = {byte, static_cast<uint32_t>(c)};
    }
  }
  // Byte classes numbered by the nodes that lead on them, the root's
  // children first: the bytes that begin keywords, read at most moves, then
  // share the first cache lines of each row.
  for (const Node& node : nodes_)
    for (uint32_t e = 0; e < node.edgeCount; ++e) {
      const unsigned char byte = node.edgeCount == 1 ? node.onlyByte : edges_[node.next + e].byte;
      if (byteClass_[byte] == 0) byteClass_[byte] = static_cast<uint8_t>(classCount_++);
    }

  // A row's start must stay below the flags to be told from a node.
  const size_t rowCount = std::min(
      {nodes_.size(), std::max<size_t>(1, rowBytes / (classCount_ * sizeof(uint32_t))), size_t{kLong} / classCount_});
  rows_.assign(rowCount * classCount_, 0);

  // Breadth first: a node's fail target is shallower, so its moves are
  // known before the node needs them, and the first nodes reached are the
  // ones that get rows, numbered in the order reached: rowNode[r] is the
  // node of row r. The nodes of long keywords' first bytes get none: they
  // have no child, and their state must name them. A queue, not recursion:
  // long keywords cost no stack.
  BigVector<uint32_t> queue;
  queue.reserve(nodes_.size());
  BigVector<uint32_t> rowNode;
  rowNode.reserve(rowCount);
  auto enqueue = [&](uint32_t id) {
    Node& node = nodes_[id];
    node.row = kNoRow;
    if (rowNode.size() < rowCount && !(node.flags & kStartsLong)) {
      node.row = static_cast<uint32_t>(rowNode.size() * classCount_);
      rowNode.push_back(id);
    }
    queue.push_back(id);
  };
  auto nodeOf = [&](uint32_t state) {
    state &= ~kFlags;
    return state & kDeep ? state & ~kDeep : rowNode[state / classCount_];
  };
  enqueue(0);
  for (size_t head = 0; head < queue.size(); ++head) {
    const uint32_t id = queue[head];
    const Node node = nodes_[id];
    auto childAt = [&](uint32_t e) { return node.edgeCount == 1 ? node.next : edges_[node.next + e].child; };
    auto byteAt = [&](uint32_t e) { return node.edgeCount == 1 ? node.onlyByte : edges_[node.next + e].byte; };
    for (uint32_t e = 0; e < node.edgeCount; ++e) {
      Node& c = nodes_[childAt(e)];
      c.fail = id == 0 ? 0 : nodeOf(MoveOfNode(node.fail, byteAt(e)));
      c.flags = static_cast<uint8_t>(c.flags | (nodes_[c.fail].flags & kEndsKeyword));
      enqueue(childAt(e));
    }
    if (node.row != kNoRow) {
      // The moves of the fail target, but along the node's own edges: the
      // fail target is shallower, so its row is done.
      uint32_t* row = &rows_[node.row];
      if (id != 0) std::copy_n(&rows_[nodes_[node.fail].row], classCount_, row);
      for (uint32_t e = 0; e < node.edgeCount; ++e) row[byteClass_[byteAt(e)]] = StateOfChild(childAt(e));
    }
  }

  // The fail links and edges from node numbers to the scan's states, now
  // that every row is known. A child's state carries its flags, so that a
  // move need not read the child's node to know them.
  for (Node& node : nodes_) {
    node.fail = StateOf(node.fail);
    if (node.edgeCount == 1) node.next = StateOfChild(node.next);
  }
  for (Edge& edge : edges_) edge.child = StateOfChild(edge.child);
}

uint32_t KeywordMatcher::MoveOfNode(uint32_t node, unsigned char byte) const {
  for (;;) {
    const Node& n = nodes_[node];
    if (n.row != kNoRow) return rows_[n.row + byteClass_[byte]];
    const uint32_t child = Child(node, byte);
    if (child != 0) return StateOfChild(child);
    node = n.fail;
  }
}

// Compared place by place, a group costs a binary search where its first
// bytes occur: a few bytes each time in most texts, but in a text that
// repeats what a long keyword repeats, each place may compare much of the
// keyword. Once a group's comparisons in a text have cost as much as
// searching the rest of the text once for each of its keywords, it is
// searched instead, which settles it for the whole text. So a text costs at
// most about twice the cheaper of the two per group it meets.
bool KeywordMatcher::LongKeywordAt(uint32_t state, std::string_view text, size_t read, uint32_t textNumber,
                                   Memo& memo) const {
  const uint32_t index = nodes_[state & ~(kFlags | kDeep)].next;
  const Group& group = groups_[index];
  const size_t start = read - depth_;
  const size_t rest = text.size() - start;
  if (rest < group.minLength) return false;
  if (memo.groups_.empty()) memo.groups_.resize(groups_.size());
  Memo::Group& seen = memo.groups_[index];
  if (seen.text != textNumber) seen = {0, textNumber, false};
  if (seen.resolved) return false;

  if (seen.work > uint64_t{group.end - group.begin} * text.size()) {
    seen.resolved = true;
    const std::string_view after = text.substr(start);
    for (uint32_t k = group.begin; k < group.end; ++k) {
      if (long_[k].size() > rest) continue;
      memo.compared_ += rest;
      if (OccursIn(after, long_[k])) return true;
    }
    return false;
  }

  // Every keyword between two others has in common with the text at least
  // what both of them have, so each comparison starts there.
  const unsigned char* at = Bytes(text) + start;
  size_t low = group.begin;
  size_t high = group.end;
  size_t sharedLow = depth_;
  size_t sharedHigh = depth_;
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    const std::string_view k = long_[middle];
    const size_t from = std::min(sharedLow, sharedHigh);
    const size_t same = CommonPrefix(Bytes(k), at, from, std::min(k.size(), rest));
    seen.work += same - from + 1;
    memo.compared_ += same - from + 1;
    if (same == k.size()) return true;
    if (same == rest || static_cast<unsigned char>(k[same]) > at[same]) {
      high = middle;
      sharedHigh = same;
    } else {
      low = middle + 1;
      sharedLow = same;
    }
  }
  return false;
}

// One text alone, from the state reached after its first `read` bytes (its
// flags not yet handled). The lanes hand a text over to this when it meets a
// long keyword's first bytes: the memo keeps one text's record per group,
// which texts in other lanes meeting the same group would overwrite.
bool KeywordMatcher::Finish(uint32_t state, std::string_view text, size_t read, Memo& memo) const {
  const uint32_t number = memo.NextText();
  const ScanView scan = View();
  for (;;) {
    if (state & kFlags) {
      if (state & kMatch || LongKeywordAt(state, text, read, number, memo)) return true;
      state &= ~kLong;
    }
    if (read == text.size()) return false;
    state = scan.Move(state, static_cast<unsigned char>(text[read++]));
  }
}

bool KeywordMatcher::ContainsAny(std::string_view text) const {
  if (Empty()) return false;
  Memo memo;
  return Finish(0, text, 0, memo);
}

void KeywordMatcher::ContainsAnyOfEach(std::span<const std::string_view> texts, std::span<bool> found) const {
  Memo memo;
  ContainsAnyOfEach(texts, found, memo);
}

void KeywordMatcher::ContainsAnyOfEach(std::span<const std::string_view> texts, std::span<bool> found,
                                       Memo& memo) const {
  constexpr size_t kLanes = 16;
  struct Lane {
    const unsigned char* at = nullptr;
    const unsigned char* end = nullptr;
    uint32_t state = 0;
    bool parked = false;  // met a long keyword's first bytes after `read` bytes
    size_t text = 0;
    size_t read = 0;
  };
  Lane lanes[kLanes];
  size_t next = 0;
  size_t active = 0;
  // A lane that finishes takes the next text, so all lanes stay busy until
  // the texts run out.
  auto refill = [&](Lane& lane) {
    while (next < texts.size()) {
      const size_t t = next++;
      found[t] = false;
      if (texts[t].empty() || Empty()) continue;
      lane.at = Bytes(texts[t]);
      lane.end = lane.at + texts[t].size();
      lane.state = 0;
      lane.text = t;
      return true;
    }
    lane.at = lane.end = nullptr;
    return false;
  };
  for (Lane& lane : lanes) active += refill(lane) ? size_t{1} : size_t{0};
  const ScanView scan = View();
  for (;;) {
    // The lanes' loop calls nothing: a call in it would cost the moves
    // registers. A lane whose text meets a long keyword's first bytes is
    // parked, and finished when no lane is left moving.
    while (active > 0) {
      for (Lane& lane : lanes) {
        if (lane.at == nullptr) continue;
        lane.state = scan.Move(lane.state, *lane.at++);
        bool hit = false;
        if (lane.state & kFlags) [[unlikely]] {
          if (!(lane.state & kMatch)) {
            lane.parked = true;
            lane.read = static_cast<size_t>(lane.at - Bytes(texts[lane.text]));
            lane.at = nullptr;
            --active;
            continue;
          }
          hit = true;
        } else if (lane.at != lane.end) {
          continue;
        }
        found[lane.text] = hit;
        if (!refill(lane)) --active;
      }
    }
    bool parked = false;
    for (Lane& lane : lanes) {
      if (!lane.parked) continue;
      parked = true;
      lane.parked = false;
      found[lane.text] = Finish(lane.state, texts[lane.text], lane.read, memo);
      active += refill(lane) ? size_t{1} : size_t{0};
    }
    if (!parked) return;
  }
}

}  // namespace px

#include "dict/keyword_matcher.h"

#include <algorithm>

namespace px {
namespace {

struct Link {
  uint32_t parent;
  uint32_t child;
  unsigned char byte;
};

}  // namespace

// The full rows are capped so that a huge keyword list costs memory in
// proportion to its bytes, not to bytes × alphabet.
KeywordMatcher::KeywordMatcher(std::span<const std::string_view> keywords, size_t denseBudgetBytes) {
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
  BigVector<Sortable> byHead;
  byHead.reserve(keywords.size());
  for (std::string_view k : keywords) {
    if (k.empty()) continue;
    uint64_t head = 0;
    for (size_t b = 0; b < 8; ++b) head = head << 8 | (b < k.size() ? static_cast<unsigned char>(k[b]) : 0u);
    byHead.push_back({head, k});
  }
  std::sort(byHead.begin(), byHead.end(), [](const Sortable& a, const Sortable& b) {
    return a.head != b.head ? a.head < b.head : a.text < b.text;
  });
  std::vector<std::string_view> sorted;
  sorted.reserve(byHead.size());
  for (const Sortable& k : byHead)
    if (sorted.empty() || sorted.back() != k.text) sorted.push_back(k.text);

  // Every byte of every keyword makes at most one node: room for them all
  // at once, so that the tables never move while they grow.
  size_t bytes = 0;
  for (std::string_view k : sorted) bytes += k.size();
  nodes_.reserve(bytes + 1);
  nodes_.emplace_back();
  BigVector<Link> links;
  links.reserve(bytes);
  std::vector<uint32_t> path{0};  // path[d]: the node of the previous keyword's first d bytes
  std::string_view previous;
  for (std::string_view k : sorted) {
    size_t common = 0;
    while (common < previous.size() && common < k.size() && previous[common] == k[common]) ++common;
    path.resize(common + 1);
    for (size_t d = common; d < k.size(); ++d) {
      const auto child = static_cast<uint32_t>(nodes_.size());
      nodes_.emplace_back();
      links.push_back({path.back(), child, static_cast<unsigned char>(k[d])});
      path.push_back(child);
    }
    nodes_[path.back()].match = true;
    previous = k;
  }

  // Edges grouped by parent, by counting (parents are node numbers); within
  // a group the links keep their order, in which the sorted keywords made
  // them ascend.
  {
    BigVector<uint32_t> start(nodes_.size() + 1, 0);
    for (const Link& link : links) ++start[link.parent + 1];
    for (size_t n = 1; n < start.size(); ++n) start[n] += start[n - 1];
    BigVector<Link> grouped(links.size());
    for (const Link& link : links) grouped[start[link.parent]++] = link;
    links.swap(grouped);
  }
  for (size_t l = 0; l < links.size();) {
    size_t end = l;
    while (end < links.size() && links[end].parent == links[l].parent) ++end;
    Node& parent = nodes_[links[l].parent];
    parent.edgeCount = static_cast<uint16_t>(end - l);
    if (end - l == 1) {
      parent.next = links[l].child;
      parent.onlyByte = links[l].byte;
    } else {
      parent.next = static_cast<uint32_t>(edges_.size());
      for (size_t e = l; e < end; ++e) edges_.push_back({links[e].byte, links[e].child});
    }
    l = end;
  }

  for (const Link& link : links)
    if (byteClass_[link.byte] == 0) byteClass_[link.byte] = static_cast<uint8_t>(classCount_++);
  // A row's start must stay below kDeep to be told from a node.
  const size_t rowCount = std::min({nodes_.size(), std::max<size_t>(1, denseBudgetBytes / (classCount_ * sizeof(uint32_t))),
                                    size_t{kDeep} / classCount_});
  rows_.assign(rowCount * classCount_, 0);

  // Breadth first: a node's fail target is shallower, so its moves are
  // known before the node needs them, and the first nodes reached are the
  // ones that get rows, numbered in the order reached: queue[r] is the node
  // of row r. A queue, not recursion: long keywords cost no stack.
  BigVector<uint32_t> queue;
  queue.reserve(nodes_.size());
  auto enqueue = [&](uint32_t id) {
    if (queue.size() < rowCount) nodes_[id].row = static_cast<uint32_t>(queue.size() * classCount_);
    queue.push_back(id);
  };
  auto nodeOf = [&](uint32_t state) {
    state &= ~kMatch;
    return state & kDeep ? state & ~kDeep : queue[state / classCount_];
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
      c.match = c.match || nodes_[c.fail].match;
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
  // that every row is known. A child's state carries its match, so that a
  // move need not read the child's node to know it.
  for (Node& node : nodes_) {
    node.fail = StateOf(node.fail);
    if (node.edgeCount == 1) node.next = StateOfChild(node.next);
  }
  for (Edge& edge : edges_) edge.child = StateOfChild(edge.child);
}

uint32_t KeywordMatcher::Child(uint32_t node, unsigned char byte) const {
  const Node& n = nodes_[node];
  if (n.edgeCount <= 1) return n.edgeCount == 1 && n.onlyByte == byte ? n.next : 0;
  const Edge* first = edges_.data() + n.next;
  const Edge* last = first + n.edgeCount;
  if (n.edgeCount <= 8) {
    for (const Edge* e = first; e != last; ++e)
      if (e->byte == byte) return e->child;
    return 0;
  }
  const Edge* e = std::lower_bound(first, last, byte, [](const Edge& a, unsigned char b) { return a.byte < b; });
  return e != last && e->byte == byte ? e->child : 0;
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

bool KeywordMatcher::ContainsAny(std::string_view text) const {
  if (Empty()) return false;
  const ScanView scan = View();
  uint32_t state = 0;
  for (char c : text) {
    state = scan.Move(state, static_cast<unsigned char>(c));
    if (state & kMatch) return true;
  }
  return false;
}

void KeywordMatcher::ContainsAnyOfEach(std::span<const std::string_view> texts, std::span<bool> found) const {
  constexpr size_t kLanes = 16;
  struct Lane {
    const unsigned char* at = nullptr;
    const unsigned char* end = nullptr;
    uint32_t state = 0;
    size_t text = 0;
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
      lane.at = reinterpret_cast<const unsigned char*>(texts[t].data());
      lane.end = lane.at + texts[t].size();
      lane.state = 0;
      lane.text = t;
      return true;
    }
    lane.at = lane.end = nullptr;
    return false;
  };
  for (Lane& lane : lanes) active += refill(lane) ? 1 : 0;
  const ScanView scan = View();
  while (active > 0) {
    for (Lane& lane : lanes) {
      if (lane.at == nullptr) continue;
      lane.state = scan.Move(lane.state, *lane.at++);
      const bool hit = (lane.state & kMatch) != 0;
      if (hit || lane.at == lane.end) {
        found[lane.text] = hit;
        if (!refill(lane)) --active;
      }
    }
  }
}

}  // namespace px

#pragma once
// Asks whether any of many keywords occurs in a text, in one pass over the
// text: an Aho–Corasick automaton over bytes. Functions that test every entry
// against every keyword of a second dictionary use it, so that their cost
// follows the texts' length rather than texts × keywords.
//
// A node of the automaton costs some tens of bytes, many times the keyword
// byte it stands for, so the automaton holds keywords only up to a depth
// that fits the memory it is given. A keyword longer than that depth is
// "long": only its first bytes are in the automaton, and where a text
// reaches them, the rest is compared with the long keywords that begin so.
//
// Kept for its speed: make bench times function 13 (50,000 keywords over a
// 200,000,000-byte dictionary) at 1.6 to 2.4 times as long with a plain
// Aho–Corasick automaton in its place, and 6 to 9 times with Vectorscan's
// literal matching, whose compiler alone takes about a second for those
// keywords (and which has no build for the Windows compiler).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "dict/huge_page_allocator.h"
#include "dict/string_dict.h"

namespace px {

// The memory that a run's matchers may take together: as much as the files
// of the two dictionaries hold (each entry's texts and markers), so that a
// run stays within a few times the bytes it reads whatever its keywords.
size_t KeywordMemoryBudget(const PXCStringDict& searched, const PXCStringDict& keywords);

// Whether `word` (not empty) occurs in `text`: the two-way search, in time
// linear in both lengths and with no memory of its own. Long keywords fall
// back on it where comparing them place by place would cost more.
bool OccursIn(std::string_view text, std::string_view word);

class KeywordMatcher {
 public:
  // Empty keywords are left out: what an empty keyword means differs between
  // functions, so each caller decides it without scanning. The automaton
  // copies what it holds, but long keywords are read from the views, which
  // must outlive the matcher (they are a loaded dictionary's texts).
  // `memoryBytes` bounds what the automaton takes; with too little, its
  // depth shrinks and more keywords are long. `denseBudgetBytes` caps the
  // full rows (tests make it small to exercise the deep path). A move from
  // a node with a row is one read of a table; one without costs reads of
  // its node and edges and often a fail link, so the budget is generous:
  // with tens of thousands of phrases, rows for the first few levels halve
  // the time of a scan.
  KeywordMatcher(std::span<const std::string_view> keywords, size_t memoryBytes, size_t denseBudgetBytes = 16u << 20);

  // True when no non-empty keyword was given.
  bool Empty() const { return nodes_.size() <= 1; }
  // How many bytes of each keyword the automaton holds (tests look at it).
  size_t Depth() const { return depth_; }

  // What a scan remembers about the long keywords in the text at hand: one
  // per thread, kept from text to text so that it is allocated once.
  class Memo {
   public:
    // The bytes of text compared with long keywords or searched for them so
    // far (tests look at it: it must stay in proportion to the texts).
    uint64_t Compared() const { return compared_; }

   private:
    friend class KeywordMatcher;
    // Each text gets a new number, so nothing needs clearing between texts.
    uint32_t NextText();
    struct Group {
      uint64_t work = 0;  // bytes compared for this group in this text
      uint32_t text = 0;  // the text `work` and `resolved` are about
      bool resolved = false;
    };
    BigVector<Group> groups_;  // allocated when a text first meets a long keyword's first bytes
    uint32_t text_ = 0;
    uint64_t compared_ = 0;
  };

  // True when some keyword occurs in `text` as a run of bytes.
  bool ContainsAny(std::string_view text) const;
  // ContainsAny for each text, found[i] for texts[i]. Several texts are
  // walked side by side, so that the memory reads of one overlap those of
  // the others: a large automaton waits on memory more than it computes.
  void ContainsAnyOfEach(std::span<const std::string_view> texts, std::span<bool> found) const;
  void ContainsAnyOfEach(std::span<const std::string_view> texts, std::span<bool> found, Memo& memo) const;
  // The same over indices: mark(i, ContainsAny(textOf(i))) for each i of
  // [begin, end), in batches.
  template <typename TextOf, typename Mark>
  void ForEachText(uint32_t begin, uint32_t end, const TextOf& textOf, const Mark& mark) const {
    constexpr uint32_t kBatch = 1024;
    std::string_view texts[kBatch];
    bool found[kBatch];
    Memo memo;
    for (uint32_t i = begin; i < end; i += kBatch) {
      const uint32_t n = end - i < kBatch ? end - i : kBatch;
      for (uint32_t k = 0; k < n; ++k) texts[k] = textOf(i + k);
      ContainsAnyOfEach({texts, n}, {found, n}, memo);
      for (uint32_t k = 0; k < n; ++k) mark(i + k, found[k]);
    }
  }

 private:
  struct Node {
    // One child: that child; more: the first of its edges. A child is named
    // by its node number while the automaton is built, by its state (with
    // its flags) once it is done. A node where long keywords' first bytes
    // end has no child: this is its group.
    uint32_t next = 0;
    // The longest proper suffix that is also a trie node: its node number
    // while the automaton is built, its state (see below) once it is done.
    uint32_t fail = 0;
    uint32_t row = kNoRow;       // where its full row of moves starts in rows_, if it gets one
    uint16_t edgeCount = 0;      // at most 256
    unsigned char onlyByte = 0;  // the byte to the single child
    uint8_t flags = 0;           // kEndsKeyword, kStartsLong
  };
  struct Edge {
    unsigned char byte;
    uint32_t child;  // named as Node::next names it
  };
  // The long keywords that share the automaton's bytes up to one node.
  struct Group {
    uint32_t begin;  // in long_, sorted
    uint32_t end;
    size_t minLength;
  };

  // A keyword ends here, or at a node on its fail chain.
  static constexpr uint8_t kEndsKeyword = 1;
  // Long keywords begin with this node's bytes.
  static constexpr uint8_t kStartsLong = 2;
  static constexpr uint32_t kNoRow = UINT32_MAX;
  // A scan's state is where a row starts in rows_, or a node number with
  // kDeep set for a node without a row; kMatch marks a state reached through
  // a match, kLong one where long keywords' first bytes end. Most moves start
  // at a node with a row, and naming the row directly saves a read of the
  // node, which is scattered in a large array, and a multiplication on the
  // path from one move to the next. The flags cost the normal path nothing:
  // it tests one mask after each move either way.
  static constexpr uint32_t kMatch = 1u << 31;
  static constexpr uint32_t kDeep = 1u << 30;
  static constexpr uint32_t kLong = 1u << 29;
  static constexpr uint32_t kFlags = kMatch | kLong;

  // The child of `node` on `byte` as named in the tables (see Node::next);
  // 0 when absent. Here, so that the scans' loops take it in rather than
  // call it: a call in them costs every move registers.
  uint32_t Child(uint32_t node, unsigned char byte) const {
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
  // While building, from a node number whose row (if any) is done: the
  // state moved to on `byte`.
  uint32_t MoveOfNode(uint32_t node, unsigned char byte) const;
  // The state of a node, without flags; with them where the node has them.
  uint32_t StateOf(uint32_t node) const { return nodes_[node].row != kNoRow ? nodes_[node].row : kDeep | node; }
  uint32_t StateOfChild(uint32_t node) const {
    const uint8_t flags = nodes_[node].flags;
    return StateOf(node) | (flags & kEndsKeyword ? kMatch : 0) | (flags & kStartsLong ? kLong : 0);
  }
  // After a move to a state with kLong, the text's `read` bytes so far ending
  // in the first bytes of the node's group: whether a keyword of the group
  // starts there, or (once the memo says the group costs more compared place
  // by place than searched) anywhere from there on.
  bool LongKeywordAt(uint32_t state, std::string_view text, size_t read, uint32_t textNumber, Memo& memo) const;
  // Whether a keyword occurs in `text`, scanning it alone on from the state
  // reached after its first `read` bytes.
  bool Finish(uint32_t state, std::string_view text, size_t read, Memo& memo) const;
  // What a scan reads, in locals for the length of a scan: a store to a
  // lane's state could otherwise be taken to change the members, and they
  // would be read again at every move.
  struct ScanView {
    const KeywordMatcher& matcher;
    const uint32_t* rows;
    const uint8_t* byteClass;

    // The move from `state` on `byte`. A scan stops at a match and clears
    // kLong after handling it, so `state` carries no flag.
    uint32_t Move(uint32_t state, unsigned char byte) const {
      while (state & kDeep) {
        const uint32_t node = state & ~kDeep;
        const uint32_t child = matcher.Child(node, byte);
        if (child != 0) return child;
        state = matcher.nodes_[node].fail;
      }
      return rows[state + byteClass[byte]];
    }
  };
  ScanView View() const { return {*this, rows_.data(), byteClass_}; }

  // Nodes are numbered in the order of the sorted keywords, so a keyword's
  // path runs through consecutive nodes: a scan that follows a long keyword
  // reads memory in order. Node 0 is the root.
  BigVector<Node> nodes_;
  BigVector<Edge> edges_;  // of nodes with several children, ascending byte
  // The shallowest nodes, where a scan spends most of its time, get a full
  // row of moves per byte class; deeper ones follow fail links to one.
  uint8_t byteClass_[256] = {};  // 0 for bytes that no keyword holds
  uint32_t classCount_ = 1;
  BigVector<uint32_t> rows_;  // [row start + class] -> the state moved to
  // No kept keyword begins with another (it would be found wherever the
  // longer one is), so at most one keyword of a group can start at a place,
  // and a binary search among the group's sorted keywords finds it.
  size_t depth_ = 0;
  BigVector<std::string_view> long_;
  BigVector<Group> groups_;
};

}  // namespace px

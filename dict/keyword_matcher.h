#pragma once
// Asks whether any of many keywords occurs in a text, in one pass over the
// text: an Aho–Corasick automaton over bytes. Functions that test every entry
// against every keyword of a second dictionary use it, so that their cost
// follows the texts' length rather than texts × keywords.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "dict/huge_page_allocator.h"

namespace px {

class KeywordMatcher {
 public:
  // Empty keywords are left out: what an empty keyword means differs between
  // functions, so each caller decides it without scanning. The keywords'
  // bytes are copied into the automaton; the views need not outlive it.
  // `denseBudgetBytes` caps the full rows (tests make it small to exercise
  // the deep path). A move from a node with a row is one read of a table;
  // one without costs reads of its node and edges and often a fail link, so
  // the budget is generous: with tens of thousands of phrases, rows for the
  // first few levels halve the time of a scan.
  explicit KeywordMatcher(std::span<const std::string_view> keywords, size_t denseBudgetBytes = 16u << 20);

  // True when no non-empty keyword was given.
  bool Empty() const { return nodes_.size() <= 1; }

  // True when some keyword occurs in `text` as a run of bytes.
  bool ContainsAny(std::string_view text) const;
  // ContainsAny for each text, found[i] for texts[i]. Several texts are
  // walked side by side, so that the memory reads of one overlap those of
  // the others: a large automaton waits on memory more than it computes.
  void ContainsAnyOfEach(std::span<const std::string_view> texts, std::span<bool> found) const;
  // The same over indices: mark(i, ContainsAny(textOf(i))) for each i of
  // [begin, end), in batches.
  template <typename TextOf, typename Mark>
  void ForEachText(uint32_t begin, uint32_t end, const TextOf& textOf, const Mark& mark) const {
    constexpr uint32_t kBatch = 1024;
    std::string_view texts[kBatch];
    bool found[kBatch];
    for (uint32_t i = begin; i < end; i += kBatch) {
      const uint32_t n = end - i < kBatch ? end - i : kBatch;
      for (uint32_t k = 0; k < n; ++k) texts[k] = textOf(i + k);
      ContainsAnyOfEach({texts, n}, {found, n});
      for (uint32_t k = 0; k < n; ++k) mark(i + k, found[k]);
    }
  }

 private:
  struct Node {
    // One child: that child; more: the first of its edges. A child is named
    // by its node number while the automaton is built, by its state (with
    // kMatch) once it is done.
    uint32_t next = 0;
    // The longest proper suffix that is also a trie node: its node number
    // while the automaton is built, its state (see below) once it is done.
    uint32_t fail = 0;
    uint32_t row = kNoRow;   // where its full row of moves starts in rows_, if it gets one
    uint16_t edgeCount = 0;  // at most 256
    unsigned char onlyByte = 0;  // the byte to the single child
    bool match = false;      // a keyword ends here, or at a node on its fail chain
  };
  struct Edge {
    unsigned char byte;
    uint32_t child;  // named as Node::next names it
  };

  static constexpr uint32_t kNoRow = UINT32_MAX;
  // A scan's state is where a row starts in rows_, or a node number with
  // kDeep set for a node without a row; kMatch marks a state reached through
  // a match. Most moves start at a node with a row, and naming the row
  // directly saves a read of the node, which is scattered in a large array,
  // and a multiplication on the path from one move to the next.
  static constexpr uint32_t kMatch = 1u << 31;
  static constexpr uint32_t kDeep = 1u << 30;

  // The child of `node` on `byte` as named in the tables (see Node::next);
  // 0 when absent.
  uint32_t Child(uint32_t node, unsigned char byte) const;
  // While building, from a node number whose row (if any) is done: the
  // state moved to on `byte`.
  uint32_t MoveOfNode(uint32_t node, unsigned char byte) const;
  // The state of a node, without kMatch; with it where the node matches.
  uint32_t StateOf(uint32_t node) const { return nodes_[node].row != kNoRow ? nodes_[node].row : kDeep | node; }
  uint32_t StateOfChild(uint32_t node) const { return StateOf(node) | (nodes_[node].match ? kMatch : 0); }
  // What a scan reads, in locals for the length of a scan: a store to a
  // lane's state could otherwise be taken to change the members, and they
  // would be read again at every move.
  struct ScanView {
    const KeywordMatcher& matcher;
    const uint32_t* rows;
    const uint8_t* byteClass;

    // The move from `state` on `byte`. A scan stops at a match, so `state`
    // never carries kMatch.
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
};

}  // namespace px

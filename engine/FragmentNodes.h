#pragma once

#include "engine/Fragment.h"
#include "engine/SubString.h"
#include "framework/core/BasicVector.h"
#include "framework/core/String.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

// A parse keeps the items of its argument lists in one flat array of nodes, each
// list contiguous, and hands out top-level fragments whose arguments are ranges of
// that array. A fragment becomes a node of its own only when its arguments are first
// asked for.

// One item of a parse.
struct FragmentNode {
    // The length of an item whose text a block comment split: its start is then the
    // index of that text among the spliced texts.
    static constexpr std::uint32_t kSpliced = 0xFFFFFFFF;

    bool IsSpliced() const { return length == kSpliced; }

    // The window on the parsed text.
    std::uint32_t start;
    std::uint32_t length;
    // The item's arguments: a range of the node array.
    std::uint32_t first;
    std::uint32_t count;
};

// Frees node storage that NodeStorage made.
struct FreeNodes {
    void operator()(FragmentNode* nodes) const { std::free(nodes); }
};

// Node storage on the heap; it grows in place where the allocator can extend it, so a
// large parse does not copy its nodes at every growth.
using NodeStorage = std::unique_ptr<FragmentNode[], FreeNodes>;

// Cuts windows on a text for fragment texts. Once the text has all the owners it
// takes, the windows share copies of pieces of it, one piece at a time.
class FragmentWindows {
public:
    explicit FragmentWindows(Ravo::Omk::String const& text)
        : m_text(text)
    {
    }
    FragmentWindows(FragmentWindows const&) = delete;
    FragmentWindows& operator=(FragmentWindows const&) = delete;

    // `window` = `length` characters of the text from `start`.
    void Set(SubString& window, std::uint32_t start, std::uint32_t length)
    {
        if (length == 0 || m_text.IsShareable())
            window.Assign(m_text, start, length);
        else
            SetInPiece(window, start, length);
    }

private:
    void SetInPiece(SubString& window, std::uint32_t start, std::uint32_t length);

    Ravo::Omk::String const& m_text;
    Ravo::Omk::String m_piece;
    std::uint32_t m_pieceStart = 0;
};

// The node array of one parse, with the text and the spliced texts that its nodes
// refer to; counted by the fragments whose arguments lie in it.
class FragmentNodes {
public:
    // Takes the nodes, which lie in `heap` when that is not null; otherwise copies
    // them behind the new array's fields, in one allocation. Counted once.
    static FragmentNodes* Create(Ravo::Omk::String const& text, FragmentNode const* nodes, std::uint32_t count,
                                 NodeStorage heap,
                                 Ravo::Omk::BasicVector<Ravo::Omk::String>&& spliced);
    FragmentNodes(FragmentNodes const&) = delete;
    FragmentNodes& operator=(FragmentNodes const&) = delete;

    void Retain() { ++m_owners; }
    // Frees the array with its last owner.
    void Release();

    // The texts that block comments split, by index.
    Ravo::Omk::BasicVector<Ravo::Omk::String> const& Spliced() const { return m_spliced; }
    // Appends the fragments of the nodes [first, first + count) to `out`.
    void Unfold(std::uint32_t first, std::uint32_t count, Ravo::Omk::BasicVector<Fragment>& out);

    // Makes `fragment` the node's: its text cut by `windows` or taken from `spliced`,
    // and its arguments, which lie in `nodes`.
    static void Build(Fragment& fragment, FragmentNode const& node, FragmentWindows& windows,
                      Ravo::Omk::BasicVector<Ravo::Omk::String> const& spliced, FragmentNodes* nodes);

private:
    FragmentNodes(Ravo::Omk::String const& text, NodeStorage heap,
                  Ravo::Omk::BasicVector<Ravo::Omk::String>&& spliced);
    ~FragmentNodes() = default;

    std::uint32_t m_owners = 1;
    FragmentNode const* m_nodes;
    NodeStorage m_heap;
    Ravo::Omk::String m_text;
    FragmentWindows m_windows;
    Ravo::Omk::BasicVector<Ravo::Omk::String> m_spliced;
};

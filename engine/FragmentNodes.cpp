/*
 * Turns the node array of one parse into fragments, one list at a time. Create puts the object and
 * its nodes in one block or takes over heap storage; Build gives a fragment its text and, if it
 * has arguments, a counted claim on the array. Lists nested deeper stay nodes until their own
 * turn.
 */
#include "engine/FragmentNodes.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

using Ravo::Omk::BasicVector;
using Ravo::Omk::String;

namespace {

// The length of a piece copied for the windows that the text cannot take.
constexpr std::uint32_t kPieceLength = 512;

}

void FragmentWindows::SetInPiece(SubString& window, std::uint32_t start, std::uint32_t length)
{
    // The first test keeps the unsigned subtraction from wrapping for a window in front of the
    // piece.
    bool const inPiece = start >= m_pieceStart && start - m_pieceStart + length <= m_piece.Length();
    if (!inPiece || !m_piece.IsShareable()) {
        // In a text of 2000, a window of 10 at 1800 copies the remaining 200 characters; one of 20
        // at 1850 then fits at offset 50.
        std::uint32_t const size = std::max(length, std::min(kPieceLength, m_text.Length() - start));
        m_piece.Assign(m_text.CStr() + start, size);
        m_pieceStart = start;
    }
    window.Assign(m_piece, start - m_pieceStart, length);
}

// m_nodes is declared before m_heap, so it reads the pointer before the move empties `heap`.
FragmentNodes::FragmentNodes(String const& text, NodeStorage heap, BasicVector<String>&& spliced)
    : m_nodes(heap ? heap.get() : reinterpret_cast<FragmentNode const*>(this + 1))
    , m_heap(std::move(heap))
    , m_text(text)
    , m_windows(m_text)
    , m_spliced(std::move(spliced))
{
}

static_assert(sizeof(FragmentNodes) % alignof(FragmentNode) == 0);

FragmentNodes* FragmentNodes::Create(String const& text, FragmentNode const* nodes, std::uint32_t count,
                                     NodeStorage heap, BasicVector<String>&& spliced)
{
    std::size_t const copied = heap ? 0 : count;
    void* block = ::operator new(sizeof(FragmentNodes) + copied * sizeof(FragmentNode));
    if (copied != 0)
        std::memcpy(static_cast<unsigned char*>(block) + sizeof(FragmentNodes), nodes, copied * sizeof(FragmentNode));
    return new (block) FragmentNodes(text, std::move(heap), std::move(spliced));
}

void FragmentNodes::Release()
{
    if (--m_owners != 0)
        return;
    // Create placed the object in raw storage, so destruction and deallocation are separate steps.
    this->~FragmentNodes();
    ::operator delete(this);
}

void FragmentNodes::Unfold(std::uint32_t first, std::uint32_t count, BasicVector<Fragment>& out)
{
    out.reserve(out.size() + count);
    FragmentNode const* node = m_nodes + first;
    for (FragmentNode const* const end = node + count; node != end; ++node)
        Build(out.emplace_back(), *node, m_windows, m_spliced, this);
}

void FragmentNodes::Build(Fragment& fragment, FragmentNode const& node, FragmentWindows& windows,
                          BasicVector<String> const& spliced, FragmentNodes* nodes)
{
    if (node.IsSpliced())
        fragment.m_text.Assign(spliced[node.start]);
    else
        windows.Set(fragment.m_text, node.start, node.length);
    // Without arguments no claim is taken, so `nodes` may be null only when the count is 0.
    if (node.count != 0)
        fragment.m_pending = Fragment::PendingArguments(nodes, node.first, node.count);
}

void Fragment::PendingArguments::Retain(FragmentNodes* nodes)
{
    nodes->Retain();
}

void Fragment::PendingArguments::Release(FragmentNodes* nodes)
{
    nodes->Release();
}

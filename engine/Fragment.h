#pragma once

#include "engine/SubString.h"
#include "framework/core/BasicVector.h"

#include <cstdint>
#include <utility>

class FragmentNodes;

// One node of a parsed message: its text (a keyword, word or quoted text) and its
// arguments in the order written. A message is one Fragment whose text is the
// message name; a text in the message syntax parses into a list of them.
class Fragment {
public:
    // Empty text, no arguments. Provided, so that a value-initialised fragment (as
    // emplace_back() makes) is not zero-filled before its members are set.
    Fragment() noexcept {}
    // Parses `text`; when that succeeds with exactly one top-level fragment, this
    // takes its text and arguments, otherwise it stays empty. Syntax errors are
    // reported by the parser.
    explicit Fragment(Ravo::Omk::String const& text);
    // Copies the text window (sharing its buffer where it may) and the arguments.
    Fragment(Fragment const& other) = default;
    Fragment(Fragment&& other) noexcept = default;
    Fragment& operator=(Fragment const& other) = default;
    Fragment& operator=(Fragment&& other) noexcept = default;
    ~Fragment() = default;

    // The node's text.
    SubString const& Text() const { return m_text; }
    SubString& Text() { return m_text; }
    // The node's arguments.
    Ravo::Omk::BasicVector<Fragment> const& Children() const
    {
        if (m_pending)
            UnfoldArguments();
        return m_children;
    }
    Ravo::Omk::BasicVector<Fragment>& Children()
    {
        if (m_pending)
            UnfoldArguments();
        return m_children;
    }

private:
    friend class FragmentNodes;

    // The arguments of a parsed fragment while they still lie in the parse's node
    // array, which they keep alive. Copies share the array.
    class PendingArguments {
    public:
        PendingArguments() = default;
        PendingArguments(FragmentNodes* nodes, std::uint32_t first, std::uint32_t count)
            : m_nodes(nodes)
            , m_first(first)
            , m_count(count)
        {
            Retain(m_nodes);
        }
        PendingArguments(PendingArguments const& other)
            : m_nodes(other.m_nodes)
            , m_first(other.m_first)
            , m_count(other.m_count)
        {
            if (m_nodes)
                Retain(m_nodes);
        }
        PendingArguments(PendingArguments&& other) noexcept
            : m_nodes(other.m_nodes)
            , m_first(other.m_first)
            , m_count(other.m_count)
        {
            other.m_nodes = nullptr;
        }
        PendingArguments& operator=(PendingArguments other) noexcept
        {
            std::swap(m_nodes, other.m_nodes);
            m_first = other.m_first;
            m_count = other.m_count;
            return *this;
        }
        ~PendingArguments()
        {
            if (m_nodes)
                Release(m_nodes);
        }

        explicit operator bool() const { return m_nodes != nullptr; }
        FragmentNodes* Nodes() const { return m_nodes; }
        std::uint32_t First() const { return m_first; }
        std::uint32_t Count() const { return m_count; }

    private:
        static void Retain(FragmentNodes* nodes);
        static void Release(FragmentNodes* nodes);

        FragmentNodes* m_nodes = nullptr;
        std::uint32_t m_first = 0;
        std::uint32_t m_count = 0;
    };

    // Makes the pending arguments fragments of their own.
    void UnfoldArguments() const;

    SubString m_text;
    mutable Ravo::Omk::BasicVector<Fragment> m_children;
    mutable PendingArguments m_pending;
};

// True when both lists hold as many fragments and, pair by pair, the texts are
// equal without regard to the case of A to Z and the argument lists are equal by
// the same rule.
bool EqualFragmentsNoCase(Ravo::Omk::BasicVector<Fragment> const& a, Ravo::Omk::BasicVector<Fragment> const& b);

#pragma once

#include "engine/FragmentStream.h"
#include "engine/Script.h"
#include "framework/core/BasicVector.h"

// Collects a read cursor over the fragments of every key that a walk passes to it,
// in the order of the calls. The streams point into the Script.
class ScriptKeyFragmentStreamEnumerator : public Script::KeyEnumerator {
public:
    ScriptKeyFragmentStreamEnumerator() = default;
    ~ScriptKeyFragmentStreamEnumerator() override;

    // Appends a stream over `fragments`; true.
    bool OnKey(Script::Key& key, Ravo::Omk::String const& value, Ravo::Omk::BasicVector<Fragment>& fragments) override;

    // The streams collected so far; callers may reserve room before a walk.
    Ravo::Omk::BasicVector<FragmentStream>& Streams() { return m_streams; }

private:
    Ravo::Omk::BasicVector<FragmentStream> m_streams;
};

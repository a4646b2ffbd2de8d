/*
 * Gathers one read cursor per visited key, built in place over the caller's fragments, which must
 * outlive the cursors.
 */
#include "engine/ScriptKeyFragmentStreamEnumerator.h"

using Ravo::Omk::BasicVector;
using Ravo::Omk::String;

ScriptKeyFragmentStreamEnumerator::~ScriptKeyFragmentStreamEnumerator() = default;

bool ScriptKeyFragmentStreamEnumerator::OnKey(Script::Key& key, String const& value, BasicVector<Fragment>& fragments)
{
    m_streams.emplace_back(fragments);
    return true;
}

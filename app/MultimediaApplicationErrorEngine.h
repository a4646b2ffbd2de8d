#pragma once

#include "framework/core/ErrorEngine.h"
#include "framework/core/String.h"

#include <cstdint>

// The application's error engine: it stores every report as the plain engine does and
// keeps the debug level that the configuration script sets.
class MultimediaApplicationErrorEngine : public Ravo::Omk::ErrorEngine {
public:
    // "Multimedia Application Error Engine", at debug level 0.
    MultimediaApplicationErrorEngine();
    ~MultimediaApplicationErrorEngine() override;

    virtual void SetDebugLevel(std::int32_t level);
    std::int32_t GetDebugLevel() const { return m_debugLevel; }

private:
    std::int32_t m_debugLevel = 0;
};

// Initialises the given engine, or a new MultimediaApplicationErrorEngine when given is null,
// as CreateErrorEngine does; null on failure (reported), deleting only what it made.
Ravo::Omk::ErrorEngine* CreateMultimediaApplicationErrorEngine(Ravo::Omk::ErrorEngine* given);

// The text with its first "%s" replaced by the argument, and nothing else changed: texts
// from locale files and contexts are never taken as formats.
Ravo::Omk::String ReplaceFirstPlaceholder(Ravo::Omk::String const& text, Ravo::Omk::String const& argument);

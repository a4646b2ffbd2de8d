#pragma once

#include "framework/core/BasicMap.h"
#include "framework/core/ErrorEngine.h"
#include "framework/core/String.h"

#include <cstdint>

class TextLocale;

// The application's error engine: before it stores a report as the plain engine does, it
// shows it in a message box, chosen by the debug level. At level 0 (end users) only the
// reports that have a user text show, in the product locale's words; at level 1 a full
// report of the script engine's codes, at level 2 their developer texts, at every other
// level a full report of every code. The engine keeps the newest 21 reports.
class MultimediaApplicationErrorEngine : public Ravo::Omk::ErrorEngine {
public:
    // The reports the engine keeps beyond the newest one.
    static constexpr std::uint32_t kHistoryLimit = 20;

    // "Multimedia Application Error Engine", at debug level 0.
    MultimediaApplicationErrorEngine();
    ~MultimediaApplicationErrorEngine() override;

    // Releases the oldest report when more than kHistoryLimit are kept, shows the box of
    // the report (owned by the main window when there is one), then stores it as the
    // plain engine does and returns that result.
    Ravo::Omk::ErrorHandle* Report(Ravo::Omk::ErrorId code, Ravo::Omk::String const* context) override;
    virtual void SetDebugLevel(std::int32_t level);
    std::int32_t GetDebugLevel() const { return m_debugLevel; }

    // The title and text of the report's box at the debug level, with the locale's texts
    // where it has them (null for none); false when the report shows no box.
    bool ComposeBox(Ravo::Omk::ErrorId code, Ravo::Omk::String const* context, TextLocale const* locale,
                    Ravo::Omk::String& title, Ravo::Omk::String& text) const;

private:
    // The user text at level 0; false when the code has none.
    bool ComposeUserText(Ravo::Omk::ErrorId code, Ravo::Omk::String const* context, TextLocale const* locale,
                         Ravo::Omk::String& title, Ravo::Omk::String& text) const;
    // The full report: the facility's name, the code number and the context.
    Ravo::Omk::String ComposeFullReport(Ravo::Omk::ErrorId code, Ravo::Omk::String const* context) const;

    std::int32_t m_debugLevel = 0;
    // Class names by facility kind << 32 | facility.
    Ravo::Omk::BasicMap<std::uint64_t, Ravo::Omk::String> m_facilityNames;
};

// Initialises the given engine, or a new MultimediaApplicationErrorEngine when given is null,
// as CreateErrorEngine does; null on failure (reported), deleting only what it made.
Ravo::Omk::ErrorEngine* CreateMultimediaApplicationErrorEngine(Ravo::Omk::ErrorEngine* given);

// The text with its first "%s" replaced by the argument, and nothing else changed: texts
// from locale files and contexts are never taken as formats.
Ravo::Omk::String ReplaceFirstPlaceholder(Ravo::Omk::String const& text, Ravo::Omk::String const& argument);

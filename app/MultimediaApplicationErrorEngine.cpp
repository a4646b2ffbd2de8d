#include "app/MultimediaApplicationErrorEngine.h"

#include <memory>

using Ravo::Omk::String;

MultimediaApplicationErrorEngine::MultimediaApplicationErrorEngine()
    : ErrorEngine(String("Multimedia Application Error Engine"))
{
}

MultimediaApplicationErrorEngine::~MultimediaApplicationErrorEngine() = default;

void MultimediaApplicationErrorEngine::SetDebugLevel(std::int32_t level)
{
    m_debugLevel = level;
}

Ravo::Omk::ErrorEngine* CreateMultimediaApplicationErrorEngine(Ravo::Omk::ErrorEngine* given)
{
    if (given != nullptr)
        return Ravo::Omk::CreateErrorEngine(given);
    auto engine = std::make_unique<MultimediaApplicationErrorEngine>();
    if (Ravo::Omk::CreateErrorEngine(engine.get()) == nullptr)
        return nullptr;
    return engine.release();
}

String ReplaceFirstPlaceholder(String const& text, String const& argument)
{
    std::uint32_t const at = text.Find("%s");
    if (at == String::kNotFound)
        return text;
    return text.Substr(0, at) + argument + text.Substr(at + 2, text.Length() - at - 2);
}

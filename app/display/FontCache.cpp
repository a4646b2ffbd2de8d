/*
 * Shares script fonts by name among handles and counts the references to each. Get creates a font
 * from the cache's defining script on the first request, stores it in the map and fills in the
 * handle; Release counts down and unloads the font at zero. The record stays in the map, so a
 * later Get finds the same object again.
 */
#include "app/display/FontCache.h"

#include "app/display/Font.h"
#include "engine/ClassRegistrar.h"
#include "engine/MessengerError.h"
#include "engine/MessengerFactory.h"
#include "framework/core/Error.h"

using Ravo::Omk::GraphicSystem;
using Ravo::Omk::PixelFormat;
using Ravo::Omk::String;

namespace {

String const& FontCacheClassName()
{
    static String const name("FontCache");
    return name;
}

ClassRegistrar const s_registrar(FontCacheClassName(), &CreateFontCache);


}

FontCache::FontCache(String const& name, Messenger* parent, Script* script)
    : Messenger(name, parent, script)
{
}

FontCache::~FontCache() = default;

String const& FontCache::GetClassName() const
{
    return FontCacheClassName();
}

bool FontCache::Preload(String const& name)
{
    // The local handle gives its reference back on return: for a new font the count goes from 1 to
    // 0 while the record remains.
    Font handle;
    if (!Get(name, handle, nullptr, GraphicSystem::NoMemory, true))
        return MessengerError::Fail();
    return true;
}

bool FontCache::ReloadAll(PixelFormat const* format)
{
    for (auto& [name, record] : m_fonts)
        if (!record.font->Reload(format))
            return false;
    return true;
}

bool FontCache::Get(String const& name, Font& handle, PixelFormat const* format, GraphicSystem::Memory memory,
    bool noLoad)
{
    if (GetDefiningScript() == nullptr)
        return MessengerError::Fail();
    auto found = m_fonts.find(name);
    if (found == m_fonts.end()) {
        std::unique_ptr<Messenger> object(MessengerFactory::CreateFromScript(name, nullptr, GetDefiningScript()));
        if (object == nullptr)
            return MessengerError::Fail();
        // The cast comes before ownership moves, so an object of another class is still deleted by
        // its unique_ptr.
        auto* const font = dynamic_cast<MessengerFont*>(object.get());
        if (font == nullptr)
            return MessengerError::Fail();
        object.release();
        Record record;
        record.font.reset(font);
        found = m_fonts.emplace(name, std::move(record)).first;
    }
    Record& record = found->second;
    ++record.count;
    handle.m_font = record.font.get();
    handle.m_cache = this;
    if (!noLoad)
        record.font->Load(format, memory);
    return true;
}

void FontCache::Release(MessengerFont* font)
{
    // Looks up by the font's own name, which must equal the key that Get stored it under for the
    // count to fall.
    auto const found = m_fonts.find(font->GetName());
    if (found == m_fonts.end())
        return;
    if (--found->second.count == 0)
        found->second.font->Unload();
}

std::int32_t FontCache::UseCount(String const& name) const
{
    auto const found = m_fonts.find(name);
    // -1 means the name has no record, 0 that its font is kept without any open handle.
    return found == m_fonts.end() ? -1 : found->second.count;
}

Messenger* CreateFontCache(String const& name, Messenger* parent, Script* script)
{
    auto cache = std::make_unique<FontCache>(name, parent, script);
    if (!cache->Init())
        return nullptr;
    return cache.release();
}

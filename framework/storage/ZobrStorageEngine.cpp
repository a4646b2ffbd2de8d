/*
 * Tests names for the container extension and creates the engine, whose extension is set only
 * after registration has returned an engine.
 */
#include "framework/storage/ZobrStorageEngine.h"

#include "framework/core/ResourceCreation.h"
#include "framework/core/TextHelpers.h"

namespace Ravo::Omk {

ZobrStorageEngine::ZobrStorageEngine(std::uint32_t id, String const& name) : StorageEngine(id, name)
{
}

ZobrStorageEngine::~ZobrStorageEngine() = default;

bool ZobrStorageEngine::HasContainerExtension(String const& name)
{
    // sizeof counts the terminating zero, so length is 4; the length test keeps the pointer from
    // starting before a shorter name.
    std::uint32_t const length = sizeof kExtension - 1;
    return name.Length() >= length && CompareNoCase(name.CStr() + name.Length() - length, kExtension) == 0;
}

ZobrStorageEngine* CreateZobrStorageEngine(ZobrStorageEngine* given)
{
    ZobrStorageEngine* engine =
        CreateOnBase(given, CreateStorageEngine, ZobrStorageEngine::kId, DefaultResourceName("Zobr Storage Engine"));
    if (engine)
        engine->SetExtension(ZobrStorageEngine::kExtension);
    return engine;
}

}

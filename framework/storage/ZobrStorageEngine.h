#pragma once

#include "framework/core/ErrorFacilities.h"
#include "framework/core/String.h"
#include "framework/storage/StorageEngine.h"

#include <cstdint>

namespace Ravo::Omk {

// Codes of the ZobrStorageEngine facility (kind 2, base 0x30002).
namespace ZobrStorageEngineError {
// Open while a container is open already (context: the open file's name).
inline constexpr ErrorId kAlreadyOpen = MakeErrorId(kZobrStorageEngineFacility, 1);
// The file could not be opened (context: its name).
inline constexpr ErrorId kFileOpenFailed = MakeErrorId(kZobrStorageEngineFacility, 2);
// Not a ZOBR file: a short or wrong header, a new header not written, an empty file without
// create (context: the name).
inline constexpr ErrorId kNotAContainer = MakeErrorId(kZobrStorageEngineFacility, 3);
// The container is not open, or the chunk has neither file nor parent (context: its ident).
inline constexpr ErrorId kNotOpen = MakeErrorId(kZobrStorageEngineFacility, 4);
// A chunk could not be created (context: its ident; parent::child for a child's header).
inline constexpr ErrorId kCreateFailed = MakeErrorId(kZobrStorageEngineFacility, 6);
// Open without create found no chunk (context: the ident).
inline constexpr ErrorId kChunkNotFound = MakeErrorId(kZobrStorageEngineFacility, 8);
// A child for a chunk whose flags are not 0 (context: its ident).
inline constexpr ErrorId kNoChildrenAllowed = MakeErrorId(kZobrStorageEngineFacility, 9);
// The chunk is not one of the open chunks of this file or parent (context: its ident).
inline constexpr ErrorId kNotAnOpenChunk = MakeErrorId(kZobrStorageEngineFacility, 10);
// Moving the bytes behind a resized or deleted chunk failed (context: an ident).
inline constexpr ErrorId kMoveFailed = MakeErrorId(kZobrStorageEngineFacility, 11);
// A child header or a body could not be read, or a child header is damaged (context: the ident).
inline constexpr ErrorId kChunkReadFailed = MakeErrorId(kZobrStorageEngineFacility, 13);
// Create or Open while the open flag is set.
inline constexpr ErrorId kChunkOpenFlagSet = MakeErrorId(kZobrStorageEngineFacility, 14);
// A read that starts past the end of the chunk (context: its ident).
inline constexpr ErrorId kReadBeyondEnd = MakeErrorId(kZobrStorageEngineFacility, 15);
// Growing or shrinking a chunk failed or was refused (context: its ident).
inline constexpr ErrorId kResizeFailed = MakeErrorId(kZobrStorageEngineFacility, 16);
// Removing an archived entry's chunk failed.
inline constexpr ErrorId kDeleteFailed = MakeErrorId(kZobrStorageEngineFacility, 17);
// Deleting a child that an object is open on.
inline constexpr ErrorId kChunkInUse = MakeErrorId(kZobrStorageEngineFacility, 18);
// The chunks of a level do not fill it exactly: a size below a header or past the end.
inline constexpr ErrorId kBadLayout = MakeErrorId(kZobrStorageEngineFacility, 19);
// A checksum does not match.
inline constexpr ErrorId kChecksumMismatch = MakeErrorId(kZobrStorageEngineFacility, 20);
}

// The base of the storage engines over ZOBR container files (".zob"), and the container's
// classes.
class ZobrStorageEngine : public StorageEngine {
public:
    class ZobrChunkIdent;
    class ZobrFile;
    class ZobrChunk;

    static constexpr std::uint32_t kId = 0x30002;
    // The extension of container files.
    static constexpr char kExtension[] = ".zob";

    // An engine with the given id and name; the extension is empty until CreateZobrStorageEngine.
    ZobrStorageEngine(std::uint32_t id, String const& name);
    ~ZobrStorageEngine() override;

    // The extension of the engine's files.
    String const& Extension() const { return m_extension; }
    void SetExtension(String const& extension) { m_extension = extension; }

    // True when the name ends in the extension ".zob", in any mix of case.
    static bool HasContainerExtension(String const& name);

private:
    String m_extension;
};

// Registers the given engine, or a new ZobrStorageEngine (0x30002, "Zobr Storage Engine")
// when given is null, through CreateStorageEngine, and sets its extension to ".zob". On
// failure deletes the engine only when it was made here and returns null.
ZobrStorageEngine* CreateZobrStorageEngine(ZobrStorageEngine* given);

}

#pragma once

#include "framework/core/String.h"
#include "framework/graphics/GraphicSystem.h"
#include "framework/graphics/PixelFormat.h"
#include "framework/graphics/images/ImageSystem.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace Ravo::Omk {

class AccessStatus;
class File;
class GraphicSystemResource;
class ImageSearchCriterion;
class StandardImageEngine;
class StandardImageHandle;

// One picture file format of the standard image engine: it recognises its files and
// makes the handles that read (and, where the format allows, write) them.
class StandardImageCodec {
public:
    explicit StandardImageCodec(StandardImageEngine* engine);
    virtual ~StandardImageCodec();

    virtual bool Initialise();
    virtual bool Shutdown();
    // Whether the codec takes the file: from its bytes when data is given (length bytes of
    // a file of totalLength), from its extension (the text after the last '.') when that
    // is given; both must pass when both are given. False in the base.
    virtual bool Accept(void const* data, std::uint32_t length, std::uint64_t totalLength, File* file,
        String const* extension);
    // Why the codec does not accept bytes that are of its kind all the same, in words ("the
    // file is 40,000 bytes, its header says 921,654"); empty when they are not of its kind.
    // Empty in the base.
    virtual std::string Refusal(void const* data, std::uint32_t length, std::uint64_t totalLength) const;
    // A new handle of the codec's class. format, else depth (a depth code), fixes the
    // format of a picture to be written; colourModel (1 when null) is stored. Null for a
    // format, depth or colour model the codec cannot write; null in the base.
    virtual StandardImageHandle* NewHandle(std::uint32_t const* depth, PixelFormat const* format,
        std::uint32_t const* colourModel);

    StandardImageEngine* Engine() const { return m_engine; }

    // Whether the extension is the name, in any case of A to Z.
    static bool IsExtension(String const& extension, char const* name);

protected:
    // A depth code a codec writes and the format id it writes at that depth.
    struct DepthFormat {
        std::uint32_t depth;
        std::uint32_t formatId;
    };

    // The format id that format, else depth, asks of a new handle: kNone when neither is
    // given. False for a colour model above RGB, a format id not in formats or a depth
    // not in depths.
    static bool WrittenFormat(std::uint32_t const* depth, PixelFormat const* format, std::uint32_t const* colourModel,
        std::initializer_list<std::uint32_t> formats, std::initializer_list<DepthFormat> depths,
        std::uint32_t& formatId);
    // Gives a new handle its colour model (RGB when null) and the format id unless kNone.
    static StandardImageHandle* SetUpHandle(StandardImageHandle* handle, std::uint32_t const* colourModel,
        std::uint32_t formatId);

private:
    StandardImageEngine* m_engine;
};

// What a container's graphic is made of.
struct GraphicParameters {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t depth = 0;
    PixelFormat::AlphaInfo alphaInfo;
    std::uint32_t colourModel = 0;
    GraphicSystem::Memory memory = GraphicSystem::NoMemory;
    PixelFormat pixelFormat;
    // A Graphic or Viewport that the graphic is made like, or null.
    GraphicSystemResource const* source = nullptr;
    // The caller's pixel memory, or null.
    void* bits = nullptr;
    std::int32_t pitch = 0;
    std::uint32_t graphicEngine = GraphicSystem::kId;
};

// The image family's engine (0x2000001, "Standard Image Engine"). It keeps a registry of
// codecs in registration order, the BMP codec first; the first codec that accepts a file
// reads it. Files are read whole into memory, up to a size limit.
class StandardImageEngine : public ImageEngine {
public:
    static constexpr std::uint32_t kId = 0x2000001;
    // The longest file the engine reads unless told otherwise: 256 MiB.
    static constexpr std::uint64_t kDefaultMaxFileSize = 256ull << 20;

    StandardImageEngine();
    ~StandardImageEngine() override;

    // An image criterion of kind image or container; anything else reports
    // ImageSystemError::kNotImageCriterion or gives null.
    ResourceHandle* NewHandle(ResourceSearchCriterion const& criterion, Resource* resource) override;
    // Initialises every codec.
    bool Initialise() override;
    // Shuts every codec down and deletes them.
    bool Shutdown() override;
    // A file or a path must carry an extension that a codec takes; data alone a content
    // that a codec takes; a container with nothing to read always matches.
    bool MatchSearchCriterion(ResourceSearchCriterion const& criterion) override;
    bool MatchSearchCriterionThorough(ResourceSearchCriterion const& criterion) override;

    // The first codec that accepts, or null.
    StandardImageCodec* FindCodec(void const* data, std::uint32_t length, std::uint64_t totalLength, File* file,
        String const* extension) const;
    // Files longer than this are refused before they are read.
    void SetMaxFileSize(std::uint64_t bytes) { m_maxFileSize = bytes; }
    std::uint64_t MaxFileSize() const { return m_maxFileSize; }
    // The whole file, read into a buffer that the returned transfer owns; null when it is
    // longer than the limit (StandardImageEngineError::kFileTooLarge with its name) or
    // cannot be read.
    AccessStatus* ReadWholeFile(File& file) const;

private:
    ResourceHandle* NewImageHandle(ImageSearchCriterion const& criterion);
    ResourceHandle* NewContainerHandle(ImageSearchCriterion const& criterion, Resource* resource);
    // A handle for the bytes of a transfer of the file (null for memory), by content; null
    // when no codec takes them (reported: kBadHeader naming the file and why) or the header
    // is bad (the transfer is released then). The handle knows the file before it reads
    // the header, so that each report names it.
    StandardImageHandle* HandleForRead(AccessStatus* read, File* file, bool opened);
    // Reports why no codec takes the bytes of the named file.
    void ReportRefused(void const* data, std::uint32_t length, String const* name) const;
    // A handle on the whole file read, with a file of its own on the same file (opened:
    // the handle lets it go when unloaded); null when it cannot be read or decoded.
    StandardImageHandle* HandleForFile(File& file, bool opened);

    std::vector<std::unique_ptr<StandardImageCodec>> m_codecs;
    std::uint64_t m_maxFileSize = kDefaultMaxFileSize;
};

// Initialises the given engine, or a new one when given is null; null on failure
// (reported), having deleted only an engine made here. The caller owns the result and
// adds it to the image system.
StandardImageEngine* CreateStandardImageEngine(StandardImageEngine* given);

// The text after the last '.' of a file name: the whole name without a '.', empty for a
// name that ends with one.
String FileExtension(String const& name);

// A report's context: "<name>: <why>", or why alone without a name.
String NamedReason(String const* name, std::string const& why);
// A count for a message, a comma between each three digits ("921,654").
std::string Thousands(std::uint64_t value);
// What bytes that no codec takes are, for a message: the kind of picture when it is known
// ("a PNG picture, not a BMP one" when the extension names a codec's kind), else that they
// are no picture the engine reads.
std::string DescribeOtherPicture(void const* data, std::uint32_t length, String const& extension);

}

/*
 * Chooses a codec for a picture and builds image and container handles with it. Search criteria
 * are first matched cheaply, by extension or by leading data; NewHandle then opens the file, path
 * or memory, and the codec that accepts the actual bytes supplies the handle, whose header is
 * parsed before it is given out. Containers are built on top: an image is opened if needed, a
 * graphic is shaped after it and the picture is decoded. The codec list is shared by all of this,
 * filled in the constructor and emptied by Shutdown. Failures come back as null or false, some
 * with a reported reason.
 */
#include "framework/graphics/images/StandardImageEngine.h"

#include "framework/core/Error.h"
#include "framework/core/ResourceCreation.h"
#include "framework/core/TextHelpers.h"
#include "framework/graphics/images/BmpCodec.h"
#include "framework/graphics/images/ImageErrors.h"
#include "framework/graphics/images/ImageSearchCriterion.h"
#include "framework/graphics/images/JpegCodec.h"
#include "framework/graphics/images/PcxCodec.h"
#include "framework/graphics/images/StandardImageContainer.h"
#include "framework/graphics/images/StandardImageHandle.h"
#include "framework/storage/AccessStatus.h"
#include "framework/storage/AccessStyle.h"
#include "framework/storage/File.h"
#include "framework/storage/Path.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace Ravo::Omk {

StandardImageCodec::StandardImageCodec(StandardImageEngine* engine)
    : m_engine(engine)
{
}

StandardImageCodec::~StandardImageCodec() = default;

bool StandardImageCodec::Initialise()
{
    return true;
}

bool StandardImageCodec::Shutdown()
{
    return true;
}

// The base accepts nothing, so a codec that does not override this is never chosen by FindCodec.
bool StandardImageCodec::Accept(void const* data, std::uint32_t length, std::uint64_t totalLength, File* file,
    String const* extension)
{
    return false;
}

StandardImageHandle* StandardImageCodec::NewHandle(std::uint32_t const* depth, PixelFormat const* format,
    std::uint32_t const* colourModel)
{
    return nullptr;
}

// Decides whether a codec can write what was asked and which format that means. A given format
// outranks a depth; with neither, the answer is true with formatId kNone, leaving the choice open.
// When a format is refused, formatId still holds it, so the result must be tested before formatId
// is used.
bool StandardImageCodec::WrittenFormat(std::uint32_t const* depth, PixelFormat const* format,
    std::uint32_t const* colourModel, std::initializer_list<std::uint32_t> formats,
    std::initializer_list<DepthFormat> depths, std::uint32_t& formatId)
{
    formatId = PixelFormat::kNone;
    if (colourModel && *colourModel > kRGBColourModel)
        return false;
    if (format) {
        formatId = format->formatId;
        return std::find(formats.begin(), formats.end(), formatId) != formats.end();
    }
    if (!depth)
        return true;
    // The first entry of the wanted depth decides, so the order of the codec's list sets the
    // preferred format where a depth occurs twice.
    for (DepthFormat const& entry : depths) {
        if (entry.depth == *depth) {
            formatId = entry.formatId;
            return true;
        }
    }
    return false;
}

// The name comes without a dot, and case is ignored: "Bmp" matches "BMP".
bool StandardImageCodec::IsExtension(String const& extension, char const* name)
{
    return extension.Length() == std::strlen(name) && CompareNoCase(extension.CStr(), name) == 0;
}

StandardImageHandle* StandardImageCodec::SetUpHandle(StandardImageHandle* handle, std::uint32_t const* colourModel,
    std::uint32_t formatId)
{
    handle->SetColourModel(colourModel ? *colourModel : kRGBColourModel);
    // kNone is what WrittenFormat leaves for an open choice; the handle's own format then stays as
    // it was.
    if (formatId != PixelFormat::kNone)
        handle->SetFormat(formatId);
    return handle;
}

// Empty means the codec has nothing to say about the data, and ReportRefused goes on to the next
// one.
std::string StandardImageCodec::Refusal(void const*, std::uint32_t, std::uint64_t) const
{
    return {};
}

std::string Thousands(std::uint64_t value)
{
    std::string digits = std::to_string(value);
    // Works from the right, so an inserted comma never shifts the places still to come. For
    // 1234567 the commas go in at 4 and then at 1, giving 1,234,567; 999 gets none.
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, 1, ',');
    return digits;
}

// Words the reason when no codec claimed the data: it names a known foreign kind by its first
// bytes, and mentions the extension if that promised a picture this engine reads.
std::string DescribeOtherPicture(void const* data, std::uint32_t length, String const& extension)
{
    struct Kind {
        char const* magic;
        std::size_t size;
        char const* name;
    };
    // Sizes are written out because some signatures contain a zero byte, where strlen would stop
    // short.
    static constexpr Kind kKinds[] = {
        { "\x89PNG\r\n\x1a\n", 8, "a PNG picture" },
        { "GIF8", 4, "a GIF picture" },
        { "II*\0", 4, "a TIFF picture" },
        { "MM\0*", 4, "a TIFF picture" },
        { "RIFF", 4, "a RIFF file (a WebP picture, a sound or a movie)" },
    };
    auto const* bytes = static_cast<char const*>(data);
    char const* kind = nullptr;
    for (Kind const& each : kKinds) {
        // The length is tested first, so memcmp never reads past short data.
        if (length >= each.size && std::memcmp(bytes, each.magic, each.size) == 0)
            kind = each.name;
    }
    if (!kind)
        return "not a BMP, PCX or JPEG picture";
    // PNG data named "jpg" gives "a PNG picture, not a JPEG one": JPG and JPEG are both worded as
    // JPEG.
    for (char const* named : { "BMP", "PCX", "JPG", "JPEG" }) {
        if (StandardImageCodec::IsExtension(extension, named))
            return std::string(kind) + ", not a " + (named[0] == 'J' ? "JPEG" : named) + " one";
    }
    return std::string(kind) + ", which is not read (only BMP, PCX and JPEG pictures are)";
}

// A picture from memory has no name, so a null or empty one leaves the reason standing alone.
String NamedReason(String const* name, std::string const& why)
{
    String text(why.c_str());
    return name && !name->IsEmpty() ? *name + ": " + text : text;
}

// Text after the last dot: "a.b.bmp" gives "bmp". A name without a dot is returned whole.
String FileExtension(String const& name)
{
    std::uint32_t const dot = name.FindLastOf(".", String::kToEnd, 1);
    if (dot == String::kNotFound)
        return name;
    return name.Substr(dot + 1);
}

StandardImageEngine::StandardImageEngine()
    : ImageEngine(kId, String(DefaultResourceName("Standard Image Engine")))
{
    // FindCodec and ReportRefused go through the codecs in this order, so BMP is asked first and
    // JPEG last.
    m_codecs.push_back(std::make_unique<BMPStandardImageCodec>(this));
    m_codecs.push_back(std::make_unique<PCXStandardImageCodec>(this));
    m_codecs.push_back(std::make_unique<JPEGStandardImageCodec>(this));
}

StandardImageEngine::~StandardImageEngine() = default;

bool StandardImageEngine::Initialise()
{
    bool initialised = true;
    for (auto& codec : m_codecs)
        initialised = codec->Initialise() && initialised;
    return initialised;
}

bool StandardImageEngine::Shutdown()
{
    bool shut = true;
    for (auto& codec : m_codecs)
        shut = codec->Shutdown() && shut;
    // With the list empty, FindCodec finds nothing, so the engine can open no more pictures after
    // this.
    m_codecs.clear();
    return shut;
}

// The first codec to accept wins. Callers pass either data or an extension and leave the other
// null, so a codec's Accept must cope with both. The pointer returned belongs to m_codecs and must
// not be deleted.
StandardImageCodec* StandardImageEngine::FindCodec(void const* data, std::uint32_t length, std::uint64_t totalLength,
    File* file, String const* extension) const
{
    for (auto const& codec : m_codecs) {
        if (codec->Accept(data, length, totalLength, file, extension))
            return codec.get();
    }
    return nullptr;
}

// The quick test of whether this engine may serve a criterion. A file is tried before a path and a
// path before memory, and only the first one present counts. Names are judged by extension with no
// data read, so a match here does not promise that NewHandle succeeds.
bool StandardImageEngine::MatchSearchCriterion(ResourceSearchCriterion const& criterion)
{
    auto const* image = dynamic_cast<ImageSearchCriterion const*>(&criterion);
    if (!ResourceEngine::MatchSearchCriterion(criterion) || !image)
        return false;
    if (image->kind != ImageSearchCriterion::kImage && image->kind != ImageSearchCriterion::kContainer)
        return false;
    if (image->file) {
        String const* name = image->file->FullName(false, false);
        if (!name)
            return false;
        String const extension = FileExtension(*name);
        return FindCodec(nullptr, 0, 0, image->file, &extension) != nullptr;
    }
    if (image->path) {
        String const extension = FileExtension(image->path->FullText(false, false));
        return FindCodec(nullptr, 0, 0, nullptr, &extension) != nullptr;
    }
    bool const hasData = image->data && image->dataLength;
    if (hasData)
        return FindCodec(image->data, *image->dataLength, *image->dataLength, nullptr, nullptr) != nullptr;
    // A container that is made, not read.
    return image->kind == ImageSearchCriterion::kContainer && !image->data;
}

// Asks no codec; it checks only that an image criterion names something to open. Memory counts
// only with its length.
bool StandardImageEngine::MatchSearchCriterionThorough(ResourceSearchCriterion const& criterion)
{
    auto const* image = dynamic_cast<ImageSearchCriterion const*>(&criterion);
    if (!ResourceEngine::MatchSearchCriterionThorough(criterion) || !image)
        return false;
    if (image->kind == ImageSearchCriterion::kImage)
        return image->file || image->path || (image->data && image->dataLength);
    return image->kind == ImageSearchCriterion::kContainer;
}

// The caller must release the status returned or pass it on. Null means failure; too large a file
// and an incomplete read are reported here with the file's name.
AccessStatus* StandardImageEngine::ReadWholeFile(File& file) const
{
    std::uint64_t const size = file.Size();
    String const* name = file.FullName(true, false);
    // Tested before the read, so an oversized file costs no reading.
    if (size > m_maxFileSize) {
        return ReportFailureNull(StandardImageEngineError::kFileTooLarge,
            NamedReason(name, "the file is " + Thousands(size) + " bytes; at most " + Thousands(m_maxFileSize) + " are read"));
    }
    AccessStatus* read = file.Read(0, size, nullptr);
    if (read && !read->IsComplete()) {
        read->Release();
        return ReportFailureNull(StandardImageEngineError::kBadPixelData, NamedReason(name, "the file cannot be read whole"));
    }
    return read;
}

StandardImageHandle* StandardImageEngine::HandleForFile(File& file, bool opened)
{
    AccessStatus* read = ReadWholeFile(file);
    return read ? HandleForRead(read, &file, opened) : nullptr;
}

// Takes over read on every path: it is released here when no handle can be made, and otherwise
// passes to the handle through TakeRead. The codec is chosen by content alone, without the
// extension.
StandardImageHandle* StandardImageEngine::HandleForRead(AccessStatus* read, File* file, bool opened)
{
    StandardImageCodec* codec = FindCodec(read->m_data, read->m_length, read->m_length, nullptr, nullptr);
    std::unique_ptr<StandardImageHandle> handle(codec ? codec->NewHandle(nullptr, nullptr, nullptr) : nullptr);
    if (!handle) {
        // Only data that no codec accepted is reported here; a codec that accepted it but made no
        // handle adds no report.
        if (!codec)
            ReportRefused(read->m_data, read->m_length, file ? file->FullName(true, false) : nullptr);
        read->Release();
        return nullptr;
    }
    // From here the handle answers for the read, so the later returns do not release it. The bytes
    // must be in place before ParseHeader looks at them.
    handle->TakeRead(read);
    if (file && !handle->AttachFile(*file, opened))
        return nullptr;
    if (!handle->ParseHeader())
        return nullptr;
    return handle.release();
}

void StandardImageEngine::ReportRefused(void const* data, std::uint32_t length, String const* name) const
{
    std::string why;
    for (auto const& codec : m_codecs) {
        // The first codec with something to say supplies the reason; the rest are not asked. Only
        // if all stay silent is the data described by its signature.
        if (why.empty())
            why = codec->Refusal(data, length, length);
    }
    if (why.empty())
        why = DescribeOtherPicture(data, length, name ? FileExtension(*name) : String());
    ReportFailure(StandardImageEngineError::kBadHeader, NamedReason(name, why));
}

ResourceHandle* StandardImageEngine::NewHandle(ResourceSearchCriterion const& criterion, Resource* resource)
{
    auto const* image = dynamic_cast<ImageSearchCriterion const*>(&criterion);
    if (!image)
        return ReportFailureNull(ImageSystemError::kNotImageCriterion);
    if (image->kind == ImageSearchCriterion::kImage)
        return NewImageHandle(*image);
    if (image->kind == ImageSearchCriterion::kContainer)
        return NewContainerHandle(*image, resource);
    return nullptr;
}

// Sources are tried in a fixed order: an open file, a path to read, a path to write, then memory.
// A path without readContents means a file to create, so it never falls through to the memory
// branch.
ResourceHandle* StandardImageEngine::NewImageHandle(ImageSearchCriterion const& criterion)
{
    if (criterion.file)
        return HandleForFile(*criterion.file, false);
    if (criterion.path && criterion.readContents) {
        // The handle keeps the file open through its own file front object.
        File file;
        if (!file.Open(*criterion.path, AccessStyle(), false))
            return nullptr;
        return HandleForFile(file, true);
    }
    if (criterion.path) {
        // A new file to be written: the extension chooses the codec.
        if (criterion.path->FullText(true, false).IsEmpty() || !criterion.replaceExisting)
            return nullptr;
        std::uint32_t const colourModel = criterion.colourModel ? *criterion.colourModel : kRGBColourModel;
        if (!criterion.pixelFormat && !criterion.depth)
            return nullptr;
        String const extension = FileExtension(criterion.path->FullText(false, false));
        StandardImageCodec* codec = FindCodec(nullptr, 0, 0, nullptr, &extension);
        // A pixel format outranks a depth, and only one of them reaches the codec. The colour
        // model is passed by the address of a local, valid for this call only. With no codec the
        // handle is null, CreateFile is skipped and null is returned.
        std::unique_ptr<StandardImageHandle> handle(!codec ? nullptr
            : criterion.pixelFormat ? codec->NewHandle(nullptr, criterion.pixelFormat, &colourModel)
                                    : codec->NewHandle(criterion.depth, nullptr, &colourModel));
        if (handle && !handle->CreateFile(*criterion.path, *criterion.replaceExisting))
            return nullptr;
        return handle.release();
    }
    if (!criterion.data || !criterion.dataLength)
        return nullptr;
    std::uint32_t const length = *criterion.dataLength;
    StandardImageCodec* codec = FindCodec(criterion.data, length, length, nullptr, nullptr);
    std::unique_ptr<StandardImageHandle> handle(codec ? codec->NewHandle(nullptr, nullptr, nullptr) : nullptr);
    if (!handle) {
        if (!codec)
            ReportRefused(criterion.data, length, nullptr);
        return nullptr;
    }
    handle->UseMemory(criterion.data, length);
    if (!handle->ParseHeader())
        return nullptr;
    return handle.release();
}

// Builds a container in one of two ways: an empty graphic from the criterion's own size and
// format, or one shaped after an image. The container stays in a unique_ptr until the end, so any
// early return discards it along with whatever was made.
ResourceHandle* StandardImageEngine::NewContainerHandle(ImageSearchCriterion const& criterion, Resource* resource)
{
    auto container = std::make_unique<StandardImageContainerHandle>(this);
    GraphicParameters parameters;
    parameters.source = criterion.source;
    parameters.bits = criterion.bits ? *criterion.bits : nullptr;
    parameters.pitch = criterion.pitch ? *criterion.pitch : 0;
    parameters.graphicEngine = criterion.graphicEngine ? *criterion.graphicEngine : GraphicSystem::kId;
    parameters.alphaInfo = criterion.alphaInfo ? *criterion.alphaInfo : PixelFormat::AlphaInfo();
    parameters.memory = criterion.memory ? *criterion.memory : GraphicSystem::NoMemory;
    bool const dither = criterion.dither && *criterion.dither;

    bool const readsImage = criterion.image || criterion.file || criterion.path || criterion.data;
    if (!readsImage) {
        // No picture can fill the gaps here, so values left out become 0.
        parameters.width = criterion.width ? *criterion.width : 0;
        parameters.height = criterion.height ? *criterion.height : 0;
        parameters.depth = criterion.depth ? *criterion.depth : 0;
        parameters.colourModel = criterion.colourModel ? *criterion.colourModel : 0;
        if (criterion.pixelFormat)
            parameters.pixelFormat = *criterion.pixelFormat;
        if (!container->CreateGraphic(parameters))
            return nullptr;
        container->SetDecodeOptions(dither, criterion.keyColour);
        return container.release();
    }

    // The image the graphic is shaped after: the given one, or one opened here.
    std::unique_ptr<StandardImageContainerImage> local;
    // A given image only lends its size and format here; it is neither attached nor decoded below,
    // as that is done for local alone.
    ImageHandle* source = criterion.image;
    if (!source) {
        // Declared after container, local is destroyed before it, which matters because it points
        // back to it.
        local = std::make_unique<StandardImageContainerImage>(container.get());
        bool opened = false;
        if (criterion.file)
            opened = local->Open(*criterion.file, Id());
        else if (criterion.path)
            opened = criterion.readContents && local->Open(*criterion.path, Id());
        else
            opened = criterion.dataLength && local->Open(criterion.data, *criterion.dataLength, Id());
        if (!opened)
            return nullptr;
        source = local->GetImageHandle();
    }
    // Each value in the criterion overrides the picture's own: for a 640 by 480 picture with only
    // a width of 320 given, the graphic is 320 by 480.
    parameters.width = criterion.width ? *criterion.width : std::uint32_t(source->GetWidth());
    parameters.height = criterion.height ? *criterion.height : std::uint32_t(source->GetHeight());
    // A depth leaves pixelFormat untouched, because CreateGraphic looks at the format before the
    // depth and would pass the depth over.
    if (criterion.depth)
        parameters.depth = *criterion.depth;
    else
        parameters.pixelFormat = criterion.pixelFormat ? *criterion.pixelFormat : source->GetPixelFormat();
    parameters.colourModel = criterion.colourModel ? *criterion.colourModel : source->GetColourModel();
    if (!container->CreateGraphic(parameters))
        return nullptr;
    // Set before Reload below, so that the options are in place when the picture is decoded.
    container->SetDecodeOptions(dither, criterion.keyColour);
    // A picture that cannot be decoded opens no container.
    if (local && (!container->SetImage(*local) || !container->Reload()))
        return nullptr;
    return container.release();
}

// The lambda turns the engine pointer from CreateResourceEngine into the yes or no that
// CreateOnBase works with.
StandardImageEngine* CreateStandardImageEngine(StandardImageEngine* given)
{
    return CreateOnBase(given, [](StandardImageEngine* engine) { return CreateResourceEngine(engine) != nullptr; });
}

}

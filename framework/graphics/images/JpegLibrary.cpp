/*
 * Wraps the JPEG library's C records in C++ objects whose virtual methods serve as its callbacks.
 * Create stores the JCommon base of the wrapper in client_data, and each callback goes back
 * through that pointer to find its error, source or destination manager. Errors end in a longjmp
 * to the point saved in the error manager, so library calls that may fail have to run while that
 * point is valid. Compressed data is read straight from the caller's memory and written to a
 * buffer that doubles when full.
 */
#include "framework/graphics/images/JpegLibrary.h"

#include <cstring>
#include <new>

namespace Ravo::Omk {

JErrorManager::JErrorManager()
{
    std::memset(&record, 0, sizeof record);
    jpeg_std_error(&record);
    // Saved before the callback is replaced, so that Describe can reach the library's own
    // formatter without going through OnFormatMessage.
    m_libraryFormat = record.format_message;
    record.error_exit = OnErrorExit;
    record.emit_message = OnEmitMessage;
    record.output_message = OnOutputMessage;
    record.format_message = OnFormatMessage;
    record.reset_error_mgr = OnResetErrorManager;
}

void JErrorManager::Describe(JCommon& common, char (&text)[JMSG_LENGTH_MAX])
{
    text[0] = 0;
    if (m_libraryFormat)
        m_libraryFormat(common.Info(), text);
}

void JErrorManager::ErrorExit(JCommon*)
{
    m_failed = true;
}

JCommon* JErrorManager::Common(j_common_ptr info)
{
    // client_data was stored as a JCommon pointer and must be read back as exactly that type; a
    // cast straight to a derived class could give a wrong address.
    return static_cast<JCommon*>(info->client_data);
}

void JErrorManager::OnErrorExit(j_common_ptr info)
{
    JCommon* common = Common(info);
    JErrorManager* errors = common->errorManager;
    // The failure is noted before the jump, since nothing after longjmp runs. The library requires
    // that error_exit does not return to it.
    errors->ErrorExit(common);
    std::longjmp(errors->m_jump, 1);
}

void JErrorManager::OnEmitMessage(j_common_ptr info, int level)
{
    JCommon* common = Common(info);
    common->errorManager->EmitMessage(common, level);
}

void JErrorManager::OnOutputMessage(j_common_ptr info)
{
    JCommon* common = Common(info);
    common->errorManager->OutputMessage(common);
}

void JErrorManager::OnFormatMessage(j_common_ptr info, char* buffer)
{
    JCommon* common = Common(info);
    common->errorManager->FormatMessage(common, buffer);
}

void JErrorManager::OnResetErrorManager(j_common_ptr info)
{
    JCommon* common = Common(info);
    common->errorManager->ResetErrorManager(common);
}

JSourceManager::JSourceManager()
{
    std::memset(&record, 0, sizeof record);
    // The library takes plain C function pointers. Lambdas without captures convert to these, and
    // each one finds its object through the info it is given.
    record.init_source = [](j_decompress_ptr info) {
        Of(info)->InitSource(static_cast<JDecompress*>(static_cast<JCommon*>(info->client_data)));
    };
    record.fill_input_buffer = [](j_decompress_ptr info) -> boolean {
        return Of(info)->FillInputBuffer(static_cast<JDecompress*>(static_cast<JCommon*>(info->client_data)));
    };
    record.skip_input_data = [](j_decompress_ptr info, long count) {
        // The library defines a skip of zero or less as doing nothing, so SkipInputData sees
        // positive counts only.
        if (count > 0)
            Of(info)->SkipInputData(static_cast<JDecompress*>(static_cast<JCommon*>(info->client_data)), count);
    };
    record.resync_to_restart = [](j_decompress_ptr info, int desired) -> boolean {
        return Of(info)->ResyncToRestart(static_cast<JDecompress*>(static_cast<JCommon*>(info->client_data)), desired);
    };
    record.term_source = [](j_decompress_ptr info) {
        Of(info)->TermSource(static_cast<JDecompress*>(static_cast<JCommon*>(info->client_data)));
    };
}

bool JSourceManager::ResyncToRestart(JDecompress* decompress, int desired)
{
    return jpeg_resync_to_restart(&decompress->info, desired);
}

JSourceManager* JSourceManager::Of(j_decompress_ptr info)
{
    return static_cast<JDecompress*>(static_cast<JCommon*>(info->client_data))->sourceManager;
}

void MemSourceManager::InitSource(JDecompress*)
{
    // The bytes are not copied, so they must stay in place for as long as the decompressor reads.
    record.next_input_byte = data;
    record.bytes_in_buffer = length;
}

void MemSourceManager::SkipInputData(JDecompress*, long count)
{
    // Clamped to what is left: skipping 500 with 200 remaining moves 200 and leaves the buffer
    // empty, so the next read has to call FillInputBuffer.
    std::size_t const skipped = std::size_t(count) < record.bytes_in_buffer ? std::size_t(count) : record.bytes_in_buffer;
    record.next_input_byte += skipped;
    record.bytes_in_buffer -= skipped;
}

JDestinationManager::JDestinationManager()
{
    std::memset(&record, 0, sizeof record);
    record.init_destination = [](j_compress_ptr info) {
        Of(info)->InitDestination(static_cast<JCompress*>(static_cast<JCommon*>(info->client_data)));
    };
    record.empty_output_buffer = [](j_compress_ptr info) -> boolean {
        return Of(info)->EmptyOutputBuffer(static_cast<JCompress*>(static_cast<JCommon*>(info->client_data)));
    };
    record.term_destination = [](j_compress_ptr info) {
        Of(info)->TermDestination(static_cast<JCompress*>(static_cast<JCommon*>(info->client_data)));
    };
}

JDestinationManager* JDestinationManager::Of(j_compress_ptr info)
{
    return static_cast<JCompress*>(static_cast<JCommon*>(info->client_data))->destinationManager;
}

MemDestinationManager::MemDestinationManager(std::size_t initialSize)
    : m_size(initialSize > 0 ? initialSize : 1)
{
}

void MemDestinationManager::InitDestination(JCompress*)
{
    m_buffer.reset(new (std::nothrow) std::uint8_t[m_size]);
    record.next_output_byte = m_buffer.get();
    record.free_in_buffer = m_buffer ? m_size : 0;
}

bool MemDestinationManager::EmptyOutputBuffer(JCompress*)
{
    // The library calls this with the whole buffer full.
    std::size_t const size = m_size * 2;
    // Allocated without throwing, as an exception must not travel through the library's C code.
    // Returning false tells the library that no room could be made.
    std::unique_ptr<std::uint8_t[]> grown(new (std::nothrow) std::uint8_t[size]);
    if (!grown || !m_buffer)
        return false;
    std::memcpy(grown.get(), m_buffer.get(), m_size);
    m_buffer = std::move(grown);
    // Writing goes on right after the copied bytes: a full buffer of 65536 becomes 131072, with
    // the next byte at offset 65536 and 65536 free.
    record.next_output_byte = m_buffer.get() + m_size;
    record.free_in_buffer = size - m_size;
    m_size = size;
    return true;
}

JDecompress::JDecompress(JErrorManager& errors, JSourceManager& source)
    : JCommon(errors)
    , sourceManager(&source)
{
    // The zeroed record has a null memory manager, which lets jpeg_destroy cope with a creation
    // that failed early.
    std::memset(&info, 0, sizeof info);
}

JDecompress::~JDecompress()
{
    // A record that Create never reached is left alone.
    if (m_created)
        jpeg_destroy_decompress(&info);
}

void JDecompress::Create()
{
    // The library keeps the error manager and the client data as it clears the record.
    info.err = &errorManager->record;
    info.client_data = static_cast<JCommon*>(this);
    // Set before the call, because creation can leave by longjmp and the destructor must still
    // release what was made.
    m_created = true;
    jpeg_CreateDecompress(&info, JPEG_LIB_VERSION, sizeof info);
    // Has to follow creation, which clears the record and would wipe the source.
    info.src = &sourceManager->record;
    info.progress = progress;
}

JCompress::JCompress(JErrorManager& errors, JDestinationManager& destination)
    : JCommon(errors)
    , destinationManager(&destination)
{
    std::memset(&info, 0, sizeof info);
}

JCompress::~JCompress()
{
    if (m_created)
        jpeg_destroy_compress(&info);
}

void JCompress::Create()
{
    // The same order as in JDecompress::Create: error manager and client data first, because
    // creation may already need them, and the destination after it, because creation clears that
    // field.
    info.err = &errorManager->record;
    info.client_data = static_cast<JCommon*>(this);
    m_created = true;
    jpeg_CreateCompress(&info, JPEG_LIB_VERSION, sizeof info);
    info.dest = &destinationManager->record;
    info.progress = progress;
}

}

/*
 * Keeps an in-memory list of data opens, identified by device and inode, so that different paths
 * to one file meet the same entries. A caller asks Admits before opening, records the open with
 * Add and gives the ticket back to Remove on closing. AllowsDelete reads the same list.
 */
#include "files/ShareTable.h"

#include <algorithm>

namespace plat::files {

namespace {

constexpr DWORD kDataAccess = GENERIC_READ | GENERIC_WRITE;

bool Conflict(DWORD access, DWORD share, DWORD otherAccess, DWORD otherShare)
{
    // The test runs both ways. An earlier reader that shares only reading refuses a new
    // GENERIC_WRITE open, however much the new one shares.
    auto const denies = [](DWORD wanted, DWORD granted) {
        return ((wanted & GENERIC_READ) && !(granted & FILE_SHARE_READ))
            || ((wanted & GENERIC_WRITE) && !(granted & FILE_SHARE_WRITE));
    };
    return denies(access, otherShare) || denies(otherAccess, share);
}

}

ShareTable& ShareTable::Current()
{
    // Never destroyed: open files close their entries while the handle table is torn down.
    static auto* table = new ShareTable;
    return *table;
}

bool ShareTable::Admits(dev_t device, ino_t inode, DWORD access, DWORD share) const
{
    if ((access & kDataAccess) == 0)
        return true;
    return std::none_of(m_opens.begin(), m_opens.end(), [&](Open const& open) {
        return open.device == device && open.inode == inode && Conflict(access, share, open.access, open.share);
    });
}

std::uint64_t ShareTable::Add(dev_t device, ino_t inode, DWORD access, DWORD share)
{
    // Ticket 0 means nothing was recorded. Real tickets start at 1, so Remove(0) erases nothing.
    if ((access & kDataAccess) == 0)
        return 0;
    auto const ticket = m_nextTicket++;
    m_opens.push_back({ ticket, device, inode, access & kDataAccess, share });
    return ticket;
}

void ShareTable::Remove(std::uint64_t ticket)
{
    std::erase_if(m_opens, [&](Open const& open) { return open.ticket == ticket; });
}

bool ShareTable::AllowsDelete(dev_t device, ino_t inode) const
{
    return std::none_of(m_opens.begin(), m_opens.end(), [&](Open const& open) {
        return open.device == device && open.inode == inode && !(open.share & FILE_SHARE_DELETE);
    });
}

}

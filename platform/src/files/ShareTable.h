#pragma once
// The opens of files by this process with their access and share modes, so that
// an open, delete or rename that Windows would refuse for sharing is refused here
// too (Linux itself keeps no such rules).

#include <win32/kernel.h>

#include <cstdint>
#include <sys/types.h>
#include <vector>

namespace plat::files {

class ShareTable {
public:
    static ShareTable& Current();

    // Whether an open with the access (GENERIC_READ, GENERIC_WRITE) and share mode may
    // join the opens of a file. Opens without read or write access never conflict.
    bool Admits(dev_t device, ino_t inode, DWORD access, DWORD share) const;
    // Records an open; returns the ticket that Remove takes.
    std::uint64_t Add(dev_t device, ino_t inode, DWORD access, DWORD share);
    void Remove(std::uint64_t ticket);
    // Whether the file may be deleted or renamed: every open of it shares deletion.
    bool AllowsDelete(dev_t device, ino_t inode) const;

private:
    struct Open {
        std::uint64_t ticket;
        dev_t device;
        ino_t inode;
        DWORD access;
        DWORD share;
    };
    std::vector<Open> m_opens;
    std::uint64_t m_nextTicket = 1;
};

}

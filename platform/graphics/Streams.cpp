// SPDX-License-Identifier: MIT
#include "platform/graphics/Streams.h"

#include "platform/os/NameMapping.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Read may return fewer bytes than asked, so this loops until Count is used up. When the stream
// ends early, the bytes already read stay in Buffer and the position stays advanced.
void TStream::ReadBuffer(void* Buffer, int64_t Count) {
    auto* out = static_cast<uint8_t*>(Buffer);
    while (Count > 0) {
        const int64_t got = Read(out, Count);
        if (got <= 0)
            RaiseReadError();
        out += got;
        Count -= got;
    }
}

TFileStream::TFileStream(const std::string& FileName) {
    // Names come in the form the file lists show; non-blocking, so that a pipe named like a
    // picture cannot stall the open.
    const int fd = ::open(NativeName(FileName).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        RaiseFOpenError(FileName);
    struct stat st {};
    // Checked on the open descriptor, so the test applies to the very file that will be read. The
    // destructor does not run when a constructor throws, hence the close here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        RaiseFOpenError(FileName);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FHandle = fd;
}

TFileStream::~TFileStream() {
    if (FHandle >= 0)
        ::close(FHandle);
}

int64_t TFileStream::Size() const {
    struct stat st {};
    if (::fstat(FHandle, &st) != 0)
        return 0;
    return st.st_size;
}

int64_t TFileStream::Read(void* Buffer, int64_t Count) {
    for (;;) {
        // Linux reads at most about 2 GiB in one call.
        const size_t want = static_cast<size_t>(std::min<int64_t>(Count, int64_t{1} << 30));
        const ssize_t got = ::read(FHandle, Buffer, want);
        if (got < 0 && errno == EINTR)
            continue;
        // A failed read looks like the end of the file here; ReadBuffer turns both into a read
        // error.
        return got < 0 ? 0 : got;
    }
}

int64_t TMemoryStream::Read(void* Buffer, int64_t Count) {
    // Counts the bytes really held, not FDeclaredSize. With 10 bytes, a declared size of 20 and
    // position 8, a read of 4 returns 2 and the next returns 0.
    const int64_t left = static_cast<int64_t>(FBytes.size()) - FPosition;
    const int64_t n = std::min(Count, left);
    if (n <= 0)
        return 0;
    std::memcpy(Buffer, FBytes.data() + FPosition, static_cast<size_t>(n));
    FPosition += n;
    return n;
}

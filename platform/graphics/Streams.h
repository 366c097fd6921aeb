// SPDX-License-Identifier: MIT
#pragma once
// Byte streams the graphics load from: a file opened for reading, or bytes in memory.

#include "platform/rtl/Classes.h"

#include <cstdint>
#include <string>
#include <vector>

class TStream : public TObject {
  public:
    virtual int64_t Size() const = 0;
    // Reads up to Count bytes; returns how many it got (0 at the end).
    virtual int64_t Read(void* Buffer, int64_t Count) = 0;
    // Reads exactly Count bytes, else raises "Stream read error".
    void ReadBuffer(void* Buffer, int64_t Count);
};

// A regular file opened for reading. Anything else (a folder, a pipe, a device) and a name
// that does not open raise "Cannot open file %s" with the name as given.
class TFileStream : public TStream {
  public:
    explicit TFileStream(const std::string& FileName);
    ~TFileStream() override;
    int64_t Size() const override;
    int64_t Read(void* Buffer, int64_t Count) override;

  private:
    int FHandle = -1;
};

// Bytes held in memory. A declared size larger than the bytes behaves like a file that
// shrank while it was read.
class TMemoryStream : public TStream {
  public:
    explicit TMemoryStream(std::vector<uint8_t> Bytes) : FBytes(std::move(Bytes)) {
        FDeclaredSize = static_cast<int64_t>(FBytes.size());
    }
    void SetDeclaredSize(int64_t Size) { FDeclaredSize = Size; }
    int64_t Size() const override { return FDeclaredSize; }
    int64_t Read(void* Buffer, int64_t Count) override;

  private:
    std::vector<uint8_t> FBytes;
    int64_t FDeclaredSize = 0;
    int64_t FPosition = 0;
};

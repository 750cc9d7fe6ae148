// The code buffer: 12288 bytes of page-aligned memory that holds generated
// machine code. Its pages are read-only by default, writable only inside a
// CodeWriteAccess scope and executable only inside a CodeExecuteAccess scope,
// so code is never writable and executable at the same time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessel {

constexpr int kCodeBufferSize = 12288;

class CodeBuffer {
public:
    CodeBuffer();
    ~CodeBuffer();
    CodeBuffer(const CodeBuffer& other);
    CodeBuffer& operator=(const CodeBuffer& other);

    const uint8_t* data() const { return bytes_; }
    uint8_t operator[](size_t i) const { return bytes_[i]; }
    static constexpr size_t size() { return kCodeBufferSize; }

private:
    friend class CodeWriteAccess;
    friend class CodeExecuteAccess;
    enum class Access { Read, Write, Execute };
    void protect(Access access);

    uint8_t* bytes_;
    int writers_ = 0;
    int runners_ = 0;
};

// While alive, the buffer's pages are readable and writable (not executable).
class CodeWriteAccess {
public:
    explicit CodeWriteAccess(CodeBuffer& buffer);
    ~CodeWriteAccess();
    CodeWriteAccess(const CodeWriteAccess&) = delete;
    CodeWriteAccess& operator=(const CodeWriteAccess&) = delete;
    uint8_t* data() { return buffer_.bytes_; }
    uint8_t& operator[](size_t i) { return buffer_.bytes_[i]; }

private:
    CodeBuffer& buffer_;
};

// While alive, the buffer's pages are readable and executable (not writable).
class CodeExecuteAccess {
public:
    explicit CodeExecuteAccess(CodeBuffer& buffer);
    ~CodeExecuteAccess();
    CodeExecuteAccess(const CodeExecuteAccess&) = delete;
    CodeExecuteAccess& operator=(const CodeExecuteAccess&) = delete;
    const uint8_t* entry(int32_t offset) const { return buffer_.bytes_ + offset; }

private:
    CodeBuffer& buffer_;
};

}  // namespace tessel

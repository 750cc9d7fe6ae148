// The code buffer: page-aligned memory that holds generated machine code,
// 12288 bytes for the stored 32-bit code, more for the native x86-64 code. Its pages are read-only by default, writable
// only inside a CodeWriteAccess scope and executable only inside a CodeExecuteAccess scope, so code is never writable
// and executable at the same time.
//
// Nothing here throws or aborts: a buffer whose pages cannot be mapped reads
// as one near return, and an access the system refuses is not granted.
// Writes through a refused write access are discarded; a refused execute
// access must not be run (callers check granted()).
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessel {

constexpr int kCodeBufferSize = 12288;
// The x86-64 code of a filter is larger than its 32-bit code (prefixes, wider
// calls); it is never stored, so its buffer is bound by no file format.
constexpr int kX64CodeBufferSize = 65536;

class CodeBuffer {
public:
    CodeBuffer() : CodeBuffer(kCodeBufferSize) {}
    explicit CodeBuffer(size_t size);
    ~CodeBuffer();
    CodeBuffer(const CodeBuffer& other);
    CodeBuffer& operator=(const CodeBuffer& other);

    const uint8_t* data() const { return bytes_; }
    uint8_t operator[](size_t i) const { return bytes_[i]; }
    size_t size() const { return size_; }
    // False when the system gave no pages: the buffer can be read, not written or run.
    bool mapped() const { return mapped_; }

private:
    friend class CodeWriteAccess;
    friend class CodeExecuteAccess;
    enum class Access { Read, Write, Execute };
    bool protect(Access access);

    size_t size_;
    uint8_t* bytes_;
    bool mapped_;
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
    bool granted() const { return granted_; }
    uint8_t* data() { return target_; }
    uint8_t& operator[](size_t i) { return target_[i]; }

private:
    CodeBuffer& buffer_;
    bool granted_;
    uint8_t* target_;  // the buffer's pages, or a discard area when refused
};

// While alive, the buffer's pages are readable and executable (not writable).
class CodeExecuteAccess {
public:
    explicit CodeExecuteAccess(CodeBuffer& buffer);
    ~CodeExecuteAccess();
    CodeExecuteAccess(const CodeExecuteAccess&) = delete;
    CodeExecuteAccess& operator=(const CodeExecuteAccess&) = delete;
    bool granted() const { return granted_; }
    const uint8_t* entry(int32_t offset) const { return buffer_.bytes_ + offset; }

private:
    CodeBuffer& buffer_;
    bool granted_;
};

}  // namespace tessel

#include "contracts/code_buffer.h"

#include <cassert>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace tessel {
namespace {

// What an unmapped buffer reads as: one near return, every section empty.
// Constant data, so nothing can write or run it by mistake.
const uint8_t kUnmappedCode[kX64CodeBufferSize] = {0xC3};

// Where the writes of a refused write access go; never read. A global so
// that a refusal needs no allocation.
uint8_t discardArea[kX64CodeBufferSize];

// New read-only pages, or null when the system has none to give.
uint8_t* mapPages(size_t size) {
#ifdef _WIN32
    void* p = VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READONLY);
    return static_cast<uint8_t*>(p);
#else
    void* p = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
#endif
}

void unmapPages(uint8_t* p, size_t size) {
#ifdef _WIN32
    (void)size;
    VirtualFree(p, 0, MEM_RELEASE);
#else
    munmap(p, size);
#endif
}

}  // namespace

CodeBuffer::CodeBuffer(size_t size)
    : size_(size <= kX64CodeBufferSize ? size : kX64CodeBufferSize),
      bytes_(mapPages(size_)),
      mapped_(bytes_ != nullptr) {
    if (!mapped_) {
        bytes_ = const_cast<uint8_t*>(kUnmappedCode);  // read through data() only
        return;
    }
    // A new buffer holds one near return: every section of it is empty.
    CodeWriteAccess w(*this);
    w[0] = 0xC3;
}

CodeBuffer::~CodeBuffer() {
    if (mapped_) unmapPages(bytes_, size_);
}

CodeBuffer::CodeBuffer(const CodeBuffer& other) : CodeBuffer(other.size_) {
    CodeWriteAccess w(*this);
    std::memcpy(w.data(), other.bytes_, size_);
}

CodeBuffer& CodeBuffer::operator=(const CodeBuffer& other) {
    if (this != &other) {
        CodeWriteAccess w(*this);
        std::memcpy(w.data(), other.bytes_, size_ < other.size_ ? size_ : other.size_);
    }
    return *this;
}

bool CodeBuffer::protect(Access access) {
    if (!mapped_) return false;
#ifdef _WIN32
    DWORD mode = access == Access::Write     ? PAGE_READWRITE
                 : access == Access::Execute ? PAGE_EXECUTE_READ
                                             : PAGE_READONLY;
    DWORD old = 0;
    if (!VirtualProtect(bytes_, size_, mode, &old)) return false;
    if (access == Access::Execute) FlushInstructionCache(GetCurrentProcess(), bytes_, size_);
    return true;
#else
    int mode = access == Access::Write     ? PROT_READ | PROT_WRITE
               : access == Access::Execute ? PROT_READ | PROT_EXEC
                                           : PROT_READ;
    return mprotect(bytes_, size_, mode) == 0;
#endif
}

CodeWriteAccess::CodeWriteAccess(CodeBuffer& buffer) : buffer_(buffer) {
    assert(buffer_.runners_ == 0 && "code is never written while it runs");
    granted_ = buffer_.runners_ == 0 && (buffer_.writers_ > 0 || buffer_.protect(CodeBuffer::Access::Write));
    if (granted_) ++buffer_.writers_;
    target_ = granted_ ? buffer_.bytes_ : discardArea;
}

CodeWriteAccess::~CodeWriteAccess() {
    if (granted_ && --buffer_.writers_ == 0) buffer_.protect(CodeBuffer::Access::Read);
}

CodeExecuteAccess::CodeExecuteAccess(CodeBuffer& buffer) : buffer_(buffer) {
    assert(buffer_.writers_ == 0 && "code is never run while it is written");
    granted_ = buffer_.writers_ == 0 && (buffer_.runners_ > 0 || buffer_.protect(CodeBuffer::Access::Execute));
    if (granted_) ++buffer_.runners_;
}

CodeExecuteAccess::~CodeExecuteAccess() {
    if (granted_ && --buffer_.runners_ == 0) buffer_.protect(CodeBuffer::Access::Read);
}

}  // namespace tessel

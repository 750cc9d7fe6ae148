/*
 * Owns a mapped block for machine code and changes its protection with its use. At rest it can
 * just be read; a CodeWriteAccess makes it writable and a CodeExecuteAccess executable while it
 * lives. Objects of the same kind may overlap and are counted, so the first one changes the
 * protection and the last one restores it. Mixing the kinds aborts, which keeps the block from
 * being writable and executable at once.
 */
#include "code_buffer.h"

#include <cstdlib>
#include <cstring>
#include <new>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace tessel {
namespace {

uint8_t* mapPages() {
#ifdef _WIN32
    void* p = VirtualAlloc(nullptr, kCodeBufferSize, MEM_COMMIT | MEM_RESERVE, PAGE_READONLY);
    if (!p) throw std::bad_alloc();
    return static_cast<uint8_t*>(p);
#else
    void* p = mmap(nullptr, kCodeBufferSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return static_cast<uint8_t*>(p);
#endif
}

void unmapPages(uint8_t* p) {
#ifdef _WIN32
    // MEM_RELEASE requires size 0 and frees the whole reservation.
    VirtualFree(p, 0, MEM_RELEASE);
#else
    munmap(p, kCodeBufferSize);
#endif
}

}  // namespace

CodeBuffer::CodeBuffer() : bytes_(mapPages()) {
    // A new buffer holds one near return: every section of it is empty.
    CodeWriteAccess w(*this);
    w[0] = 0xC3;
}

CodeBuffer::~CodeBuffer() { unmapPages(bytes_); }

CodeBuffer::CodeBuffer(const CodeBuffer& other) : bytes_(mapPages()) {
    CodeWriteAccess w(*this);
    // The copy has pages of its own. Reading the other buffer works whatever its state, since
    // protect grants read access in each mode.
    std::memcpy(w.data(), other.bytes_, kCodeBufferSize);
}

CodeBuffer& CodeBuffer::operator=(const CodeBuffer& other) {
    if (this != &other) {
        // Aborts if this buffer is being executed, so assign to it between runs.
        CodeWriteAccess w(*this);
        std::memcpy(w.data(), other.bytes_, kCodeBufferSize);
    }
    return *this;
}

void CodeBuffer::protect(Access access) {
#ifdef _WIN32
    DWORD mode = access == Access::Write     ? PAGE_READWRITE
                 : access == Access::Execute ? PAGE_EXECUTE_READ
                                             : PAGE_READONLY;
    DWORD old = 0;
    // Aborts because going on would leave the pages in the wrong mode; the access destructors also
    // come through here and have no way to report failure.
    if (!VirtualProtect(bytes_, kCodeBufferSize, mode, &old)) std::abort();
    // Makes the processor drop instructions it may have cached from before the last write.
    if (access == Access::Execute) FlushInstructionCache(GetCurrentProcess(), bytes_, kCodeBufferSize);
#else
    int mode = access == Access::Write     ? PROT_READ | PROT_WRITE
               : access == Access::Execute ? PROT_READ | PROT_EXEC
                                           : PROT_READ;
    if (mprotect(bytes_, kCodeBufferSize, mode) != 0) std::abort();
#endif
}

CodeWriteAccess::CodeWriteAccess(CodeBuffer& buffer) : buffer_(buffer) {
    if (buffer_.runners_ > 0) std::abort();  // never write into running code
    // With two nested writers the count goes 0, 1, 2, 1, 0: protection changes on the first step
    // and the last, and the inner writer leaves the outer one's access intact.
    if (buffer_.writers_++ == 0) buffer_.protect(CodeBuffer::Access::Write);
}

CodeWriteAccess::~CodeWriteAccess() {
    if (--buffer_.writers_ == 0) buffer_.protect(CodeBuffer::Access::Read);
}

CodeExecuteAccess::CodeExecuteAccess(CodeBuffer& buffer) : buffer_(buffer) {
    if (buffer_.writers_ > 0) std::abort();  // never run code that is being written
    // Further runners find the count above 0 and share the mode already set.
    if (buffer_.runners_++ == 0) buffer_.protect(CodeBuffer::Access::Execute);
}

CodeExecuteAccess::~CodeExecuteAccess() {
    if (--buffer_.runners_ == 0) buffer_.protect(CodeBuffer::Access::Read);
}

}  // namespace tessel

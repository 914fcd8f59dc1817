#pragma once

#include <cstdlib>
#include <memory>

// XCB hands replies and errors over as malloc'd blocks that the caller frees.
struct XcbFreeDeleter {
    void operator()(void *_pBlock) const { std::free(_pBlock); }
};

template <typename T> using XcbReply = std::unique_ptr<T, XcbFreeDeleter>;

#pragma once

#include <cstdint>

namespace tarvek {

// Told how far the data section of a conversion has come, so that a front end can show
// progress and abandon a conversion between two chunks.
class CProgressSink {
public:
    virtual ~CProgressSink() = default;

    // nDone of nTotal bytes of samples are written. False abandons the conversion: its
    // temporary file is removed, an existing target is left as it was, nothing is recorded.
    virtual bool OnProgress(std::uint64_t nDone, std::uint64_t nTotal) = 0;

    // Every byte is written and the conversion waits for the storage to hold them; it has
    // let go of its source and buffers. A host may start another conversion meanwhile.
    virtual void OnFlushing() {}
};

// Raised through the writers when a progress sink abandons the conversion.
class CConversionCancelled {};

} // namespace tarvek

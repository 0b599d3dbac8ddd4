#pragma once

#include "engine/CFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tarvek::test {

// A file whose every call goes to another; a test overrides the call it watches or holds.
class CFilePassThrough : public CFile {
public:
    explicit CFilePassThrough(std::unique_ptr<CFile> pInner) : m_pInner(std::move(pInner)) {}

    void Seek(std::uint64_t nPosition) override { m_pInner->Seek(nPosition); }
    std::size_t Read(void* pBuffer, std::size_t nBytes) override { return m_pInner->Read(pBuffer, nBytes); }
    void Write(const void* pBuffer, std::size_t nBytes) override { m_pInner->Write(pBuffer, nBytes); }
    std::uint64_t GetPosition() const override { return m_pInner->GetPosition(); }
    std::uint64_t GetLength() override { return m_pInner->GetLength(); }
    void Sync() override { m_pInner->Sync(); }
    void Close() override { m_pInner->Close(); }
    void Reserve(std::uint64_t nBytes) override { m_pInner->Reserve(nBytes); }

private:
    std::unique_ptr<CFile> m_pInner;
};

} // namespace tarvek::test

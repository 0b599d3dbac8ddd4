/*
 * Wraps another file system and, before forwarding each call, records the calling thread's id and
 * adds one to an operation count, both under one mutex. Files returned by OpenRead and CreateTemp
 * are wrapped in CLoggedFile, which reports each of its own calls and its destruction to the same
 * owner, so work done through an open file is counted too. Threads and Count copy the tallies
 * under the lock, so a test can read them while other threads are still working. Each wrapped file
 * keeps a reference to the wrapper, which must therefore outlive every file it hands out.
 */
#pragma once

#include "engine/CFileSystem.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tarvek::test {

// Wraps a file system and notes the thread of every operation on it and on the files it
// opens, so that a test can tell which threads touch the disk.
class CThreadLogFileSystem : public CFileSystem {
public:
    explicit CThreadLogFileSystem(CFileSystem& inner) : m_inner(inner) {}

    // Every thread that did a file operation, and the number of operations.
    std::set<std::thread::id> Threads()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // A copy is returned, taken under the lock, so the caller's set does not change as other
        // threads go on noting.
        return m_threads;
    }
    std::size_t Count()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_nCount;
    }

    bool Exists(const std::string& strPath) override
    {
        Note();
        return m_inner.Exists(strPath);
    }
    bool GetFileStatus(const std::string& strPath, CFileStatus& status) override
    {
        Note();
        return m_inner.GetFileStatus(strPath, status);
    }
    bool ListFolder(const std::string& strFolder, std::vector<CFolderEntry>& entries,
                    std::string& strError) override
    {
        Note();
        return m_inner.ListFolder(strFolder, entries, strError);
    }
    bool MakeFolders(const std::string& strFolder, std::string& strError) override
    {
        Note();
        return m_inner.MakeFolders(strFolder, strError);
    }
    std::unique_ptr<CFile> OpenRead(const std::string& strPath) override
    {
        Note();
        // The attempt is counted even when the open fails, and a null result stays null through
        // Wrap, so the caller still sees the failure.
        return Wrap(m_inner.OpenRead(strPath));
    }
    bool IsSameFile(const std::string& strFirst, const std::string& strSecond) override
    {
        Note();
        return m_inner.IsSameFile(strFirst, strSecond);
    }
    std::unique_ptr<CFile> CreateTemp(const std::string& strTarget, std::string& strTempPath) override
    {
        Note();
        return Wrap(m_inner.CreateTemp(strTarget, strTempPath));
    }
    void Replace(const std::string& strTempPath, const std::string& strTarget) override
    {
        Note();
        m_inner.Replace(strTempPath, strTarget);
    }
    void SyncFolder(const std::string& strFolder) override
    {
        Note();
        m_inner.SyncFolder(strFolder);
    }
    void Remove(const std::string& strPath) noexcept override
    {
        Note();
        m_inner.Remove(strPath);
    }
    bool IgnoresCase(const std::string& strFolder) override
    {
        Note();
        return m_inner.IgnoresCase(strFolder);
    }

private:
    class CLoggedFile : public CFile {
    public:
        CLoggedFile(CThreadLogFileSystem& owner, std::unique_ptr<CFile> inner)
            : m_owner(owner), m_inner(std::move(inner))
        {
        }
        // The destructor notes too, so a thread that only releases a file still shows up in
        // Threads.
        ~CLoggedFile() override { m_owner.Note(); }

        void Seek(std::uint64_t nPosition) override
        {
            m_owner.Note();
            m_inner->Seek(nPosition);
        }
        std::size_t Read(void* pBuffer, std::size_t nBytes) override
        {
            m_owner.Note();
            return m_inner->Read(pBuffer, nBytes);
        }
        void Write(const void* pBuffer, std::size_t nBytes) override
        {
            m_owner.Note();
            m_inner->Write(pBuffer, nBytes);
        }
        std::uint64_t GetPosition() const override
        {
            // Counted although the method is const: m_owner is a reference, so the non-const Note
            // can still be called through it.
            m_owner.Note();
            return m_inner->GetPosition();
        }
        std::uint64_t GetLength() override
        {
            m_owner.Note();
            return m_inner->GetLength();
        }
        void Sync() override
        {
            m_owner.Note();
            m_inner->Sync();
        }
        void Close() override
        {
            m_owner.Note();
            m_inner->Close();
        }
        void Reserve(std::uint64_t nBytes) override
        {
            m_owner.Note();
            m_inner->Reserve(nBytes);
        }

    private:
        CThreadLogFileSystem& m_owner;
        std::unique_ptr<CFile> m_inner;
    };

    std::unique_ptr<CFile> Wrap(std::unique_ptr<CFile> file)
    {
        if (!file)
            return nullptr;
        return std::make_unique<CLoggedFile>(*this, std::move(file));
    }

    // A thread enters the set once however many calls it makes, while the count rises on every
    // call: three reads on one thread and one on another give a Count of 4 and two threads.
    void Note()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_threads.insert(std::this_thread::get_id());
        ++m_nCount;
    }

    CFileSystem& m_inner;
    std::mutex m_mutex;
    std::set<std::thread::id> m_threads;
    std::size_t m_nCount = 0;
};

} // namespace tarvek::test

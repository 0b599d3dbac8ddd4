/*
 * Stores the given bytes as a file in an in-memory file system, opens that file and builds a
 * CC3dReader on it. Whatever Open returns is kept in m_strError for the test to check. The reader
 * is built on the open file, so m_pFile is declared before m_pReader and is destroyed after it.
 * The arrow and star operators reach the reader directly.
 */
#pragma once

#include "c3d/CC3dReader.h"
#include "engine/CMemFileSystem.h"

#include <memory>
#include <string>
#include <vector>

namespace tarvek::test {

// A C3D file in memory opened by the library's reader, for tests of what it makes of it.
class COpenedC3d {
public:
    explicit COpenedC3d(const std::vector<std::uint8_t>& bytes)
    {
        m_memory.AddFile(kPath, bytes);
        m_pFile = m_memory.OpenRead(kPath);
        m_pReader = std::make_unique<CC3dReader>(*m_pFile);
        m_strError = m_pReader->Open();
    }

    CC3dReader* operator->() const { return m_pReader.get(); }
    CC3dReader& operator*() const { return *m_pReader; }

    // Every frame, read nChunkBytes of the file at a time, its parts one after the other.
    CC3dFrames ReadAll(std::size_t nChunkBytes = CC3dReader::kChunkBytes)
    {
        CC3dFrames all;
        m_strReadError = m_pReader->ReadAll(
            [&](const CC3dFrames& frames) {
                // Frames add up across chunks, while the point, channel and per-frame counts are
                // overwritten, so the last chunk's counts are the ones kept.
                all.m_nFrames += frames.m_nFrames;
                all.m_nPoints = frames.m_nPoints;
                all.m_nChannels = frames.m_nChannels;
                all.m_nSamplesPerFrame = frames.m_nSamplesPerFrame;
                // Only the part of each buffer that the chunk fills is copied: 2 frames of 3
                // points add 2 x 3 x 4 = 24 values, and the analog lists take instants times
                // channels.
                all.m_points.insert(all.m_points.end(), frames.m_points.begin(),
                                    frames.m_points.begin() +
                                        static_cast<std::ptrdiff_t>(frames.m_nFrames * frames.m_nPoints * 4));
                const auto nAnalog = static_cast<std::ptrdiff_t>(frames.GetInstants() * frames.m_nChannels);
                all.m_stored.insert(all.m_stored.end(), frames.m_stored.begin(),
                                    frames.m_stored.begin() + nAnalog);
                all.m_values.insert(all.m_values.end(), frames.m_values.begin(),
                                    frames.m_values.begin() + nAnalog);
                return true;
            },
            CC3dDataSection::kAll, nChunkBytes);
        return all;
    }

    static constexpr const char* kPath = "/t.c3d";
    CMemFileSystem m_memory;
    std::unique_ptr<CFile> m_pFile;
    std::unique_ptr<CC3dReader> m_pReader;
    std::string m_strError;
    std::string m_strReadError;
};

} // namespace tarvek::test

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tarvek {

// Finds the first rising crossing of a level in one channel of samples that come in
// chunks, located to a fraction of a sample by the straight line between the two samples
// on either side. Without a level, a first pass over the channel finds its least and
// greatest value and the level is halfway between them.
class CEdgeFinder {
public:
    // The first pass: values at p, p + nStride, ... (nValues of them).
    void AddToRange(const float* p, std::size_t nValues, std::size_t nStride);
    bool HasRange() const { return m_fLeast <= m_fGreatest; }
    double GetLeast() const { return m_fLeast; }
    double GetGreatest() const { return m_fGreatest; }
    // Halfway between the least and greatest value; after the first pass.
    double GetMiddle() const
    {
        return 0.5 * (static_cast<double>(m_fLeast) + static_cast<double>(m_fGreatest));
    }

    void SetLevel(double fLevel) { m_fLevel = fLevel; }
    // The second pass, in order: true once the edge is found. Values that are not numbers
    // break the line: no edge is found across them.
    bool Search(const float* p, std::size_t nValues, std::size_t nStride);
    // The edge's place in samples from the first (2.25: a quarter of the way from sample
    // 2 to 3); none until found.
    std::optional<double> GetEdge() const { return m_fEdge; }

private:
    float m_fLeast = 1;
    float m_fGreatest = 0;
    double m_fLevel = 0;
    std::uint64_t m_nSeen = 0;
    bool m_bHavePrevious = false;
    double m_fPrevious = 0;
    std::optional<double> m_fEdge;
};

} // namespace tarvek

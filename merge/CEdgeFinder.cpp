/*
 * Keeps the state of both passes over one channel, so values may come in chunks of any size.
 * AddToRange widens a least/greatest pair. Search walks the values in order, keeping the previous
 * finite value and a running sample index, until a crossing is found.
 */
#include "merge/CEdgeFinder.h"

#include <cmath>

namespace tarvek {

void CEdgeFinder::AddToRange(const float* p, std::size_t nValues, std::size_t nStride)
{
    for (std::size_t i = 0; i < nValues; ++i) {
        const float f = p[i * nStride];
        if (!std::isfinite(f))
            continue;
        // Least starts at 1 and greatest at 0, so the first finite value sets both.
        if (!HasRange()) {
            m_fLeast = m_fGreatest = f;
        } else if (f < m_fLeast) {
            m_fLeast = f;
        } else if (f > m_fGreatest) {
            m_fGreatest = f;
        }
    }
}

bool CEdgeFinder::Search(const float* p, std::size_t nValues, std::size_t nStride)
{
    // m_nSeen counts every value, finite or not, across calls, so the edge is placed from the
    // channel's first sample.
    for (std::size_t i = 0; i < nValues && !m_fEdge; ++i, ++m_nSeen) {
        const double f = p[i * nStride];
        if (!std::isfinite(f)) {
            m_bHavePrevious = false;
            continue;
        }
        // A crossing needs a value below the level, then one at or above it. A previous 1 at
        // sample 2, then 5, with level 2, gives 2 + 1/4 = 2.25. Since f > previous, the division
        // is never by zero. A channel already at the level at its start has no edge there.
        if (m_bHavePrevious && m_fPrevious < m_fLevel && f >= m_fLevel)
            m_fEdge = static_cast<double>(m_nSeen - 1) + (m_fLevel - m_fPrevious) / (f - m_fPrevious);
        m_fPrevious = f;
        m_bHavePrevious = true;
    }
    return m_fEdge.has_value();
}

} // namespace tarvek

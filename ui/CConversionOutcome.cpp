#include "ui/CConversionOutcome.h"

#include "engine/CConversionJob.h"
#include "merge/CMergeJob.h"

#include <algorithm>

bool CConversionOutcome::IsConverted() const
{
    return m_record.m_strResult == tarvek::kResultConverted || m_record.m_strResult == tarvek::kResultMerged;
}

int CRunReport::ConvertedCount() const
{
    return static_cast<int>(
        std::count_if(m_outcomes.begin(), m_outcomes.end(),
                      [](const CConversionOutcome& outcome) { return outcome.IsConverted(); }));
}

/*
 * Classifies a finished file by its result string and counts over a run's report. A file is done
 * when it was converted, merged or shown. The report says whether any source, among finished and
 * cancelled files alike, was a C3D file.
 */
#include "ui/CConversionOutcome.h"

#include "engine/CConversionJob.h"
#include "merge/CMergeJob.h"
#include "ui/RecordingFiles.h"

#include <algorithm>

bool CConversionOutcome::IsConverted() const
{
    return m_record.m_strResult == tarvek::kResultConverted || m_record.m_strResult == tarvek::kResultMerged;
}

bool CConversionOutcome::IsDone() const
{
    return IsConverted() || m_record.m_strResult == kResultShown;
}

int CRunReport::DoneCount() const
{
    return static_cast<int>(
        std::count_if(m_outcomes.begin(), m_outcomes.end(),
                      [](const CConversionOutcome& outcome) { return outcome.IsDone(); }));
}

bool CRunReport::HasC3dFiles() const
{
    // Cancelled requests are checked too, so a run cancelled before its C3D file was reached still
    // counts as having asked for one.
    return std::any_of(
               m_outcomes.begin(), m_outcomes.end(),
               [](const CConversionOutcome& outcome) { return IsC3dName(outcome.m_request.m_strSource); }) ||
           std::any_of(m_cancelled.begin(), m_cancelled.end(),
                       [](const CConversionRequest& request) { return IsC3dName(request.m_strSource); });
}

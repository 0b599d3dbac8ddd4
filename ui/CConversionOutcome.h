#pragma once

#include "engine/ConversionRecord.h"
#include "ui/CConversionRequest.h"
#include "ui/CRecordNotes.h"

#include <QList>
#include <QMetaType>

// The result of a file that Cancel stopped before it was converted: not a failure.
inline constexpr char kResultCancelled[] = "Cancelled";
// The results of a C3D file opened in the window: it is shown, not converted.
inline constexpr char kResultShown[] = "Shown";
inline constexpr char kResultCouldNotReadC3d[] = "Could not read C3D file";

// A conversion that ended with a record (one abandoned by Cancel has none).
struct CConversionOutcome {
    CConversionRequest m_request;
    tarvek::ConversionRecord m_record;
    CRecordNotes m_notes;
    // The job's own result: the file became the document.
    bool m_bOpened = false;
    // A merge's placing of the recording in the trial.
    QString m_strPlan;

    bool IsConverted() const;
    // Converted, or a C3D file shown.
    bool IsDone() const;
};

// The end of a run of the queue, from idle to idle.
struct CRunReport {
    QList<CConversionOutcome> m_outcomes;
    // Files that were asked for in the run, also those that Cancel dropped.
    int m_nRequested = 0;
    // What Cancel stopped, in the order asked for: the file in progress, then those waiting.
    QList<CConversionRequest> m_cancelled;
    bool m_bCancelled = false;

    int DoneCount() const;
    // Some of the files asked for were C3D files, to be shown rather than converted.
    bool HasC3dFiles() const;
};

Q_DECLARE_METATYPE(CConversionOutcome)
Q_DECLARE_METATYPE(CRunReport)

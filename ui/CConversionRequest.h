#pragma once

#include "merge/CAlignmentRule.h"
#include "ui/CConversionOptions.h"

#include <QMetaType>
#include <QString>

// A file to convert, as the queue hands it to the worker.
struct CConversionRequest {
    QString m_strSource;
    CConversionOptions m_options;
    // A failure takes the entry off the recent-file list.
    bool m_bFromRecentList = false;
    // Numbers requests so that a cancel reaches only the ones given before it.
    quint64 m_nSerial = 0;
    // Not empty: the recording goes into this trial, placed by m_rule.
    QString m_strTrial;
    tarvek::CAlignmentRule m_rule;
};

Q_DECLARE_METATYPE(CConversionRequest)

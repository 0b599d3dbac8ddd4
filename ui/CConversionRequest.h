#pragma once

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
};

Q_DECLARE_METATYPE(CConversionRequest)

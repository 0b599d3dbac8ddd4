#pragma once

#include "engine/CMessageSink.h"

#include <QList>
#include <QString>

// One message or warning of a conversion, in the order the engine gave them.
struct CRecordNote {
    QString m_strText;
    tarvek::EMessageIcon m_eIcon = tarvek::EMessageIcon::Warning;
    // A notice about a conversion that still succeeded (a recording cut short): never a box.
    bool m_bWarning = false;
};

// What a record's conversion told the user. The application keeps one beside each record,
// so that the list can explain a row long after its boxes are gone.
using CRecordNotes = QList<CRecordNote>;

#pragma once

#include "merge/CAlignmentRule.h"

#include <QStringList>

// What File > Merge into Trial asks for: the trial, the recordings to put into it, and
// where in the trial's time each recording starts.
struct CMergeChoice {
    QString m_strTrial;
    QStringList m_recordings;
    tarvek::CAlignmentRule m_rule;
};
